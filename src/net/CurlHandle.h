#pragma once

#include <curl/curl.h>

#include <atomic>
#include <string>
#include <string_view>

namespace lz {

// The libcurl functions the program calls. The library is loaded, and these resolved, when
// the first transfer is made, so a run that makes none never maps it. Null when the library
// cannot be loaded: every transfer then fails as one without a network would.
struct CurlApi {
  CURLcode (*globalInit)(long flags) = nullptr;
  CURL* (*easyInit)() = nullptr;
  CURLcode (*easySetopt)(CURL* handle, CURLoption option, ...) = nullptr;
  CURLcode (*easyGetinfo)(CURL* handle, CURLINFO info, ...) = nullptr;
  CURLcode (*easyPerform)(CURL* handle) = nullptr;
  void (*easyCleanup)(CURL* handle) = nullptr;
  curl_slist* (*slistAppend)(curl_slist* list, const char* line) = nullptr;
  void (*slistFreeAll)(curl_slist* list) = nullptr;
};
const CurlApi* curlApi();

// One easy handle with the settings every transfer of the program shares: only http and
// https, verified certificates and host names, HTTP/1.1, no downgrade from https to http on
// redirects, and abandoning the transfer when `cancel` is set.
// True for a URL whose host is "invalid" or ends in ".invalid": such names never resolve, so a
// request to one fails at once instead of asking the resolver.
bool isReservedInvalidHost(std::string_view url);

class CurlHandle {
 public:
  CurlHandle(std::string_view url, const std::string& caFile, const std::atomic<bool>* cancel);
  ~CurlHandle();
  CurlHandle(const CurlHandle&) = delete;
  CurlHandle& operator=(const CurlHandle&) = delete;

  explicit operator bool() const { return m_curl != nullptr; }
  CURL* get() const { return m_curl; }

  template <typename Value>
  CURLcode set(CURLoption option, Value value) {
    return m_api->easySetopt(m_curl, option, value);
  }
  template <typename Result>
  CURLcode info(CURLINFO what, Result* result) const {
    return m_api->easyGetinfo(m_curl, what, result);
  }

  // Adds one request header line; the list is handed to curl by perform().
  void addHeader(const std::string& line);
  CURLcode perform();

 private:
  const CurlApi* m_api = nullptr;
  CURL* m_curl = nullptr;
  curl_slist* m_headers = nullptr;
  const std::atomic<bool>* m_cancel = nullptr;
};

// True when `url` names no scheme (plain http is meant) or the scheme http or https.
bool hasAcceptedScheme(std::string_view url);
// True when `url` begins with "https://", ignoring case.
bool isHttpsUrl(std::string_view url);

}  // namespace lz
