#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/ToolCleanup.h"

namespace lz {

class Processes;
class SettingsStore;
class Ui;
class AutoHide;
struct DownloadJob;

inline constexpr const char* kNeeds64BitMessage = "这个功能只能运行在64位的系统上!";

// Sibling-tool folders whose tool runs only on a 64-bit system.
inline const std::vector<std::string> kNeedsWindows64 = {"Zeldor"};

// The version marker our executables carry, readable without running them: the bytes
// "LZ-FILE-VERSION:" followed by the version's digits and dots.
inline constexpr const char* kFileVersionMarker = "LZ-FILE-VERSION:";
// The version an executable's marker gives; empty when the file has none.
std::string readFileVersion(const std::filesystem::path& file);

struct SiblingLaunchPorts {
  Processes& processes;
  Ui& ui;
  SettingsStore& settings;  // config.ini: [chengxu] links and announced versions
  AutoHide& autoHide;       // held while a box or the download window is up
  int osBits = 0;           // 64 on a 64-bit system, else 0
  std::filesystem::path runDir;
  // Shows the download window for the job and returns when it is closed.
  std::function<void(const DownloadJob&)> download;
  // The launch of the same row again, from its beginning (after the user chose to update).
  std::function<void()> relaunch;
  // A sibling tool file now named ".exe": remembered so it gets its ".dll" name back.
  std::function<void(const std::string&)> watch;
  ExecutableOf executableOf = executableOfProcess;
};

// The launch of a tools row whose path `idlePath` ends in ".dll": ends a running copy, names a
// leftover ".exe" back, downloads the tool when it is missing or its download was left
// unfinished, gives it its ".exe" name and offers an update when the feed announces a newer
// version. Returns the path to open, or nothing when the launch ends here (the 64-bit
// refusal, or a fresh download after the user chose to update).
std::optional<std::string> launchSiblingTool(const std::string& idlePath, const SiblingLaunchPorts& ports);

// True when "file/" of the run directory holds a part "<folder><k>.zip" (k a single digit)
// that the download window has not unpacked yet.
bool hasUnfinishedDownload(const std::filesystem::path& runDir, const std::string& folder);

}  // namespace lz
