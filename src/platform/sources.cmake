# Ports (abstract, plain C++) and the shared text and time helpers belong to the logic.
target_sources(lz_core PRIVATE
  platform/TextCodec.cpp
  platform/TextTools.cpp
  platform/DateTime.cpp
  platform/VirtualKeys.cpp
  platform/DesktopEntry.cpp
  platform/SqliteRecordTable.cpp
  platform/RuntimeFolder.cpp
)

target_sources(lz_platform PRIVATE
  platform/linux/LinuxClock.cpp
  platform/linux/LinuxProcesses.cpp
  platform/linux/LinuxShell.cpp
  platform/linux/QtUi.cpp
  platform/linux/XcbHotkeys.cpp
  platform/linux/XcbMouseWatch.cpp
  platform/linux/ScreenPixels.cpp
  platform/linux/TerminationSignals.cpp
  platform/linux/WindowStacking.cpp
  platform/linux/FirstFrame.cpp
  platform/linux/SingleInstance.cpp
  platform/linux/LocalSocketServer.cpp
  platform/linux/ExecutableFileDialog.cpp
  platform/linux/LinuxFileIcons.cpp
  platform/linux/LinuxMixer.cpp
  platform/linux/LinuxSoundPlayer.cpp
  platform/linux/LinuxSystemInfo.cpp
  platform/linux/QtClipboard.cpp
)

# Builds every port above and the key sender of the tools module, which lives in lz_gui.
target_sources(lz_gui PRIVATE platform/linux/LinuxPlatform.cpp)

# Paths as file URIs and file names as readable text.
target_sources(lz_core PRIVATE
  platform/FileUri.cpp
)
target_sources(lz_platform PRIVATE
  platform/linux/DetachedSpawn.cpp
)
