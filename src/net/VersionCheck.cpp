/*
 * Runs the start-up version check and the settings button's check. versionCheck fetches the feed
 * and stores its values each time, so updateButtonCheck can later decide from the stored values
 * alone. Both start the updater through startUpdater and end the program only when it started.
 */
#include "net/VersionCheck.h"

#include "net/FileDigest.h"
#include "net/HttpClient.h"
#include "net/SettingsStore.h"
#include "platform/Processes.h"
#include "platform/Ui.h"

namespace lz {
namespace {

bool startUpdater(const std::filesystem::path& runDir, Processes& processes) {
  const auto updater = updaterPath(runDir);
  // The updater runs with its own folder as working directory; the result is true when the process
  // was started.
  return processes.startDetached({updater.string()}, updater.parent_path().string());
}

}  // namespace

std::filesystem::path updaterPath(const std::filesystem::path& runDir) {
  return runDir / "file" / "更新.exe";
}

void versionCheck(const VersionCheckSetup& setup, SettingsStore& settings, Processes& processes,
                  VersionCheckHost& host) {
  host.showCaption(std::string(kProgramTitle) + "(" + setup.runningVersion + ")");
  // Written before the feed address is looked at, so the name is stored even when no check
  // follows.
  settings.write("banbenxinxi", "name", setup.executableName);
  const std::string feed = feedUrlFor(settings, setup.feedUrl);
  if (feed.empty()) return;

  HttpRequestOptions options;
  options.caFile = setup.caFile;
  options.cancel = setup.cancel;
  const std::string page = httpRequest(feed, options);
  if (page.empty()) return;
  const auto values = parseFeedPage(page);
  if (!values) return;
  // Stored before the version test, so the settings follow the feed even when no update is
  // offered.
  storeFeedValues(*values, settings);

  if (!isNewerVersion(values->latestVersion, setup.runningVersion)) return;
  // The updater would refuse the download anyway: the program must not quit for nothing.
  if (!hasPublishedDigest(*values, kProgramDigestName)) return;
  const std::string question = "发现【" + setup.executableName + "】有新版本:" + values->latestVersion + "\r\n" +
                               values->notes + "\r\n,是否更新？";
  if (host.askToUpdate(question, kUpdateQuestionTitle) != kAnswerOk) return;
  // The clean-up runs before the updater starts; the program ends only when the start succeeded,
  // otherwise it keeps running after the clean-up.
  host.cleanUpForQuit();
  if (startUpdater(setup.runDir, processes)) host.endProgram();
}

void updateButtonCheck(const VersionCheckSetup& setup, SettingsStore& settings, Ui& ui, Processes& processes,
                       const std::function<void()>& endProgram) {
  // Without an address nothing was ever fetched: "up to date" would be a guess.
  if (feedUrlFor(settings, setup.feedUrl).empty()) {
    ui.messageBox(kNoFeedMessage, kUpdateQuestionTitle);
    return;
  }
  const std::string stored = settings.read("banbenxinxi", "num");
  // Uses the num stored by the last versionCheck; for example, a stored 1.10 against a running 1.9
  // is newer.
  if (!isNewerVersion(stored, setup.runningVersion)) {
    ui.messageBox(kUpToDateMessage);
    return;
  }
  if (!isSha256Hex(settings.read(kDigestSection, kProgramDigestName))) {
    ui.messageBox(kNoProgramDigestMessage, kUpdateQuestionTitle);
    return;
  }
  const std::string question = "发现【" + setup.executableName + "】有新版本" + stored + ",是否更新？";
  if (ui.messageBox(question, kUpdateQuestionTitle, MessageButtons::OkCancel) != kAnswerOk) return;
  if (startUpdater(setup.runDir, processes)) endProgram();
}

}  // namespace lz
