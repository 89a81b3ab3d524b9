/*
 * Tests the HTTP client in two layers. The first layer covers pure text helpers: splitting a URL,
 * normalizing and completing request headers, finding the user agent, collecting Set-Cookie values
 * and merging cookie strings. The second layer sends real requests through httpRequest to a
 * loopback python3 server. One TempDir and one LocalServer serve every HttpRequestTest. The
 * options object passed in also carries results back: returnedHeaders, returnedCookies and, when
 * merging, the updated cookies. Requests to reserved .invalid hosts are expected to fail with no
 * server at all.
 */
#include <gtest/gtest.h>

#include "LocalServer.h"
#include "net/HttpClient.h"

namespace lz {
namespace {

// The cases show that the scheme and host are lowercased while the path and query keep their case.
// A missing path becomes "/". No scheme means port 80, and https means 443. A non-numeric port
// such as "abc" yields 0.
TEST(UrlParts, HostPortAndPathAsRequested) {
  struct Case {
    const char* url;
    const char* host;
    int port;
    const char* path;
  };
  const Case cases[] = {
      {"HTTP://Example.COM/Dir/File.TXT?Q=AbC", "example.com", 80, "/Dir/File.TXT?Q=AbC"},
      {"https://Secure.Example:8443", "secure.example", 8443, "/"},
      {"example.com/pages/feed.html", "example.com", 80, "/pages/feed.html"},
      {"HTTPS://h.example/x", "h.example", 443, "/x"},
      {"http://h.example:abc/x", "h.example", 0, "/x"},
  };
  // Each assertion streams the URL, so a failure names its case.
  for (const auto& c : cases) {
    EXPECT_EQ(urlHost(c.url), c.host) << c.url;
    EXPECT_EQ(urlPort(c.url), c.port) << c.url;
    EXPECT_EQ(urlPath(c.url), c.path) << c.url;
  }
}

TEST(RequestHeaders, NamesNormalizedAndMissingOnesCompletedInOrder) {
  // Each dash-separated word of a name is capitalised and the value is left exactly as given, so
  // "X-A-B:1" gains no space. A line without a colon is dropped.
  EXPECT_EQ(normalizeHeaderNames("user-agent: tool/1\r\ncontent-type: text/plain\r\nno colon\r\nx-a-b:1"),
            "User-Agent: tool/1\r\nContent-Type: text/plain\r\nX-A-B:1");

  const std::string url = "http://h/p";
  struct Case {
    const char* headers;
    int method;
    const char* completed;
  };
  // Completion appends the missing headers after the given ones in a fixed order: Accept, Referer
  // (the request URL), Accept-Language, and for method 1 the form Content-Type. A header already
  // present under any letter case is left in place and not added again.
  const Case cases[] = {
      {"", 0, "Accept: */*\r\nReferer: http://h/p\r\nAccept-Language: zh-cn"},
      {"Referer: r", 0, "Referer: r\r\nAccept: */*\r\nAccept-Language: zh-cn"},
      {"", 1,
       "Accept: */*\r\nReferer: http://h/p\r\nAccept-Language: zh-cn\r\n"
       "Content-Type: application/x-www-form-urlencoded"},
      {"content-type: text/plain\r\naccept: a\r\naccept-language: en", 1,
       "content-type: text/plain\r\naccept: a\r\naccept-language: en\r\nReferer: http://h/p"},
  };
  for (const auto& c : cases) EXPECT_EQ(completeHeaders(c.headers, url, c.method), c.completed) << c.headers;

  // Surrounding spaces are trimmed and the name matches in any case. Without a User-Agent line the
  // default constant is returned.
  EXPECT_EQ(userAgentOf("Accept: x\r\nUser-Agent:  tool/2 "), "tool/2");
  EXPECT_EQ(userAgentOf("user-agent: tool/3"), "tool/3");
  EXPECT_EQ(userAgentOf("Accept: x"), kDefaultUserAgent);
}

TEST(Cookies, CollectedFromSetCookieLinesAndMerged) {
  // Only lines named exactly "Set-Cookie" count; the lowercase line and X-Set-Cookie are skipped.
  // Attributes after the first ';' are dropped, and the pairs are joined with "; ".
  EXPECT_EQ(collectCookies("HTTP/1.1 200 OK\r\nSet-Cookie: a=1; Path=/\r\nSet-Cookie: b=2\r\n"
                           "set-cookie: c=3\r\nX-Set-Cookie: d=4\r\n\r\n"),
            "a=1; b=2");

  struct Case {
    const char* oldCookies;
    const char* newCookies;
    const char* merged;
  };
  // New pairs come first and replace old ones of the same name. A value of "deleted" drops the
  // name entirely. Empty pieces left by a trailing ';' are ignored, duplicates collapse to one,
  // and a bare "flag" is replaced by "flag=1".
  const Case cases[] = {
      {"a=0; c=3", "a=1; b=deleted", "a=1; c=3"}, {"a=0;", "b=2; ", "b=2; a=0"},          {"x=1; x=1", "", "x=1"},
      {"", "n=1; n=1; m=2", "n=1; m=2"},          {"flag; a=0", "flag=1", "flag=1; a=0"},
  };
  for (const auto& c : cases) EXPECT_EQ(mergeCookies(c.oldCookies, c.newCookies), c.merged) << c.oldCookies;
}

class HttpRequestTest : public ::testing::Test {
 protected:
  // Runs once before the suite's first test. The server serves the temporary folder and keeps its
  // TLS files in a .tls folder inside it.
  static void SetUpTestSuite() {
    s_root = new test::TempDir;
    s_server = new test::LocalServer(s_root->path());
  }
  // The server is deleted first, so its process has stopped before its root folder is removed.
  static void TearDownTestSuite() {
    delete s_server;
    delete s_root;
  }
  // If the server reported no ports, every test fails here with a message instead of requesting
  // port 0.
  void SetUp() override { ASSERT_TRUE(s_server->ready()) << "python3 could not start the test server"; }

  static test::TempDir* s_root;
  static test::LocalServer* s_server;
};
test::TempDir* HttpRequestTest::s_root = nullptr;
test::LocalServer* HttpRequestTest::s_server = nullptr;

// The echo page returns the request line, the header lines and the body the server received.
TEST_F(HttpRequestTest, SendsCompletedHeadersCookiesAndAgent) {
  // The lowercase referer checks both normalization and that completion does not add a second
  // Referer.
  HttpRequestOptions options;
  options.extraHeaders = "referer: http://from.example/";
  options.cookies = "k=v";
  const std::string echo = httpRequest(s_server->http("/echo"), options);

  EXPECT_NE(echo.find("GET /echo HTTP/1.1\r\n"), std::string::npos) << echo;
  EXPECT_NE(echo.find("Referer: http://from.example/\r\n"), std::string::npos) << echo;
  // find equals rfind only when Referer occurs at most once, and the line above rules out zero.
  EXPECT_EQ(echo.find("Referer:"), echo.rfind("Referer:")) << "one Referer line only";
  EXPECT_NE(echo.find("Accept: */*\r\n"), std::string::npos);
  EXPECT_NE(echo.find("Accept-Language: zh-cn\r\n"), std::string::npos);
  EXPECT_NE(echo.find("Cookie: k=v\r\n"), std::string::npos);
  EXPECT_NE(echo.find(std::string("User-Agent: ") + kDefaultUserAgent + "\r\n"), std::string::npos);

  // With completion and normalization both off, the header arrives as written and no Referer is
  // added.
  HttpRequestOptions bare;
  bare.extraHeaders = "x-tool: 1";
  bare.completeHeaders = false;
  bare.normalizeHeaderNames = false;
  const std::string plain = httpRequest(s_server->http("/echo"), bare);
  EXPECT_NE(plain.find("x-tool: 1\r\n"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("Referer:"), std::string::npos);
}

TEST_F(HttpRequestTest, BodyAndVerbFollowTheMethodIndex) {
  struct Case {
    int method;
    std::optional<std::string> bodyText;
    std::optional<std::string> bodyBytes;
    const char* verb;
    const char* bodyLength;
    bool formType;
  };
  // Method index 0 is GET and ignores the body; 1 is POST with the form type; 2 is HEAD and
  // returns no body; 5 is DELETE and sends its body; the unknown 42 acts as GET. For 3 (PUT),
  // non-empty bodyBytes win (6 bytes), but an empty bodyBytes falls back to bodyText (4 bytes).
  const Case cases[] = {
      {0, "ignored", std::nullopt, "GET", "0", false},     {1, "a=1&b=2", std::nullopt, "POST", "7", true},
      {2, std::nullopt, std::nullopt, "HEAD", "0", false}, {3, "text", std::string("bytes!"), "PUT", "6", false},
      {3, "text", std::string(), "PUT", "4", false},       {5, "q", std::nullopt, "DELETE", "1", false},
      {42, "x", std::nullopt, "GET", "0", false},
  };
  for (const auto& c : cases) {
    HttpRequestOptions options;
    options.method = c.method;
    options.bodyText = c.bodyText;
    options.bodyBytes = c.bodyBytes;
    const std::string body = httpRequest(s_server->http("/echo"), options);
    // The call fills returnedHeaders with the response headers, where the server reports X-Method
    // and X-Body-Length.
    const std::string& headers = options.returnedHeaders;
    SCOPED_TRACE(c.verb + std::string(" ") + std::to_string(c.method));
    EXPECT_NE(headers.find(std::string("X-Method: ") + c.verb + "\r\n"), std::string::npos) << headers;
    EXPECT_NE(headers.find(std::string("X-Body-Length: ") + c.bodyLength + "\r\n"), std::string::npos) << headers;
    // The returned body is the echo, so the form Content-Type appears in it only if the request
    // carried it.
    EXPECT_EQ(body.find("Content-Type: application/x-www-form-urlencoded") != std::string::npos, c.formType) << body;
    if (c.method == 2) {
      EXPECT_TRUE(body.empty());
    }
  }
}

TEST_F(HttpRequestTest, CookiesOfTheResponseAreCollectedAndMergedIntoGivenOnes) {
  // With no cookies given, returnedCookies holds only the response's cookies and options.cookies
  // stays unset.
  HttpRequestOptions fresh;
  httpRequest(s_server->http("/setcookies"), fresh);
  EXPECT_EQ(fresh.returnedCookies, "a=1; b=2");
  EXPECT_FALSE(fresh.cookies.has_value());

  // The merged result is written back to both cookies and returnedCookies: a=1 replaces a=0, b=2
  // is added, c=3 is kept.
  HttpRequestOptions session;
  session.cookies = "a=0; c=3";
  httpRequest(s_server->http("/setcookies"), session);
  EXPECT_EQ(session.cookies, "a=1; b=2; c=3");
  EXPECT_EQ(session.returnedCookies, "a=1; b=2; c=3");

  // With merging off, the given cookies stay untouched and returnedCookies holds only the
  // response's.
  HttpRequestOptions unmerged;
  unmerged.cookies = "a=0";
  unmerged.mergeCookies = false;
  httpRequest(s_server->http("/setcookies"), unmerged);
  EXPECT_EQ(unmerged.cookies, "a=0");
  EXPECT_EQ(unmerged.returnedCookies, "a=1; b=2");
}

TEST_F(HttpRequestTest, RedirectsAreFollowedUnlessAskedNot) {
  const std::string target = s_server->http("/echo");
  // The server's /redirect page sends the client to its "to" query, and the client follows it by
  // default.
  EXPECT_NE(httpRequest(s_server->http("/redirect?to=" + target)).find("GET /echo"), std::string::npos);

  HttpRequestOptions options;
  options.noRedirect = true;
  // With noRedirect set, the 302 response's own body is returned.
  EXPECT_EQ(httpRequest(s_server->http("/redirect?to=" + target), options), "moved");
  EXPECT_NE(options.returnedHeaders.find("HTTP/1.1 302"), std::string::npos);
}

TEST_F(HttpRequestTest, OnlyHttpAndHttpsAndOnlyTrustedCertificates) {
  if (!s_server->tlsReady()) GTEST_SKIP() << "no openssl tool to make a test CA";
  // The test CA file is passed only when trustTestCa is true; otherwise the server's certificate
  // comes from an unknown CA.
  auto fetch = [](const std::string& url, bool trustTestCa) {
    HttpRequestOptions options;
    if (trustTestCa) options.caFile = s_server->caFile();
    return httpRequest(url, options);
  };
  const std::string httpEcho = s_server->http("/echo");
  const std::string httpsEcho = s_server->https("/echo");
  // This is the same server reached by name, which the expectation below treats as a mismatched
  // host name.
  const std::string localhostEcho = "https://localhost:" + std::to_string(s_server->httpsPort) + "/echo";

  EXPECT_NE(fetch(httpsEcho, true).find("GET /echo"), std::string::npos);
  EXPECT_EQ(fetch(httpsEcho, false), "") << "a certificate of an unknown CA";
  EXPECT_EQ(fetch(localhostEcho, true), "") << "a certificate for another host name";
  // A redirect from https to http yields empty output, while https to https and http to https are
  // followed.
  EXPECT_EQ(fetch(s_server->https("/redirect?to=" + httpEcho), true), "") << "https must not fall back to http";
  EXPECT_NE(fetch(s_server->https("/redirect?to=" + httpsEcho), true).find("GET /echo"), std::string::npos);
  EXPECT_NE(fetch(s_server->http("/redirect?to=" + httpsEcho), true).find("GET /echo"), std::string::npos);
  // A scheme other than http or https returns empty output even though the port is live.
  EXPECT_EQ(fetch("ftp://127.0.0.1:" + std::to_string(s_server->httpPort) + "/echo", true), "");
}

TEST_F(HttpRequestTest, ProxiesCarryTheRequest) {
  // The .invalid host reaches the server only through a proxy. The HTTP proxy receives the
  // absolute URL in its request line, while the SOCKS proxy tunnels the connection, so the server
  // sees the plain path and a Host header.
  const std::string viaProxy = "http://proxied.invalid/echo";
  HttpRequestOptions http;
  http.proxy = "127.0.0.1:" + std::to_string(s_server->httpPort);
  const std::string proxied = httpRequest(viaProxy, http);
  EXPECT_NE(proxied.find("GET http://proxied.invalid/echo HTTP/1.1"), std::string::npos) << proxied;

  HttpRequestOptions socks;
  socks.proxy = "127.0.0.1:" + std::to_string(s_server->socksPort);
  socks.socksProxy = true;
  const std::string echo = httpRequest(viaProxy, socks);
  EXPECT_NE(echo.find("GET /echo HTTP/1.1"), std::string::npos) << echo;
  EXPECT_NE(echo.find("Host: proxied.invalid"), std::string::npos) << echo;
}

TEST_F(HttpRequestTest, NothingReachableGivesEmptyBytes) {
  HttpRequestOptions options;
  // Nothing listens on closedPort, so both the body and returnedHeaders come back empty.
  EXPECT_EQ(httpRequest("http://127.0.0.1:" + std::to_string(test::closedPort()) + "/", options), "");
  EXPECT_EQ(options.returnedHeaders, "");
  // A cancel flag already set before the call gives empty output even though the server is up.
  std::atomic<bool> cancelled{true};
  options.cancel = &cancelled;
  EXPECT_EQ(httpRequest(s_server->http("/echo"), options), "");
}

}  // namespace
}  // namespace lz

namespace lz {
namespace {

// Reserved ".invalid" names never reach the resolver: the request fails at once, offline.
TEST(ReservedHosts, InvalidNamesFailWithoutALookup) {
  // Covers an uppercase name, a trailing dot with a port, and a URL without a scheme.
  for (const char* url : {"https://feed.invalid/x", "http://INVALID/", "https://a.b.invalid.:443/p", "x.invalid"})
    EXPECT_EQ(httpRequest(url), "") << url;
}

}  // namespace
}  // namespace lz
