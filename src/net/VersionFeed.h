#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The version feed: a public page whose script data carries, between marks such as
// "箱【" and "】号", the latest program version and the download links of the program and of
// the two sibling tools, plus the SHA-256 of every download.
namespace lz {

class SettingsStore;

// The main program's file name as shipped, written back by the updater's refresh.
inline constexpr const char* kShippedProgramName = "lanzhou-toolbox";

// ECMAScript unescape() of `text` with every backslash read as "%": "%uXXXX" becomes that
// UTF-16 unit, "%XX" that character, any other "%" stays. Returned as UTF-8.
std::string unescapeFeedText(std::string_view text);

// The target of the first redirect link ("com/?target=" ... closing quote and class) of an
// unescaped segment.
std::string FeedLink(std::string_view unescapedSegment);

struct FeedValues {
  std::string latestVersion;   // banbenxinxi num
  std::string programPage;     // banbenxinxi url: the page the updater downloads from
  std::string notes;           // release notes, as the page has them
  std::string kavrinRequest;   // chengxu Kavrin
  std::string kavrinVersion;   // chengxu Kavrin版本
  std::string zeldorRequests;  // chengxu Zeldor: two requests joined by "!"
  std::string zeldorVersion;   // chengxu Zeldor版本
  // name ("program", "Kavrin1", ...) and SHA-256 (64 lower-case hex digits, or empty when the
  // feed gives none or a malformed one)
  std::vector<std::pair<std::string, std::string>> digests;
};

// The values of a fetched feed page; nothing when its program segment holds no "!" (no
// version and link to go by).
std::optional<FeedValues> parseFeedPage(std::string_view page);

// True when the feed publishes a well-formed digest under `name` ("program", "Zeldor2", ...).
bool hasPublishedDigest(const FeedValues& values, std::string_view name);

// Writes the banbenxinxi num and url, the chengxu keys and the jiaoyan digests, in that order.
// Every digest the program knows of is written, empty when the feed has none, so a digest of
// an older release never vouches for a new download.
void storeFeedValues(const FeedValues& values, SettingsStore& settings);

// True when `candidate` is a newer version than `running`: both are dot-separated numbers,
// compared part by part (missing parts count as 0). A text that is not such a version is
// never newer.
bool isNewerVersion(std::string_view candidate, std::string_view running);

}  // namespace lz
