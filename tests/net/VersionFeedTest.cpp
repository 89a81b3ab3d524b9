/*
 * Table tests for the feed helpers: unescaping feed text, choosing the feed address, comparing
 * versions, and cutting a feed page into values stored in settings. The page tests build their
 * input with feedPage and compare the exact sequence of settings writes.
 */
#include <gtest/gtest.h>

#include "MemorySettingsStore.h"
#include "VersionFeedPage.h"
#include "net/FeedAddress.h"
#include "net/VersionFeed.h"

namespace lz {
namespace {

// A backslash counts as a percent sign. %uXXXX gives a code point, %XX a Latin-1 byte turned into
// UTF-8 (E9 becomes é), and a surrogate pair joins into one character while a lone surrogate
// becomes U+FFFD. Malformed escapes stay as written, and text already in UTF-8 passes unchanged.
TEST(UnescapeFeedText, WorksLikeUnescapeWithBackslashesAsPercent) {
  struct Case {
    const char* escaped;
    const char* text;
  };
  const Case cases[] = {
      {"\\u5c9a\\u821f %u6587", "岚舟 文"},
      {"%41%42\\43", "ABC"},
      {"100% sure, %zz, %u12, %4", "100% sure, %zz, %u12, %4"},
      {"href=\\\"x\\\" class", "href=%\"x%\" class"},
      {"caf%E9", "café"},
      {"\\ud83d\\ude00 and lone \\ud83d!", "😀 and lone \xEF\xBF\xBD!"},
      {"已是中文", "已是中文"},
  };
  for (const auto& c : cases) EXPECT_EQ(unescapeFeedText(c.escaped), c.text) << c.escaped;
}

TEST(FeedAddress, ConfigMayNameHttpsOrAFeedOnThisMachineOnly) {
  const std::pair<const char*, bool> cases[] = {
      {"https://downloads.example.org/lanzhou/feed.html", true},
      {"HTTPS://Example.org/feed", true},
      {"http://127.0.0.1:8080/feed.html", true},
      {"http://127.0.0.1/feed.html", true},
      {"http://127.0.0.1", true},
      {"http://127.0.0.1.evil.example/feed", false},
      {"http://127.0.0.10/feed", false},
      {"http://localhost/feed", false},
      {"http://example.org/feed", false},
      {"https:///feed", false},
      {"ftp://example.org/feed", false},
      {"https://example.org/a feed", false},
      {"", false},
  };
  for (const auto& [address, accepted] : cases) EXPECT_EQ(isAcceptedFeedOverride(address), accepted) << address;

  test::MemorySettingsStore settings;
  EXPECT_EQ(feedUrlFor(settings, "https://built.in/feed"), "https://built.in/feed");
  // The gengxin/feed setting is trimmed before it is checked.
  settings.write("gengxin", "feed", " http://127.0.0.1:9/feed ");
  EXPECT_EQ(feedUrlFor(settings, "https://built.in/feed"), "http://127.0.0.1:9/feed");
  // An override that is not accepted falls back to the built-in address rather than failing.
  settings.write("gengxin", "feed", "http://mirror.example.org/feed");
  EXPECT_EQ(feedUrlFor(settings, "https://built.in/feed"), "https://built.in/feed");
  EXPECT_EQ(feedUrlFor(settings, ""), "");
}

TEST(VersionComparison, NumbersPartByPartAndNonVersionsNeverNewer) {
  struct Case {
    const char* candidate;
    const char* running;
    bool newer;
  };
  const Case cases[] = {
      {"1.0.1.8", "1.0.1.7", true},
      {"1.0.1.7", "1.0.1.7", false},
      {"1.1", "1.0.1.7", true},
      {"1.0.1.10", "1.0.2.0", false},
      {"1.0.2.0", "1.0.1.10", true},
      {"1.0.1.7.0", "1.0.1.7", false},
      {"2", "1.9.9.9", true},
      {" 1.0.1.8 ", "1.0.1.7", true},
      {"", "1.0.1.7", false},
      {"abc", "1.0.1.7", false},
      {"1..8", "1.0.1.7", false},
      {"v2.0", "1.0.1.7", false},
      {"1.0.1.8beta", "1.0.1.7", false},
      {"99999999999999999999", "1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isNewerVersion(c.candidate, c.running), c.newer) << c.candidate;
}

TEST(FeedPage, EveryValueCutFromTheEscapedPage) {
  const auto values = parseFeedPage(test::feedPage("1.0.1.8"));
  ASSERT_TRUE(values.has_value());

  test::MemorySettingsStore settings;
  storeFeedValues(*values, settings);
  const std::string p = "https://pan.example.com/s?id=";
  // Link targets are URL-decoded. A target of the form page-version splits in two: "kav9-2.3.0"
  // gives the page kav9 and version 2.3.0. The two Zeldor pages join with "!". A digest such as
  // ABC, unlike the 64-character ones, is stored empty.
  const std::vector<test::MemorySettingsStore::Write> expected = {
      {"banbenxinxi", "num", "1.0.1.8"},
      {"banbenxinxi", "url", p + "prog123"},
      {"chengxu", "Kavrin", p + "kav9"},
      {"chengxu", "Kavrin版本", "2.3.0"},
      {"chengxu", "Zeldor", p + "zel1!" + p + "zel2"},
      {"chengxu", "Zeldor版本", "4.5.6"},
      {"jiaoyan", "program", test::kDigestA},
      {"jiaoyan", "Kavrin1", test::kDigestB},
      {"jiaoyan", "Zeldor1", ""},
      {"jiaoyan", "Zeldor2", test::kDigestC},
  };
  EXPECT_EQ(settings.writes(), expected);
  // The release notes are kept in their escaped form.
  EXPECT_EQ(values->notes, "\\u4fee\\u590d\\u4e86\\u95ee\\u9898");
}

TEST(FeedPage, MissingPiecesGiveEmptyTextsAndNoProgramFieldsGiveNothing) {
  // Parsing fails on an empty page and on a version with no "!" after it.
  EXPECT_FALSE(parseFeedPage("").has_value());
  EXPECT_FALSE(parseFeedPage("箱【1.0.1.8 without a link】号").has_value());

  const auto bare = parseFeedPage("箱【1.0.1.8!no link here】号");
  ASSERT_TRUE(bare.has_value());
  EXPECT_EQ(bare->programPage, "");
  // Missing links still leave the separators in the request strings: "=" and "=!=".
  EXPECT_EQ(bare->kavrinRequest, "=");
  EXPECT_EQ(bare->zeldorRequests, "=!=");
  EXPECT_EQ(bare->kavrinVersion, "");
  for (const auto& [name, digest] : bare->digests) EXPECT_EQ(digest, "") << name;
}

}  // namespace
}  // namespace lz
