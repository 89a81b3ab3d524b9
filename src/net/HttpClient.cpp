#include "net/HttpClient.h"

#include <vector>

#include "net/CurlHandle.h"
#include "net/TextOperations.h"
#include "platform/TextCodec.h"

namespace lz {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

// The pieces as strings of their own (splitAt gives views into the text).
std::vector<std::string> splitToStrings(std::string_view text, std::string_view separator) {
  const auto pieces = splitAt(text, separator);
  return {pieces.begin(), pieces.end()};
}

// Lists as the cookie texts use them: a trailing separator gives no empty last item.
std::vector<std::string> splitNonEmpty(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  // Every empty piece is dropped, not only the last, so "a=1; ; b=2" gives two items.
  for (auto& part : splitToStrings(text, separator))
    if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

std::string joinWith(const std::vector<std::string>& parts, std::string_view separator) {
  std::string result;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) result += separator;
    result += parts[i];
  }
  return result;
}

char upperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The host text after the scheme marker, still with its port.
std::string hostWithPort(std::string_view url) {
  std::string text = asciiLower(url);
  // The added slash closes the host of an address without a path: "a.com" becomes "a.com/", so the
  // cut below finds the host's end.
  if (!text.ends_with('/')) text += '/';
  std::string schemeMarker = "https://";
  if (!text.starts_with(schemeMarker)) {
    schemeMarker = "http://";
    if (text.find(schemeMarker) == std::string::npos) text = schemeMarker + text;
  }
  return cutBetween(text, schemeMarker, "/");
}

bool mentionsHeader(std::string_view headers, std::string_view nameWithColon) {
  return containsIgnoringCase(headers, nameWithColon);
}

std::string withoutLineBreaks(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

std::string requestBody(int methodIndex, const HttpRequestOptions& options) {
  // GET (index 0) never carries a body, even when one is given.
  if (methodIndex == 0) return {};
  // An empty bodyBytes falls through to bodyText instead of sending nothing.
  if (options.bodyBytes && !options.bodyBytes->empty()) return *options.bodyBytes;
  return options.bodyText.value_or("");
}

void setMethodAndBody(CurlHandle& curl, int methodIndex, const std::string& body) {
  // POST only needs the body fields. Every verb after HEAD is sent as a custom request that still
  // carries the body. httpRequest keeps the index within 0 to 7 before this cast.
  switch (static_cast<HttpMethod>(methodIndex)) {
    case HttpMethod::Get:
      curl.set(CURLOPT_HTTPGET, 1L);
      return;
    case HttpMethod::Head:
      curl.set(CURLOPT_NOBODY, 1L);
      return;
    case HttpMethod::Post:
      break;
    default:
      curl.set(CURLOPT_CUSTOMREQUEST, methodVerb(methodIndex).c_str());
      break;
  }
  // The explicit size lets a body with NUL bytes go whole, where strlen would cut it. curl keeps
  // only the pointer, so the caller's string must outlive perform().
  curl.set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl.set(CURLOPT_POSTFIELDS, body.data());
}

void setProxy(CurlHandle& curl, const HttpRequestOptions& options) {
  const std::string proxy = options.proxy.value_or("");
  // An empty proxy means a direct connection, whatever the environment says.
  curl.set(CURLOPT_PROXY, proxy.c_str());
  if (proxy.empty() || proxy.find("://") != std::string::npos) return;
  curl.set(CURLOPT_PROXYTYPE,
           static_cast<long>(options.socksProxy.value_or(false) ? CURLPROXY_SOCKS5_HOSTNAME : CURLPROXY_HTTP));
}

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

// Keeps the header lines of the last response only: each status line starts a new response
// (redirects, "100 Continue").
std::size_t collectHeaderLine(char* data, std::size_t size, std::size_t count, void* headers) {
  auto& collected = *static_cast<std::string*>(headers);
  std::string_view line(data, size * count);
  // A 301 followed by a 200 leaves only the 200's lines: the second status line clears what the
  // first response left.
  if (line.starts_with("HTTP/")) collected.clear();
  collected += line;
  return size * count;
}

}  // namespace

std::string methodVerb(int methodIndex) {
  static const char* const verbs[] = {"GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE", "CONNECT"};
  // Example: 2 gives HEAD; 8 and -1 give GET.
  return (methodIndex < 0 || methodIndex > 7) ? "GET" : verbs[methodIndex];
}

std::string urlHost(std::string_view url) {
  std::string host = hostWithPort(url);
  // The first colon starts the port: "example.com:8080" gives "example.com".
  if (auto colon = host.find(':'); colon != std::string::npos) host.resize(colon);
  return host;
}

int urlPort(std::string_view url) {
  const std::string host = hostWithPort(url);
  const auto colon = host.rfind(':');
  if (colon == std::string::npos) return asciiLower(url.substr(0, 5)) == "https" ? 443 : 80;
  return static_cast<int>(textToInteger(std::string_view(host).substr(colon + 1)));
}

std::string urlPath(std::string_view url) {
  const std::string lower = asciiLower(url);
  std::size_t afterScheme = 0;
  if (lower.starts_with("https://")) {
    afterScheme = 8;
  } else if (auto http = lower.find("http://"); http != std::string::npos) {
    afterScheme = http + 7;
  }
  const std::string host = urlHost(url);
  auto hostAt = lower.find(host, afterScheme);
  if (hostAt == std::string::npos) hostAt = afterScheme;
  const auto slash = url.find('/', hostAt + host.size());
  return slash == std::string_view::npos ? "/" : std::string(url.substr(slash));
}

std::string normalizeHeaderNames(std::string_view headers) {
  std::vector<std::string> lines;
  for (const auto& line : splitToStrings(headers, kLineBreak)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::vector<std::string> words = splitToStrings(std::string_view(line).substr(0, colon), "-");
    for (auto& word : words)
      if (!word.empty()) word[0] = upperAscii(word[0]);
    lines.push_back(joinWith(words, "-") + line.substr(colon));
  }
  return joinWith(lines, kLineBreak);
}

std::string userAgentOf(std::string_view headers) {
  if (!mentionsHeader(headers, "User-Agent:")) return kDefaultUserAgent;
  // The appended line break lets a User-Agent on the last line end like the others.
  std::string agent(trimBlanks(cutBetween(std::string(headers) + std::string(kLineBreak), "User-Agent:", kLineBreak)));
  if (agent.empty()) agent = trimBlanks(headers.substr(headers.find(':') + 1));
  return agent;
}

std::string completeHeaders(std::string headers, std::string_view url, int methodIndex) {
  // Empty headers start with the Accept line itself, so no empty first line is produced.
  if (headers.empty()) headers = "Accept: */*";
  if (!mentionsHeader(headers, "Accept:")) headers += "\r\nAccept: */*";
  // The Referer defaults to the requested address itself.
  if (!mentionsHeader(headers, "Referer:")) headers += "\r\nReferer: " + std::string(url);
  if (!mentionsHeader(headers, "Accept-Language:")) headers += "\r\nAccept-Language: zh-cn";
  if (methodIndex == 1 && !mentionsHeader(headers, "Content-Type:"))
    headers += "\r\nContent-Type: application/x-www-form-urlencoded";
  return headers;
}

std::string collectCookies(std::string_view rawHeaders) {
  std::vector<std::string> pairs;
  for (const auto& line : splitToStrings(rawHeaders, kLineBreak)) {
    // Only lines whose name before the first ": " is exactly "Set-Cookie" count.
    if (textBeforeFirst(line, ": ") != "Set-Cookie") continue;
    // Without attributes the whole value is the pair ("Set-Cookie: a=1" gives "a=1"). With
    // attributes, the text up to the first ";" is the pair ("Set-Cookie: a=1; Path=/" gives
    // "a=1").
    if (line.find(';') == std::string::npos) {
      std::string value = line;
      for (auto pos = value.find("Set-Cookie:"); pos != std::string::npos; pos = value.find("Set-Cookie:"))
        value.erase(pos, 11);
      pairs.emplace_back(trimBlanks(value));
    } else {
      pairs.emplace_back(trimBlanks(cutBetween(line, "Set-Cookie:", ";")));
    }
  }
  return joinWith(pairs, "; ");
}

std::string mergeCookies(std::string_view oldCookies, std::string_view newCookies) {
  auto prepare = [](std::string_view text) {
    std::string trimmed(trimBlanks(text));
    // A trailing ";" gets a space so it splits as a separator: "a=1;" yields the single item
    // "a=1".
    if (trimmed.ends_with(';')) trimmed += ' ';
    return splitNonEmpty(trimmed, "; ");
  };
  auto nameOf = [](const std::string& item) -> std::string {
    const auto equals = item.find('=');
    // An item without "=" is named by its whole trimmed text.
    return std::string(trimBlanks(std::string_view(item).substr(0, equals)));
  };
  const std::vector<std::string> older = prepare(oldCookies);
  std::vector<std::string> merged = prepare(newCookies);
  // Old items whose name the new set already holds are left out: old "a=1; b=2" and new "a=3"
  // merge to "a=3; b=2".
  for (const auto& item : older) {
    bool named = false;
    for (const auto& present : merged) named = named || nameOf(present) == nameOf(item);
    if (!named) merged.push_back(item);
  }
  std::vector<std::string> kept;
  for (const auto& item : merged) {
    // A new "b=deleted" also hides the old "b=2", since that old item was left out by name above,
    // so b vanishes altogether.
    if (item.ends_with("=deleted")) continue;
    bool seen = false;
    // Only identical items are dropped; two different values for one name within the new set both
    // stay.
    for (const auto& earlier : kept) seen = seen || earlier == item;
    if (!seen) kept.push_back(item);
  }
  return joinWith(kept, "; ");
}

std::string httpRequest(std::string_view url) {
  HttpRequestOptions options;
  return httpRequest(url, options);
}

std::string httpRequest(std::string_view url, HttpRequestOptions& options) {
  // Cleared first, so an early return never leaves an earlier call's results in the options.
  options.returnedHeaders.clear();
  options.returnedCookies.clear();
  if (!hasAcceptedScheme(url)) return {};

  std::string headers = options.extraHeaders.value_or("");
  if (options.normalizeHeaderNames.value_or(true)) headers = normalizeHeaderNames(headers);
  int methodIndex = options.method.value_or(0);
  if (methodIndex < 0 || methodIndex > 7) methodIndex = 0;
  const bool https = isHttpsUrl(url);
  const std::string agent = userAgentOf(headers);
  if (options.completeHeaders.value_or(true)) headers = completeHeaders(std::move(headers), url, methodIndex);
  // Cookie text that already contains "Cookie:" is taken as a full header line; otherwise the name
  // is put in front.
  if (options.cookies && !options.cookies->empty())
    headers += (options.cookies->find("Cookie:") != std::string::npos ? "\r\n" : "\r\nCookie: ") + *options.cookies;
  const std::string body = requestBody(methodIndex, options);

  const std::string target =
      std::string(https ? "https://" : "http://") + urlHost(url) + ":" + std::to_string(urlPort(url)) + urlPath(url);
  // Without a proxy the host is resolved here; a reserved name would only cost a lookup.
  if (!options.proxy && isReservedInvalidHost(target)) return {};
  CurlHandle curl(target, options.caFile, options.cancel);
  if (!curl) return {};
  curl.set(CURLOPT_USERAGENT, withoutLineBreaks(agent).c_str());
  setProxy(curl, options);
  curl.set(CURLOPT_FOLLOWLOCATION, options.noRedirect.value_or(false) ? 0L : 1L);
  // Given cookies are sent as a header and nothing else; otherwise the cookies of a redirect
  // chain travel along within this one request.
  if (!options.cookies) curl.set(CURLOPT_COOKIEFILE, "");
  setMethodAndBody(curl, methodIndex, body);

  // Each non-empty line goes to curl exactly as it stands.
  for (const auto& line : splitNonEmpty(headers, kLineBreak)) curl.addHeader(line);
  // curl would add a form Content-Type to every body and wait for "100 Continue"; the
  // request carries exactly the headers built above.
  if (!mentionsHeader(headers, "Content-Type:")) curl.addHeader("Content-Type:");
  curl.addHeader("Expect:");

  std::string responseBody;
  std::string responseHeaders;
  curl.set(CURLOPT_WRITEFUNCTION, &appendBody);
  curl.set(CURLOPT_WRITEDATA, &responseBody);
  curl.set(CURLOPT_HEADERFUNCTION, &collectHeaderLine);
  curl.set(CURLOPT_HEADERDATA, &responseHeaders);
  // Any curl failure, a cancel included, returns an empty body, with the outputs left empty as
  // cleared above.
  if (curl.perform() != CURLE_OK) return {};

  options.returnedHeaders = std::move(responseHeaders);
  options.returnedCookies = collectCookies(options.returnedHeaders);
  // With cookies given, the merged set replaces both options.cookies and returnedCookies, so the
  // same options passed again send the updated cookies.
  if (options.cookies && options.mergeCookies.value_or(true)) {
    options.cookies = mergeCookies(*options.cookies, options.returnedCookies);
    options.returnedCookies = *options.cookies;
  }
  return responseBody;
}

}  // namespace lz
