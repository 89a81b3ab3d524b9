/*
 * Runs a tool's groups strictly in order, numbered from 1, while their pages sit in `requests`
 * from index 0. For each group, downloadGroup checks for a published digest, resolves the page to
 * a file address, and downloads to the group's archive. It then verifies the digest, unzips into
 * file/<folder> and deletes the archive. Every step reports to the observer as it happens. The
 * outer loop stops at the first outcome that is not Done.
 */
#include "tools/DownloadJob.h"

#include "net/Downloader.h"
#include "net/FileDigest.h"
#include "net/HttpClient.h"
#include "net/SettingsStore.h"
#include "tools/SafeUnzip.h"

namespace lz {
namespace {

namespace fs = std::filesystem;

bool cancelled(const DownloadJobSetup& setup) {
  // A null cancel pointer means the job can never be cancelled.
  return setup.cancel && setup.cancel->load();
}

bool removeFile(const fs::path& file) {
  std::error_code ec;
  // Tries twice, then still counts the removal as a success if the file no longer exists. Error
  // codes are swallowed, so this never throws.
  return fs::remove(file, ec) || fs::remove(file, ec) || !fs::exists(file, ec);
}

enum class GroupResult { Done, Failed, Cancelled };

struct GroupOutcome {
  GroupResult result = GroupResult::Done;
  std::string failure;  // the headline that says why a group failed
};

GroupOutcome downloadGroup(const DownloadJob& job, int k, const DownloadJobSetup& setup, SettingsStore& settings,
                           DownloadJobObserver& observer) {
  // The settings key of group k, for example folder "X" and k 2 give "X2". The same name is passed
  // to matchesPublishedDigest.
  const std::string digestName = job.toolFolder + std::to_string(k);
  // Without a digest to check it against, the archive is not even fetched.
  if (!isSha256Hex(settings.read(kDigestSection, digestName))) {
    // Zero figures, so the window does not keep showing the "please wait" text for a group that
    // never starts.
    observer.progress(downloadRatioText(0, 0), downloadTimeText(0));
    return {GroupResult::Failed, noDigestHeadline(k)};
  }

  const fs::path archive = groupArchive(setup.runDir, job.toolFolder, k);
  const std::string address =
      fileAddressFromPage(job.requests[static_cast<std::size_t>(k - 1)], setup.caFile, setup.cancel);
  Downloader downloader(setup.caFile);
  std::int64_t total = 0, received = 0, elapsed = 0;
  const int code = downloader.downloadToFile(
      address, archive,
      [&](std::int32_t t, std::int32_t r, std::int32_t e, std::int32_t) {
        total = t, received = r, elapsed = e;
        observer.progress(downloadRatioText(t, r), downloadTimeText(e));
      },
      setup.cancel);
  // Checked before the result code, so a cancelled transfer is never reported as a failure.
  if (cancelled(setup)) return {GroupResult::Cancelled, {}};
  if (code != kDownloadDone) {
    // What really arrived of this group, also when nothing did.
    observer.progress(downloadRatioText(total, received), downloadTimeText(elapsed));
    return {GroupResult::Failed, kDownloadFailedHeadline};
  }

  observer.headline(kUnpackingHeadline);
  if (!matchesPublishedDigest(archive, digestName, settings)) {
    removeFile(archive);
    return {GroupResult::Failed, kDigestMismatchHeadline};
  }
  // On an unpack failure the verified archive is left in place.
  if (safeUnzip(archive, setup.runDir / "file" / job.toolFolder, setup.runDir) != 1)
    return {GroupResult::Failed, kUnpackFailedHeadline};
  removeFile(archive);
  return {};
}

}  // namespace

std::vector<std::string> splitDownloadRequests(std::string_view chengxuValue) {
  std::vector<std::string> requests;
  if (chengxuValue.empty()) return requests;
  std::size_t start = 0;
  // Each '!' ends one request. For example, "a!b" gives "a" and "b", "a!" gives "a" and "", and
  // "!" gives two empty requests.
  for (auto pos = chengxuValue.find('!'); pos != std::string_view::npos; pos = chengxuValue.find('!', start)) {
    requests.emplace_back(chengxuValue.substr(start, pos - start));
    start = pos + 1;
  }
  requests.emplace_back(chengxuValue.substr(start));
  return requests;
}

std::string noDigestHeadline(int k) {
  return "更新源没有公布第" + std::to_string(k) + "组数据的校验码，未下载";
}

std::string groupHeadline(int groupCount) {
  return "初次运行需要下载" + std::to_string(groupCount) + "组数据";
}
std::string groupRatioCaption(int k) {
  return "第" + std::to_string(k) + "组完成：";
}
std::string groupTimeCaption(int k) {
  // Group 1's caption omits the trailing full-width colon that later groups get.
  return "第" + std::to_string(k) + (k == 1 ? "组下载" : "组下载：");
}

fs::path groupArchive(const fs::path& runDir, const std::string& toolFolder, int k) {
  return runDir / "file" / (toolFolder + std::to_string(k) + ".zip");
}

DownloadJobResult runDownloadJob(const DownloadJob& job, const DownloadJobSetup& setup, SettingsStore& settings,
                                 DownloadJobObserver& observer) {
  const int groupCount = static_cast<int>(job.requests.size());
  // Returns before the file folder is created.
  if (groupCount == 0) return DownloadJobResult::NothingToDownload;
  std::error_code ec;
  fs::create_directories(setup.runDir / "file", ec);
  for (int k = 1; k <= groupCount; ++k) {
    observer.groupStarted(groupHeadline(groupCount), groupRatioCaption(k), groupTimeCaption(k));
    const GroupOutcome outcome = downloadGroup(job, k, setup, settings, observer);
    switch (outcome.result) {
      case GroupResult::Done:
        break;
      case GroupResult::Cancelled:
        return DownloadJobResult::Cancelled;
      case GroupResult::Failed:
        observer.headline(outcome.failure);
        return DownloadJobResult::Failed;
    }
  }
  return DownloadJobResult::Done;
}

}  // namespace lz
