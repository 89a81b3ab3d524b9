#pragma once

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "net/FeedAddress.h"
#include "net/VersionFeed.h"

namespace lz {

class Processes;
class SettingsStore;

// The packaged tools whose folders the new version unpacks afresh; their processes are ended
// first so the folders can go.
inline constexpr std::array<const char*, 3> kReplacedToolNames = {"doziz", "dedud", "resizer"};

// The executable of a running process (empty when it cannot be told): /proc/<pid>/exe.
std::filesystem::path runningExecutable(int pid);

struct UpdaterSetup {
  std::filesystem::path baseDir;           // the main program's run directory (the updater lives in its "file/")
  std::string feedUrl = builtInFeedUrl();  // [gengxin] feed= of config.ini goes first when accepted
  std::string caFile;                      // a CA bundle instead of the system's (tests)
  const std::atomic<bool>* cancel = nullptr;
  std::function<std::filesystem::path(int pid)> executableOf = runningExecutable;  // (tests)
};

// What the updater shows. Called on its worker thread; an implementation carries the calls over
// to the window's thread.
class UpdaterHost {
 public:
  virtual ~UpdaterHost() = default;
  virtual void showProgress(bool captionsVisible, const std::string& ratio, const std::string& time) = 0;
  // Asks with OK and Cancel and waits for the answer.
  virtual int ask(const std::string& text, const std::string& title) = 0;
  // Tells with an OK button alone and waits until it is read.
  virtual void tell(const std::string& text, const std::string& title) = 0;
};

// How an attempt ended.
enum class UpdateOutcome {
  Installed,       // the new program is in place
  Cancelled,       // the window was closed
  Network,         // the download page or the file could not be fetched whole
  TimedOut,        // the server stopped answering
  WriteFailed,     // the download could not be written to disk
  DigestMismatch,  // the download is not the published program (deleted)
  ReplaceFailed,   // the old program could not be replaced (the download stays as "aa")
};

// Why an attempt failed, in words for the user ("下载超时，服务器长时间没有回应").
std::string updateFailureReason(UpdateOutcome outcome);

// Ends one running process of each of "doziz.exe", "dedud.exe" and "resizer.exe" whose
// executable lies below `toolsDir` (the program's "file/" folder): a program of the same name
// elsewhere on the machine, of another copy or of another user, is none of the updater's
// business. `executableOf` tells a process's executable.
void endReplacedTools(Processes& processes, const std::filesystem::path& toolsDir,
                      const std::function<std::filesystem::path(int pid)>& executableOf = runningExecutable);

// One attempt: downloads the program named by banbenxinxi url into "aa" (through a marked
// temporary file, so a cut download leaves nothing), checks it against the published digest,
// puts it in place of banbenxinxi name (execute bit set, renamed over the old one in a single
// step) and removes the three tool folders. A download with a wrong or missing digest is
// deleted; "aa" stays when the program could not be replaced.
UpdateOutcome UpdateWorker(const UpdaterSetup& setup, SettingsStore& settings, UpdaterHost& host);

// Fetches the feed again and stores num, url and the shipped program name, and the program's
// digest; leaves everything as it was when the feed gives no program version and link.
void refreshFeedValues(const UpdaterSetup& setup, SettingsStore& settings);

// The updater's whole run: attempts, the completion question (starting the new program on OK)
// or, after a failure, a box that says why: the retry question (refreshing the feed values
// before each retry), or for a download that is not the published program a notice without a
// retry (the same download would be refused again). Every way of ending without the new
// program in place (Cancel, a refused download, the window closed) starts the old program
// again: it quit for the update, and giving up leaves the user where they were. Returns when
// the updater should end.
void runUpdater(const UpdaterSetup& setup, SettingsStore& settings, Processes& processes, UpdaterHost& host);

}  // namespace lz
