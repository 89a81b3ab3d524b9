#pragma once

#include <curl/curl.h>

#include <atomic>
#include <string>
#include <string_view>

namespace lz {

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

  // Adds one request header line; the list is handed to curl by perform().
  void addHeader(const std::string& line);
  CURLcode perform();

 private:
  CURL* m_curl = nullptr;
  curl_slist* m_headers = nullptr;
  const std::atomic<bool>* m_cancel = nullptr;
};

// True when `url` names no scheme (plain http is meant) or the scheme http or https.
bool hasAcceptedScheme(std::string_view url);
// True when `url` begins with "https://", ignoring case.
bool isHttpsUrl(std::string_view url);

}  // namespace lz
