#pragma once

#include <filesystem>
#include <string>

namespace lz {

inline constexpr const char* kDesktopEntryName = "岚舟文件工具箱.desktop";

// Text of a desktop entry that starts `executable`.
std::string desktopEntryText(const std::filesystem::path& executable, const std::string& name);

// Registers the program to start with the session: writes
// <configHome>/autostart/<executable file name>.desktop. False on failure.
bool registerAutostart(const std::filesystem::path& executable, const std::filesystem::path& configHome);

// Removes that entry. True when it is gone afterwards (also when there was none).
bool unregisterAutostart(const std::filesystem::path& executable, const std::filesystem::path& configHome);

// <configHome>/autostart/<executable file name>.desktop
std::filesystem::path autostartEntryPath(const std::filesystem::path& executable,
                                         const std::filesystem::path& configHome);

// Writes the desktop entry into the run directory, then moves it into `desktopDir` unless an
// entry of that name is already there (then the fresh one stays in the run directory).
// Both steps ignore failure.
void placeDesktopShortcut(const std::filesystem::path& executable, const std::filesystem::path& desktopDir);

// The user's desktop folder from user-dirs.dirs (XDG_DESKTOP_DIR), else $HOME/Desktop.
std::filesystem::path desktopFolder(const std::filesystem::path& home, const std::filesystem::path& configHome);

// $XDG_CONFIG_HOME, else $HOME/.config.
std::filesystem::path configHomeFolder();
std::filesystem::path homeFolder();

// 64 on a 64-bit machine, else 0.
int detectOsBits();

}  // namespace lz
