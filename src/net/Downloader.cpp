#include "net/Downloader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>

#include "net/CurlHandle.h"
#include "net/HttpClient.h"
#include "net/TextOperations.h"
#include "platform/Clock.h"
#include "platform/TextCodec.h"
#include "settings/AtomicFile.h"

namespace lz {
namespace {

constexpr const char* kDownloadAgent = "Mozilla/4.0(compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)";

std::int32_t clampToInt32(std::int64_t value) {
  return static_cast<std::int32_t>(std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

struct Transfer {
  const CurlHandle* curl = nullptr;
  const std::filesystem::path* path = nullptr;
  const DownloadProgress* progress = nullptr;
  std::function<std::int64_t()> nowMs;

  // The body goes to a marked temporary file beside the target and takes the target's place
  // only when the whole body has arrived: a cut or failed transfer leaves neither a truncated
  // target nor, once the object is gone, a temporary file.
  std::optional<ReplacingFile> file;
  bool openFailed = false;
  bool writeFailed = false;
  std::int64_t total = 0;
  std::int64_t received = 0;
  std::int64_t startMs = 0;

  bool open() {
    // Only a file is replaced: a device, a folder or anything else in the target's place is
    // left alone (the download would otherwise be renamed over it).
    std::error_code ec;
    const auto type = std::filesystem::status(*path, ec).type();
    if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::regular) {
      openFailed = true;
      return false;
    }
    file.emplace(*path);
    openFailed = !file->isOpen();
    if (openFailed) file.reset();
    startMs = nowMs();
    return !openFailed;
  }

  // True when the file was written completely and put in the target's place.
  bool commit() {
    if (!file) return false;
    const bool ok = file->commit();
    file.reset();
    return ok;
  }

  void report() {
    if (!*progress) return;
    std::int64_t elapsed = nowMs() - startMs;
    if (elapsed == 0) elapsed = 10;
    (*progress)(clampToInt32(total), clampToInt32(received), clampToInt32(elapsed), clampToInt32(received));
  }
};

std::size_t writeChunk(char* data, std::size_t size, std::size_t count, void* state) {
  auto& transfer = *static_cast<Transfer*>(state);
  const std::size_t bytes = size * count;
  if (!transfer.file) {
    if (!transfer.open()) return 0;
    curl_off_t length = -1;
    transfer.curl->info(CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    transfer.total = length > 0 ? length : 0;
  }
  if (!transfer.file->write(std::string_view(data, bytes))) {
    transfer.writeFailed = true;
    return 0;
  }
  transfer.received += static_cast<std::int64_t>(bytes);
  transfer.report();
  return bytes;
}

}  // namespace

Downloader::Downloader(std::string caFile, Clock* clock) : m_caFile(std::move(caFile)), m_clock(clock) {}

int Downloader::downloadToFile(const std::string& url, const std::filesystem::path& file,
                               const DownloadProgress& progress, const std::atomic<bool>* cancel) {
  CurlHandle curl(url, m_caFile, cancel);
  if (!curl) return kDownloadNoSession;
  if (!hasAcceptedScheme(url) || isReservedInvalidHost(url)) return kDownloadUrlFailed;

  Transfer transfer;
  transfer.curl = &curl;
  transfer.path = &file;
  transfer.progress = &progress;
  transfer.nowMs = [this] {
    if (m_clock) return m_clock->steadyMs();
    return static_cast<std::int64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
  };

  curl.set(CURLOPT_USERAGENT, kDownloadAgent);
  curl.set(CURLOPT_FOLLOWLOCATION, 1L);
  // The file as it is stored, never compressed for the transfer: the Content-Length is then
  // the length of what is written, so the progress is measured against the real total (and
  // the published digest is the digest of the bytes that arrive).
  curl.set(CURLOPT_ACCEPT_ENCODING, nullptr);
  curl.addHeader("Accept-Encoding: identity");
  curl.set(CURLOPT_BUFFERSIZE, static_cast<long>(kChunkBytes));
  curl.set(CURLOPT_WRITEFUNCTION, &writeChunk);
  curl.set(CURLOPT_WRITEDATA, &transfer);
  curl.addHeader("Accept: */*");
  curl.addHeader("Accept-Language: zh-cn");
  curl.addHeader("Pragma: no-cache");

  const CURLcode code = curl.perform();
  if (transfer.openFailed) return kDownloadFileFailed;
  if (code != CURLE_OK) {
    const bool started = transfer.file.has_value();
    transfer.file.reset();
    if (code == CURLE_OPERATION_TIMEDOUT) return kDownloadTimedOut;
    return started ? kDownloadReadFailed : kDownloadUrlFailed;
  }
  // An empty body still leaves an empty file behind.
  if (!transfer.file && !transfer.open()) return kDownloadFileFailed;
  return transfer.commit() ? kDownloadDone : kDownloadReadFailed;
}

std::string fileAddressFromPage(const std::string& pageUrl, const std::string& caFile,
                                const std::atomic<bool>* cancel) {
  HttpRequestOptions options;
  options.method = 0;
  options.caFile = caFile;
  options.cancel = cancel;
  std::string address = "https" + cutBetween(httpRequest(pageUrl, options), "https", "#引号");
  std::erase(address, '\\');
  return address;
}

std::string downloadRatioText(std::int64_t total, std::int64_t received) {
  received = std::max<std::int64_t>(received, 0);
  if (total <= 0) return numberToText(roundHalfAwayFromZero(static_cast<double>(received) / 1024.0, 2)) + "KB";
  // A server that sends more than it announced is still at most done.
  received = std::min(received, total);
  return numberToText(roundHalfAwayFromZero(static_cast<double>(received) / static_cast<double>(total) * 100.0, 2)) +
         "%";
}

std::string downloadTimeText(std::int64_t elapsedMs) {
  return numberToText(static_cast<double>(elapsedMs) / 1000.0) + "S";
}

}  // namespace lz
