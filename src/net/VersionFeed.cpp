/*
 * Parses the version feed page into FeedValues, stores them in the settings, and compares dotted
 * versions. parseFeedPage cuts each segment between its marks with cutBetween, undoes the page's
 * escaping with unescapeFeedText and splits fields at "!", and FeedLink then cuts links out of the
 * redirect anchors. isSha256Hex checks the form of each digest, both when it is parsed and when
 * hasPublishedDigest asks.
 */
#include "net/VersionFeed.h"

#include <algorithm>
#include <charconv>

#include "net/FileDigest.h"
#include "net/SettingsStore.h"
#include "net/TextOperations.h"
#include "platform/TextCodec.h"

namespace lz {
namespace {

// Each of these names is always present in the parsed digests, empty when the feed gives none, so
// storing overwrites every older value.
constexpr const char* kKnownDigestNames[] = {kProgramDigestName, "Kavrin1", "Zeldor1", "Zeldor2"};

// The value of `count` hex digits at text[pos], or -1.
long hexAt(std::string_view text, std::size_t pos, std::size_t count) {
  // Bounds are tested first, so a truncated escape near the end reads as no escape; for example,
  // the digits 0041 give 65.
  if (pos + count > text.size()) return -1;
  long value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const int digit = hexValue(text[pos + i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

void appendUtf16(std::u16string& units, char32_t c) {
  if (c < 0x10000) {
    units += static_cast<char16_t>(c);
    return;
  }
  // Surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving the units 0xD83D and 0xDE00.
  c -= 0x10000;
  units += static_cast<char16_t>(0xD800 + (c >> 10));
  units += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
}

std::vector<std::string> splitAtBang(std::string_view text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  // Every "!" ends a field, so a!b! yields a, b and an empty field, and a text without "!" yields
  // one field.
  for (auto pos = text.find('!'); pos != std::string_view::npos; pos = text.find('!', start)) {
    fields.emplace_back(text.substr(start, pos - start));
    start = pos + 1;
  }
  fields.emplace_back(text.substr(start));
  return fields;
}

std::string segmentLink(std::string_view page, std::string_view left, std::string_view right) {
  return FeedLink(unescapeFeedText(cutBetween(page, left, right, true)));
}

std::vector<std::pair<std::string, std::string>> parseDigests(std::string_view unescaped) {
  std::vector<std::pair<std::string, std::string>> digests;
  for (const auto& known : kKnownDigestNames) digests.emplace_back(known, "");
  for (const auto& item : splitAtBang(unescaped)) {
    const auto equals = item.find('=');
    if (equals == std::string::npos) continue;
    const std::string name(trimBlanks(item.substr(0, equals)));
    const std::string digest(trimBlanks(item.substr(equals + 1)));
    if (name.empty() ||
        name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") != std::string::npos)
      continue;
    auto slot = std::find_if(digests.begin(), digests.end(), [&](const auto& d) { return d.first == name; });
    // A new name is appended after the known ones. A repeated name keeps its first slot but takes
    // the later digest, and a malformed digest empties it.
    if (slot == digests.end()) slot = digests.insert(digests.end(), {name, ""});
    slot->second = isSha256Hex(digest) ? digest : "";
  }
  return digests;
}

std::optional<std::vector<unsigned long long>> parseVersion(std::string_view text) {
  const std::string trimmed(trimBlanks(text));
  std::vector<unsigned long long> parts;
  std::size_t start = 0;
  while (true) {
    const auto dot = trimmed.find('.', start);
    const std::string_view part = std::string_view(trimmed).substr(start, dot == std::string::npos ? dot : dot - start);
    unsigned long long value = 0;
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // Rejects empty parts (1..2), signs, other characters (1.2a, v1) and values too large for
    // unsigned long long.
    if (part.empty() || error != std::errc() || end != part.data() + part.size()) return std::nullopt;
    parts.push_back(value);
    if (dot == std::string::npos) return parts;
    start = dot + 1;
  }
}

}  // namespace

std::string unescapeFeedText(std::string_view text) {
  std::u16string units;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos] == '\\' ? '%' : text[pos];
    if (c == '%') {
      if (pos + 1 < text.size() && text[pos + 1] == 'u') {
        // %u0041 becomes A; when four hex digits do not follow, the two-digit form is tried next.
        if (const long unit = hexAt(text, pos + 2, 4); unit >= 0) {
          units += static_cast<char16_t>(unit);
          pos += 6;
          continue;
        }
      }
      if (const long byte = hexAt(text, pos + 1, 2); byte >= 0) {
        // %41 becomes A; a value above 7F becomes the UTF-16 unit of that value, not a UTF-8 byte.
        units += static_cast<char16_t>(byte);
        pos += 3;
        continue;
      }
      units += u'%';
      ++pos;
      continue;
    }
    appendUtf16(units, decodeUtf8(text, pos));
  }
  return utf16ToUtf8(units);
}

std::string FeedLink(std::string_view unescapedSegment) {
  return cutBetween(unescapedSegment, "com/?target=", "%#引号 class", true);
}

std::optional<FeedValues> parseFeedPage(std::string_view page) {
  const std::vector<std::string> fields = splitAtBang(unescapeFeedText(cutBetween(page, "箱【", "】号", true)));
  // The segment is empty when its marks are missing and then splits into one field, so this also
  // rejects pages without the program segment.
  if (fields.size() < 2) return std::nullopt;

  FeedValues values;
  values.latestVersion = fields[0];
  values.programPage = FeedLink(fields[1]);
  // The notes are cut but not unescaped.
  values.notes = cutBetween(page, "号【", "】号", true);
  // The prefix is the program link up to and including its first =; for example, p?f=1 gives p?f=.
  // The Kavrin and Zeldor requests reuse it. Without any = the prefix is = alone.
  const std::string prefix = textBeforeFirst(values.programPage, "=") + "=";
  const std::string music = segmentLink(page, "音【", "】音");
  // For k-2.1 the request ends in k and the version is 2.1; without a dash both are empty.
  values.kavrinRequest = prefix + textBeforeLast(music, "-");
  values.kavrinVersion = textAfterLast(music, "-");
  const std::string formatFirst = segmentLink(page, "格【", "】格");
  const std::string formatSecond = segmentLink(page, "式【", "】式");
  values.zeldorRequests = prefix + formatFirst + "!" + prefix + textBeforeLast(formatSecond, "-");
  values.zeldorVersion = textAfterLast(formatSecond, "-");
  values.digests = parseDigests(unescapeFeedText(cutBetween(page, "验【", "】验", true)));
  return values;
}

bool hasPublishedDigest(const FeedValues& values, std::string_view name) {
  return std::any_of(values.digests.begin(), values.digests.end(),
                     [&](const auto& digest) { return digest.first == name && isSha256Hex(digest.second); });
}

void storeFeedValues(const FeedValues& values, SettingsStore& settings) {
  settings.write("banbenxinxi", "num", values.latestVersion);
  settings.write("banbenxinxi", "url", values.programPage);
  settings.write("chengxu", "Kavrin", values.kavrinRequest);
  settings.write("chengxu", "Kavrin版本", values.kavrinVersion);
  settings.write("chengxu", "Zeldor", values.zeldorRequests);
  settings.write("chengxu", "Zeldor版本", values.zeldorVersion);
  for (const auto& [name, digest] : values.digests) settings.write(kDigestSection, name, digest);
}

bool isNewerVersion(std::string_view candidate, std::string_view running) {
  const auto newer = parseVersion(candidate);
  const auto current = parseVersion(running);
  if (!newer || !current) return false;
  const std::size_t count = std::max(newer->size(), current->size());
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned long long a = i < newer->size() ? (*newer)[i] : 0;
    const unsigned long long b = i < current->size() ? (*current)[i] : 0;
    // The first differing part decides: 1.10 against 1.9 is newer, and 1.2 against 1.2.0 is equal
    // and so not newer.
    if (a != b) return a > b;
  }
  return false;
}

}  // namespace lz
