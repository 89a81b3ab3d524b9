target_sources(lz_core PRIVATE
  tools/DownloadJob.cpp
  tools/SafeUnzip.cpp
  tools/SiblingLaunch.cpp
  tools/ToolActions.cpp
  tools/ToolCleanup.cpp
  tools/ToolDeployment.cpp
)

target_sources(lz_gui PRIVATE
  tools/DownloadWindow.cpp
  tools/ToolArchives.cpp
  tools/XTestKeySender.cpp
)
