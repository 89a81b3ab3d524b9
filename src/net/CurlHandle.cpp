#include "net/CurlHandle.h"

#include <cctype>
#include <cstdlib>
#include <mutex>

#include "net/TextOperations.h"

namespace lz {
namespace {

// Stalls this long (no byte in either direction) abandon a transfer, as the system's own
// internet calls time out.
constexpr long kConnectTimeoutSeconds = 30;
constexpr long kStallSeconds = 60;
constexpr long kMaxRedirects = 30;

void initialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int abandonWhenCancelled(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}

}  // namespace

bool isReservedInvalidHost(std::string_view url) {
  const auto schemeEnd = url.find("://");
  std::string_view rest = schemeEnd == std::string_view::npos ? url : url.substr(schemeEnd + 3);
  std::string host(rest.substr(0, rest.find_first_of("/:?#")));
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  while (!host.empty() && host.back() == '.') host.pop_back();
  return host == "invalid" || host.ends_with(".invalid");
}

CurlHandle::CurlHandle(std::string_view url, const std::string& caFile, const std::atomic<bool>* cancel)
    : m_cancel(cancel) {
  initialiseCurlOnce();
  m_curl = curl_easy_init();
  if (!m_curl) return;
  curl_easy_setopt(m_curl, CURLOPT_URL, std::string(url).c_str());
  curl_easy_setopt(m_curl, CURLOPT_DEFAULT_PROTOCOL, "http");
  curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(m_curl, CURLOPT_REDIR_PROTOCOLS_STR, isHttpsUrl(url) ? "https" : "http,https");
  curl_easy_setopt(m_curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // A CA bundle named by the caller, else one named in SSL_CERT_FILE as OpenSSL and the curl
  // tool honour it (whoever sets the environment could run anything anyway), else the system's.
  const char* bundleFromEnvironment = std::getenv("SSL_CERT_FILE");
  if (!caFile.empty())
    curl_easy_setopt(m_curl, CURLOPT_CAINFO, caFile.c_str());
  else if (bundleFromEnvironment && *bundleFromEnvironment)
    curl_easy_setopt(m_curl, CURLOPT_CAINFO, bundleFromEnvironment);
  curl_easy_setopt(m_curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  if (m_cancel) {
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &abandonWhenCancelled);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(m_cancel));
  }
}

CurlHandle::~CurlHandle() {
  if (m_curl) curl_easy_cleanup(m_curl);
  curl_slist_free_all(m_headers);
}

void CurlHandle::addHeader(const std::string& line) {
  if (curl_slist* grown = curl_slist_append(m_headers, line.c_str())) m_headers = grown;
}

CURLcode CurlHandle::perform() {
  if (m_cancel && m_cancel->load()) return CURLE_ABORTED_BY_CALLBACK;
  curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headers);
  return curl_easy_perform(m_curl);
}

bool isHttpsUrl(std::string_view url) {
  return asciiLower(url.substr(0, 8)) == "https://";
}

bool hasAcceptedScheme(std::string_view url) {
  const auto separator = url.find("://");
  if (separator == std::string_view::npos || separator == 0) return true;
  const std::string scheme = asciiLower(url.substr(0, separator));
  const bool looksLikeScheme = scheme.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789+.-") == std::string::npos;
  return !looksLikeScheme || scheme == "http" || scheme == "https";
}

}  // namespace lz
