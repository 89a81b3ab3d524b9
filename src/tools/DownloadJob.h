#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lz {

class SettingsStore;

// A sibling tool's download: its folder under "file/" and one download page per group.
struct DownloadJob {
  std::string toolFolder;             // "Kavrin" or "Zeldor"
  std::vector<std::string> requests;  // the chengxu value of the folder, split at "!"
};

// The download pages of a chengxu value; an empty value gives none.
std::vector<std::string> splitDownloadRequests(std::string_view chengxuValue);

struct DownloadJobSetup {
  std::filesystem::path runDir;
  std::string caFile;  // a CA bundle instead of the system's (tests)
  const std::atomic<bool>* cancel = nullptr;
};

// What the download window shows. Called on the worker thread.
class DownloadJobObserver {
 public:
  virtual ~DownloadJobObserver() = default;
  virtual void groupStarted(const std::string& headline, const std::string& ratioCaption,
                            const std::string& timeCaption) = 0;
  virtual void progress(const std::string& ratio, const std::string& time) = 0;
  virtual void headline(const std::string& text) = 0;
};

enum class DownloadJobResult { Done, Failed, NothingToDownload, Cancelled };

inline constexpr const char* kUnpackingHeadline = "稍等！解压完成后会自动关闭这个对话框";
inline constexpr const char* kDownloadFailedHeadline = "下载失败，请稍后再试！";
inline constexpr const char* kDigestMismatchHeadline = "下载的数据与公布的校验码不符，已删除";
inline constexpr const char* kUnpackFailedHeadline = "数据解压失败，请稍后再试！";
inline constexpr const char* kNothingToDownload = "没有可下载的数据！";

// Why group k was not downloaded: the feed published no digest for it.
std::string noDigestHeadline(int k);

// Texts of the window for group k of n.
std::string groupHeadline(int groupCount);
std::string groupRatioCaption(int k);
std::string groupTimeCaption(int k);

// "file/<folder><k>.zip" under the run directory.
std::filesystem::path groupArchive(const std::filesystem::path& runDir, const std::string& toolFolder, int k);

// Downloads, checks and unpacks every group in turn, on the calling (worker) thread. Each
// archive must carry the digest published for "<folder><k>": without a published digest the
// group is not downloaded at all, and an archive that does not match is deleted. The job stops
// at the first group that fails, with a headline that says why; the progress then shows what
// that group really received. An archive that was downloaded intact but could not be unpacked
// stays for the next attempt.
DownloadJobResult runDownloadJob(const DownloadJob& job, const DownloadJobSetup& setup, SettingsStore& settings,
                                 DownloadJobObserver& observer);

}  // namespace lz
