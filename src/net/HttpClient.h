#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

// One HTTP(S) request that returns the whole body, with the headers a browser would send.
// Only http and https are spoken; certificates and host names are always verified, and an
// https request never follows a redirect to plain http.
namespace lz {

inline constexpr const char* kDefaultUserAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

enum class HttpMethod { Get = 0, Post, Head, Put, Options, Delete, Trace, Connect };

// Every option may be left out; a left-out option and a given one are told apart where the
// defaults depend on it.
struct HttpRequestOptions {
  std::optional<int> method;                // index into GET, POST, HEAD, PUT, OPTIONS, DELETE, TRACE, CONNECT
  std::optional<std::string> bodyText;      // body when no bodyBytes are given
  std::optional<std::string> cookies;       // sent; when given, also receives the merged cookies
  std::string returnedCookies;              // out: "name=value; name=value" set by the response
  std::optional<std::string> extraHeaders;  // header lines separated by "\r\n"
  std::string returnedHeaders;              // out: the final response's raw header lines, "\r\n" separated
  std::optional<bool> noRedirect;
  std::optional<std::string> bodyBytes;  // body; wins over bodyText
  std::optional<std::string> proxy;      // "host:port"
  std::optional<bool> mergeCookies;
  std::optional<bool> completeHeaders;
  std::optional<bool> normalizeHeaderNames;
  std::optional<bool> socksProxy;

  // Not request options of the page but of the machine: a CA bundle to trust instead of the
  // system's (a private mirror, the tests), and a flag that abandons the transfer when set.
  std::string caFile;
  const std::atomic<bool>* cancel = nullptr;
};

// Sends the request and returns the body bytes, whatever the status; empty when the address is
// not http(s), the server cannot be reached or the transfer fails.
std::string httpRequest(std::string_view url, HttpRequestOptions& options);
std::string httpRequest(std::string_view url);

// Parts of an address as the request uses them (an address without scheme is plain http).
std::string urlHost(std::string_view url);  // lower case, without port
int urlPort(std::string_view url);
std::string urlPath(std::string_view url);  // from the first "/" after the host, query included

// Header names with a capital at the start of each hyphen-separated word; lines without ":"
// are dropped.
std::string normalizeHeaderNames(std::string_view headers);
// The agent named by a User-Agent line of `headers`, or the default agent.
std::string userAgentOf(std::string_view headers);
// Appends Accept, Referer, Accept-Language and, for POST, the form Content-Type when missing.
std::string completeHeaders(std::string headers, std::string_view url, int methodIndex);
// The "name=value" pairs of the Set-Cookie lines, "; " separated, in header order.
std::string collectCookies(std::string_view rawHeaders);
// New cookies win over old ones of the same name; old ones not mentioned again follow; cookies
// whose value is "deleted" disappear; exact duplicates are dropped.
std::string mergeCookies(std::string_view oldCookies, std::string_view newCookies);

// The verb of a method index; anything outside 0...7 is GET.
std::string methodVerb(int methodIndex);

}  // namespace lz
