/*
 * Carries out the update: one attempt resolves the program page to a file address, downloads into
 * "aa", checks the published digest, renames the download over the program named by banbenxinxi
 * name and removes the replaced tool folders. runUpdater repeats attempts, reporting through
 * UpdaterHost and asking before each retry, and starts the old program on every way out that
 * leaves no new program in place. The settings store is shared state: each attempt reads
 * banbenxinxi name and url, and refreshFeedValues rewrites them before a retry. endReplacedTools
 * is meant to run before the attempts, so the tool folders are free to be removed.
 */
#include "updater/UpdateWorker.h"

#include <algorithm>

#include "net/Downloader.h"
#include "net/FileDigest.h"
#include "net/HttpClient.h"
#include "net/SettingsStore.h"
#include "platform/Processes.h"
#include "platform/Ui.h"
#include "settings/AtomicFile.h"

namespace lz {
namespace {

namespace fs = std::filesystem;

constexpr const char* kQuestionTitle = "提示";

// Without a cancel flag the run never counts as cancelled.
bool cancelled(const UpdaterSetup& setup) {
  return setup.cancel && setup.cancel->load();
}

// A name that stays inside the base directory: no folders, no "." or "..".
bool isPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Progress reports go straight to the host; the captions are shown only while receivedNow is
// nonzero. Cancellation is checked after the download and wins over any result code, and every
// code other than the three named ones counts as a network failure.
UpdateOutcome download(const UpdaterSetup& setup, const std::string& url, const fs::path& file, UpdaterHost& host) {
  const std::string address = fileAddressFromPage(url, setup.caFile, setup.cancel);
  Downloader downloader(setup.caFile);
  const int code = downloader.downloadToFile(
      address, file,
      [&host](std::int32_t total, std::int32_t received, std::int32_t elapsed, std::int32_t receivedNow) {
        host.showProgress(receivedNow != 0, downloadRatioText(total, received), downloadTimeText(elapsed));
      },
      setup.cancel);
  if (cancelled(setup)) return UpdateOutcome::Cancelled;
  switch (code) {
    case kDownloadDone:
      return UpdateOutcome::Installed;
    case kDownloadTimedOut:
      return UpdateOutcome::TimedOut;
    case kDownloadFileFailed:
      return UpdateOutcome::WriteFailed;
    default:
      return UpdateOutcome::Network;
  }
}

// Starts nothing unless the stored name is a plain file name and names a regular file in the base
// directory.
void startOldProgram(const UpdaterSetup& setup, SettingsStore& settings, Processes& processes) {
  const std::string name = settings.read("banbenxinxi", "name");
  std::error_code ec;
  if (isPlainFileName(name) && fs::is_regular_file(setup.baseDir / name, ec))
    processes.startDetached({(setup.baseDir / name).string()}, setup.baseDir.string());
}

// Sets mode 0755 first and skips the rename if that fails; the rename then puts the download in
// place of the program in one step, and on failure the download stays as "aa".
bool replaceProgram(const fs::path& download, const fs::path& program) {
  std::error_code ec;
  fs::permissions(download, fs::perms(0755), ec);
  if (!ec) fs::rename(download, program, ec);
  return !ec;
}

// Every folder is tried even after one fails; the result is false if any removal reported an
// error.
bool removeToolFolders(const fs::path& baseDir) {
  bool removed = true;
  for (const char* tool : kReplacedToolNames) {
    std::error_code ec;
    fs::remove_all(baseDir / "file" / tool, ec);
    removed = removed && !ec;
  }
  return removed;
}

}  // namespace

// An unreadable link gives an empty path, which endReplacedTools treats as not one of its own
// processes.
fs::path runningExecutable(int pid) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  return ec ? fs::path() : exe;
}

void endReplacedTools(Processes& processes, const fs::path& toolsDir,
                      const std::function<fs::path(int pid)>& executableOf) {
  const fs::path folder = toolsDir.lexically_normal();
  auto isOurs = [&](int pid) {
    const fs::path exe = executableOf(pid).lexically_normal();
    // A prefix test by path components: "/opt/p/file" matches "/opt/p/file/doziz/doziz.exe" but
    // not "/opt/p/filex/doziz.exe".
    return !exe.empty() && std::mismatch(folder.begin(), folder.end(), exe.begin(), exe.end()).first == folder.end();
  };
  const auto running = processes.list();
  for (const char* tool : kReplacedToolNames) {
    const std::string exe = std::string(tool) + ".exe";
    for (const auto& process : running) {
      // The name may carry ".exe" or not; the break ends at most one process per tool name.
      if ((process.executableName == exe || process.executableName == tool) && isOurs(process.pid)) {
        // One that cannot be ended keeps its file busy; replacing that file then fails and
        // the user is asked whether to try again.
        processes.terminate(process.pid);
        break;
      }
    }
  }
}

std::string updateFailureReason(UpdateOutcome outcome) {
  switch (outcome) {
    case UpdateOutcome::Installed:
      return {};
    case UpdateOutcome::Cancelled:
      return "升级已取消";
    case UpdateOutcome::Network:
      return "无法下载新版本，网络连接失败或中断";
    case UpdateOutcome::TimedOut:
      return "下载超时，服务器长时间没有回应";
    case UpdateOutcome::WriteFailed:
      return "下载的文件无法写入磁盘";
    case UpdateOutcome::DigestMismatch:
      return "下载的文件与发布的校验值不符，已删除";
    case UpdateOutcome::ReplaceFailed:
      return "无法替换原程序文件";
  }
  return {};
}

// Name and url are read before the download, so a settings change during it does not affect this
// attempt.
UpdateOutcome UpdateWorker(const UpdaterSetup& setup, SettingsStore& settings, UpdaterHost& host) {
  const std::string name = settings.read("banbenxinxi", "name");
  const std::string url = settings.read("banbenxinxi", "url");
  const fs::path downloaded = setup.baseDir / "aa";
  // What a killed earlier run left half-written goes first.
  removeLeftoverTemporaries(setup.baseDir);
  if (const UpdateOutcome fetched = download(setup, url, downloaded, host); fetched != UpdateOutcome::Installed)
    return fetched;
  // The download is compared with the digest stored under the program's digest name; on a mismatch
  // it is deleted before returning.
  if (!matchesPublishedDigest(downloaded, kProgramDigestName, settings)) {
    std::error_code ec;
    fs::remove(downloaded, ec);
    return UpdateOutcome::DigestMismatch;
  }
  // A stored name that is not a plain file name counts as ReplaceFailed; the tool folders are
  // removed only once the new program is in place.
  if (!isPlainFileName(name) || !replaceProgram(downloaded, setup.baseDir / name) || !removeToolFolders(setup.baseDir))
    return UpdateOutcome::ReplaceFailed;
  return UpdateOutcome::Installed;
}

// An empty feed address or a page without values leaves every setting as it was; name is always
// set to the shipped program name, and only the program's digest is stored.
void refreshFeedValues(const UpdaterSetup& setup, SettingsStore& settings) {
  const std::string feed = feedUrlFor(settings, setup.feedUrl);
  if (feed.empty()) return;
  HttpRequestOptions options;
  options.caFile = setup.caFile;
  options.cancel = setup.cancel;
  const auto values = parseFeedPage(httpRequest(feed, options));
  if (!values) return;
  settings.write("banbenxinxi", "num", values->latestVersion);
  settings.write("banbenxinxi", "url", values->programPage);
  settings.write("banbenxinxi", "name", kShippedProgramName);
  for (const auto& [digestName, digest] : values->digests)
    if (digestName == kProgramDigestName) settings.write(kDigestSection, digestName, digest);
}

void runUpdater(const UpdaterSetup& setup, SettingsStore& settings, Processes& processes, UpdaterHost& host) {
  while (!cancelled(setup)) {
    // Read before the attempt, so the completion question names the version the attempt
    // downloaded.
    const std::string version = settings.read("banbenxinxi", "num");
    const UpdateOutcome outcome = UpdateWorker(setup, settings, host);
    if (outcome == UpdateOutcome::Installed) {
      const std::string question = "程序已经更新完毕,版本号【" + version + "】，是否启动程序？";
      if (host.ask(question, kQuestionTitle) == kAnswerOk) {
        const fs::path program = setup.baseDir / settings.read("banbenxinxi", "name");
        processes.startDetached({program.string()}, setup.baseDir.string());
      }
      return;
    }
    // The flag is checked again because the window may close after an attempt ended for another
    // reason.
    if (outcome == UpdateOutcome::Cancelled || cancelled(setup)) break;
    const std::string reason = updateFailureReason(outcome);
    if (outcome == UpdateOutcome::DigestMismatch) {
      // Not the published program: trying the same download again would only be refused
      // again, so no retry is offered.
      host.tell("程序升级失败（" + reason + "），将启动原程序。", kQuestionTitle);
      break;
    }
    if (host.ask("程序升级失败（" + reason + "），是否再试一次？", kQuestionTitle) != kAnswerOk) break;
    // Refreshing before the retry lets the next attempt use the address and digest the feed now
    // gives.
    refreshFeedValues(setup, settings);
  }
  // Reached on every way out of the loop; only an installed program returns earlier.
  startOldProgram(setup, settings, processes);
}

}  // namespace lz
