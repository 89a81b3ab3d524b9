#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "net/FeedAddress.h"
#include "net/VersionFeed.h"
#include "version.h"

namespace lz {

class Processes;
class SettingsStore;
class Ui;

inline constexpr const char* kProgramTitle = "岚舟文件工具箱";
inline constexpr const char* kUpdateQuestionTitle = "提示";
inline constexpr const char* kUpToDateMessage = "已经是最新版本！";

struct VersionCheckSetup {
  std::filesystem::path runDir;  // the directory of the running executable
  std::string executableName;    // its file name, stored as banbenxinxi name
  std::string runningVersion = kProgramVersion;
  std::string feedUrl = builtInFeedUrl();     // [gengxin] feed= of config.ini goes first when accepted
  std::string caFile;                         // a CA bundle instead of the system's (tests)
  const std::atomic<bool>* cancel = nullptr;  // abandons the fetch when set
};

// What the check needs of the program's windows. versionCheck calls it from its worker
// thread; an implementation carries each call over to the event loop.
class VersionCheckHost {
 public:
  virtual ~VersionCheckHost() = default;
  virtual void showCaption(const std::string& caption) = 0;
  // Puts the main window on top for good and asks with OK and Cancel; waits for the answer.
  virtual int askToUpdate(const std::string& text, const std::string& title) = 0;
  // The clean-up of quitting: the packaged tools' processes ended, the sibling tools renamed back.
  virtual void cleanUpForQuit() = 0;
  // Ends the program with exit code 0.
  virtual void endProgram() = 0;
};

// "file/更新.exe" under the run directory.
std::filesystem::path updaterPath(const std::filesystem::path& runDir);

// Once per start, on a worker thread: shows the running version in the caption, stores the
// feed's values and, when the feed announces a newer version and publishes the digest the
// updater checks the download against, offers the update. On OK the program quits into the
// updater; when the updater cannot be started it keeps running. Without a feed address the
// check ends after the caption and the name.
void versionCheck(const VersionCheckSetup& setup, SettingsStore& settings, Processes& processes,
                  VersionCheckHost& host);

inline constexpr const char* kNoFeedMessage = "没有设置更新地址（config.ini 中 [gengxin] 的 feed=），无法检测更新。";
inline constexpr const char* kNoProgramDigestMessage = "更新源没有公布新版本的校验码，暂时不能更新。";

// The settings window's "检测更新": compares the stored feed version with the running one,
// without going to the network. On OK starts the updater and calls `endProgram` (the
// ordinary way out, so the main window's clean-up runs). A newer version without a published
// digest is not offered: the box says why.
void updateButtonCheck(const VersionCheckSetup& setup, SettingsStore& settings, Ui& ui, Processes& processes,
                       const std::function<void()>& endProgram);

}  // namespace lz
