#include "tools/DownloadJob.h"

#include "net/Downloader.h"
#include "net/FileDigest.h"
#include "net/HttpClient.h"
#include "tools/SafeUnzip.h"

namespace lz {
namespace {

namespace fs = std::filesystem;

bool cancelled(const DownloadJobSetup& setup) {
  return setup.cancel && setup.cancel->load();
}

bool removeFile(const fs::path& file) {
  std::error_code ec;
  return fs::remove(file, ec) || fs::remove(file, ec) || !fs::exists(file, ec);
}

enum class GroupResult { Done, Failed, Cancelled };

GroupResult downloadGroup(const DownloadJob& job, int k, const DownloadJobSetup& setup, SettingsStore& settings,
                          DownloadJobObserver& observer) {
  const fs::path archive = groupArchive(setup.runDir, job.toolFolder, k);
  const std::string address =
      FileAddressFromPage(job.requests[static_cast<std::size_t>(k - 1)], setup.caFile, setup.cancel);
  Downloader downloader(setup.caFile);
  const int code = downloader.DownloadToFile(
      address, archive,
      [&observer](std::int32_t total, std::int32_t received, std::int32_t elapsed, std::int32_t) {
        observer.progress(downloadRatioText(total, received), downloadTimeText(elapsed));
      },
      setup.cancel);
  if (cancelled(setup)) return GroupResult::Cancelled;
  if (code != kDownloadDone) return GroupResult::Failed;

  observer.headline(kUnpackingHeadline);
  if (!matchesPublishedDigest(archive, job.toolFolder + std::to_string(k), settings)) {
    removeFile(archive);
    return GroupResult::Failed;
  }
  if (SafeUnzip(archive, setup.runDir / "file" / job.toolFolder) != 1) return GroupResult::Failed;
  removeFile(archive);
  return GroupResult::Done;
}

}  // namespace

std::vector<std::string> splitDownloadRequests(std::string_view chengxuValue) {
  std::vector<std::string> requests;
  if (chengxuValue.empty()) return requests;
  std::size_t start = 0;
  for (auto pos = chengxuValue.find('!'); pos != std::string_view::npos; pos = chengxuValue.find('!', start)) {
    requests.emplace_back(chengxuValue.substr(start, pos - start));
    start = pos + 1;
  }
  requests.emplace_back(chengxuValue.substr(start));
  return requests;
}

std::string groupHeadline(int groupCount) {
  return "初次运行需要下载" + std::to_string(groupCount) + "组数据";
}
std::string groupRatioCaption(int k) {
  return "第" + std::to_string(k) + "组完成：";
}
std::string groupTimeCaption(int k) {
  return "第" + std::to_string(k) + (k == 1 ? "组下载" : "组下载：");
}

fs::path groupArchive(const fs::path& runDir, const std::string& toolFolder, int k) {
  return runDir / "file" / (toolFolder + std::to_string(k) + ".zip");
}

DownloadJobResult runDownloadJob(const DownloadJob& job, const DownloadJobSetup& setup, SettingsStore& settings,
                                 DownloadJobObserver& observer) {
  const int groupCount = static_cast<int>(job.requests.size());
  if (groupCount == 0) return DownloadJobResult::NothingToDownload;
  std::error_code ec;
  fs::create_directories(setup.runDir / "file", ec);
  for (int k = 1; k <= groupCount; ++k) {
    observer.groupStarted(groupHeadline(groupCount), groupRatioCaption(k), groupTimeCaption(k));
    switch (downloadGroup(job, k, setup, settings, observer)) {
      case GroupResult::Done:
        break;
      case GroupResult::Cancelled:
        return DownloadJobResult::Cancelled;
      case GroupResult::Failed:
        observer.headline(kDownloadFailedHeadline);
        return DownloadJobResult::Failed;
    }
  }
  return DownloadJobResult::Done;
}

}  // namespace lz
