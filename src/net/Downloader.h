#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace lz {

class Clock;

// (total bytes or 0 when the server did not say, bytes received, milliseconds since the file
// was opened, bytes received in this transfer); called on the downloading thread after each
// chunk has been written.
using DownloadProgress =
    std::function<void(std::int32_t total, std::int32_t received, std::int32_t elapsedMs, std::int32_t receivedNow)>;

inline constexpr int kDownloadDone = 0;
inline constexpr int kDownloadNoSession = -1;   // no transfer could be set up at all
inline constexpr int kDownloadUrlFailed = -2;   // the address could not be opened
inline constexpr int kDownloadFileFailed = -3;  // the target file could not be opened for writing
inline constexpr int kDownloadReadFailed = -4;  // the transfer or a write failed part-way
inline constexpr int kDownloadTimedOut = -5;    // the server stopped answering (connect or stall time-out)

// Saves the body of an address into a file in chunks of at most 10,240 bytes. Synchronous:
// call it from a worker thread. The same transport rules as httpRequest apply (http and https
// only, verified certificates, no https-to-http redirect).
class Downloader {
 public:
  static constexpr std::size_t kChunkBytes = 10'240;

  // `caFile`: a CA bundle to trust instead of the system's; `clock`: where elapsed time comes
  // from (the steady clock when null).
  explicit Downloader(std::string caFile = {}, Clock* clock = nullptr);

  // The body is written to a marked temporary file beside the target (see AtomicFile.h) and
  // replaces the target only once all of it has arrived; a failed or cancelled transfer
  // leaves the target as it was and no temporary file. The status is not examined: an error
  // page is saved like any other body.
  int downloadToFile(const std::string& url, const std::filesystem::path& file, const DownloadProgress& progress,
                     const std::atomic<bool>* cancel = nullptr);

 private:
  std::string m_caFile;
  Clock* m_clock;
};

// The file address of a download page: the first address in the page that begins with
// "https", written with escaped slashes, up to the next double quote, backslashes removed.
// "https" alone when the page cannot be fetched or holds no such address.
std::string fileAddressFromPage(const std::string& pageUrl, const std::string& caFile = {},
                                const std::atomic<bool>* cancel = nullptr);

// Progress as the download windows show it: "25%" with up to two decimals, or without a total
// the kilobytes received ("1.5KB"); the time in seconds with up to three decimals and "S".
std::string downloadRatioText(std::int64_t total, std::int64_t received);
std::string downloadTimeText(std::int64_t elapsedMs);

}  // namespace lz
