/*
 * Loads libcurl at run time instead of linking it, and wraps one easy handle limited to HTTP(S),
 * with certificate checks, timeouts and optional cancellation. curlApi() resolves the library once
 * per run and returns null when it or any needed function is missing; each CurlHandle takes its
 * function table from there. Headers added with addHeader() are attached at perform(). The URL
 * helpers check schemes and the reserved .invalid host without curl.
 */
#include "net/CurlHandle.h"

#include <dlfcn.h>

#include <cctype>
#include <cstdlib>

#include "net/TextOperations.h"

namespace lz {
namespace {

// Stalls this long (no byte in either direction) abandon a transfer, as the system's own
// internet calls time out.
constexpr long kConnectTimeoutSeconds = 30;
constexpr long kStallSeconds = 60;
constexpr long kMaxRedirects = 30;

template <typename Function>
bool resolve(void* library, const char* name, Function*& slot) {
  slot = reinterpret_cast<Function*>(dlsym(library, name));
  return slot != nullptr;
}

// The library stays loaded for the rest of the run: curl's global state lives in it.
CurlApi loadCurl() {
  CurlApi api;
  void* library = nullptr;
  // Tries the two sonames in order and keeps the first that loads.
  for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4"})
    if ((library = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
  if (!library) return {};
  const bool complete =
      resolve(library, "curl_global_init", api.globalInit) && resolve(library, "curl_easy_init", api.easyInit) &&
      resolve(library, "curl_easy_setopt", api.easySetopt) && resolve(library, "curl_easy_getinfo", api.easyGetinfo) &&
      resolve(library, "curl_easy_perform", api.easyPerform) &&
      resolve(library, "curl_easy_cleanup", api.easyCleanup) &&
      resolve(library, "curl_slist_append", api.slistAppend) &&
      resolve(library, "curl_slist_free_all", api.slistFreeAll);
  // Any missing function, or a failed global init, yields an empty table, which curlApi() reports
  // as null.
  if (!complete || api.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) return {};
  return api;
}

int abandonWhenCancelled(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A nonzero return makes curl abort the transfer with CURLE_ABORTED_BY_CALLBACK.
  return static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}

}  // namespace

const CurlApi* curlApi() {
  // A function-local static is initialized once, even with concurrent first calls, so the library
  // loads and curl_global_init runs a single time.
  static const CurlApi api = loadCurl();
  return api.easyInit ? &api : nullptr;
}

bool isReservedInvalidHost(std::string_view url) {
  const auto schemeEnd = url.find("://");
  std::string_view rest = schemeEnd == std::string_view::npos ? url : url.substr(schemeEnd + 3);
  std::string host(rest.substr(0, rest.find_first_of("/:?#")));
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  while (!host.empty() && host.back() == '.') host.pop_back();
  return host == "invalid" || host.ends_with(".invalid");
}

CurlHandle::CurlHandle(std::string_view url, const std::string& caFile, const std::atomic<bool>* cancel)
    : m_api(curlApi()), m_cancel(cancel) {
  if (!m_api) return;
  m_curl = m_api->easyInit();
  if (!m_curl) return;
  set(CURLOPT_URL, std::string(url).c_str());
  set(CURLOPT_DEFAULT_PROTOCOL, "http");
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, isHttpsUrl(url) ? "https" : "http,https");
  set(CURLOPT_MAXREDIRS, kMaxRedirects);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  // A CA bundle named by the caller, else one named in SSL_CERT_FILE as OpenSSL and the curl
  // tool honour it (whoever sets the environment could run anything anyway), else the system's.
  const char* bundleFromEnvironment = std::getenv("SSL_CERT_FILE");
  if (!caFile.empty())
    set(CURLOPT_CAINFO, caFile.c_str());
  else if (bundleFromEnvironment && *bundleFromEnvironment)
    set(CURLOPT_CAINFO, bundleFromEnvironment);
  set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  set(CURLOPT_LOW_SPEED_LIMIT, 1L);
  set(CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  // The progress callback is installed only with a cancel flag; curl then polls it during the
  // transfer, with the flag's pointer as its data.
  if (m_cancel) {
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, &abandonWhenCancelled);
    set(CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(m_cancel));
  }
}

CurlHandle::~CurlHandle() {
  if (m_curl) m_api->easyCleanup(m_curl);
  if (m_headers) m_api->slistFreeAll(m_headers);
}

void CurlHandle::addHeader(const std::string& line) {
  // On failure curl returns null and leaves the old list intact, so taking the result only on
  // success keeps the headers already added.
  if (curl_slist* grown = m_api->slistAppend(m_headers, line.c_str())) m_headers = grown;
}

CURLcode CurlHandle::perform() {
  // A cancel raised before the start returns the same code a cancelled transfer gives, without
  // touching the network.
  if (m_cancel && m_cancel->load()) return CURLE_ABORTED_BY_CALLBACK;
  set(CURLOPT_HTTPHEADER, m_headers);
  return m_api->easyPerform(m_curl);
}

bool isHttpsUrl(std::string_view url) {
  return asciiLower(url.substr(0, 8)) == "https://";
}

bool hasAcceptedScheme(std::string_view url) {
  const auto separator = url.find("://");
  // Without '://', or with nothing before it, there is no scheme to reject, so the URL is
  // accepted.
  if (separator == std::string_view::npos || separator == 0) return true;
  const std::string scheme = asciiLower(url.substr(0, separator));
  const bool looksLikeScheme = scheme.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789+.-") == std::string::npos;
  return !looksLikeScheme || scheme == "http" || scheme == "https";
}

}  // namespace lz
