/*
 * Cleans up recognised text and builds translation addresses from it. removeCjkBlanks and
 * translateUrl first decode UTF-8 into code points, so the CJK tests and the character limit work
 * on whole characters, then encode back with appendUtf8. translateUrl chooses the target language
 * by whether any CJK letter is left after the cut. It percent-encodes the text before putting it
 * into the template.
 */
#include "OcrText.h"

#include <vector>

#include "platform/TextCodec.h"

namespace lz::ocr {
namespace {

// Decodes UTF-8; an invalid byte becomes U+FFFD so that nothing is lost silently.
std::u32string decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  // decodeUtf8 moves i past the bytes it consumed, so the loop has no increment of its own;
  // reserving s.size() is enough because each code point takes at least one byte.
  for (std::size_t i = 0; i < s.size();) out.push_back(decodeUtf8(s, i));
  return out;
}

bool isBlank(char32_t c) {
  // 0x3000 is the ideographic space and 0xA0 the no-break space; line breaks are not blanks, so
  // the line structure survives.
  return c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0;
}

}  // namespace

bool isCjkLetter(char32_t c) {
  return (c >= 0x3400 && c <= 0x4DBF) ||    // extension A
         (c >= 0x4E00 && c <= 0x9FFF) ||    // unified ideographs
         (c >= 0xF900 && c <= 0xFAFF) ||    // compatibility ideographs
         (c >= 0x20000 && c <= 0x3FFFF) ||  // extensions B and later
         (c >= 0x3040 && c <= 0x30FF) ||    // kana
         (c >= 0x3100 && c <= 0x312F) ||    // bopomofo
         (c >= 0xAC00 && c <= 0xD7AF) ||    // hangul syllables
         c == 0x3007;                       // 〇
}

bool isCjkPunctuation(char32_t c) {
  // 0x3007 is left out because isCjkLetter counts it as a letter, so a blank beside it is judged
  // by the letter rule.
  return (c >= 0x3000 && c <= 0x303F && c != 0x3007) ||  // 。、「」《》【】 …
         (c >= 0xFF01 && c <= 0xFF65) ||                 // full-width ！（），：；？ …
         (c >= 0xFE30 && c <= 0xFE4F) ||                 // vertical forms
         c == 0x2014 || c == 0x2026 ||                   // — …
         c == 0x2018 || c == 0x2019 || c == 0x201C || c == 0x201D || c == 0x00B7;
}

std::string removeCjkBlanks(std::string_view utf8) {
  const std::u32string in = decode(utf8);
  std::u32string out;
  out.reserve(in.size());
  // Example: "中 文 abc" loses the blank between 中 and 文, which has CJK letters on both sides, and
  // keeps the one between 文 and a, giving "中文 abc".
  for (std::size_t i = 0; i < in.size();) {
    if (!isBlank(in[i])) {
      // Drops the blanks at the end of a line.
      if (in[i] == '\n' || in[i] == '\r') {
        while (!out.empty() && isBlank(out.back())) out.pop_back();
      }
      out.push_back(in[i++]);
      continue;
    }
    // A maximal run of blanks is judged as a whole by two neighbours: the last character already
    // kept and the first non-blank after the run.
    std::size_t end = i;
    while (end < in.size() && isBlank(in[end])) ++end;
    const bool atLineStart = out.empty() || out.back() == '\n' || out.back() == '\r';
    const bool atLineEnd = end == in.size() || in[end] == '\n' || in[end] == '\r';
    // A run before a line break or the end always goes; a run at the start of a line that is not
    // also at its end keeps drop false, so indentation stays.
    bool drop = atLineEnd;
    if (!atLineStart && !atLineEnd) {
      const char32_t before = out.back();
      const char32_t after = in[end];
      // Example: "。 A" loses its blank because 。 is punctuation, though A is Latin; "中 1" keeps it
      // because 1 is neither letter nor punctuation.
      drop = (isCjkLetter(before) && isCjkLetter(after)) || isCjkPunctuation(before) || isCjkPunctuation(after);
    }
    if (!drop) out.append(in, i, end - i);
    i = end;
  }
  while (!out.empty() && (isBlank(out.back()) || out.back() == '\n' || out.back() == '\r')) out.pop_back();
  std::string result;
  // Three bytes per code point covers the characters below U+10000; longer ones just let the
  // string grow.
  result.reserve(out.size() * 3);
  for (char32_t c : out) appendUtf8(result, c);
  return result;
}

std::string percentEncode(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(utf8.size() * 3);
  for (const char ch : utf8) {
    const auto b = static_cast<unsigned char>(ch);
    // Every other byte is escaped, including each byte of a multi-byte character, e.g. 中 (E4 B8
    // AD) becomes %E4%B8%AD.
    const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                            b == '.' || b == '_' || b == '~';
    if (unreserved) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      // High nibble first, then low: byte 0x2F gives "%2F".
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0x0F]);
    }
  }
  return out;
}

namespace {

bool isWebAddress(std::string_view url) {
  auto startsWithNoCase = [&](std::string_view prefix) {
    if (url.size() <= prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      char c = url[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  if (!startsWithNoCase("https://") && !startsWithNoCase("http://")) return false;
  for (const char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == '"' || c == '<' || c == '>') return false;
  return true;
}

void replaceAll(std::string& s, std::string_view what, std::string_view with) {
  // The search resumes after the inserted text, so a replacement that itself contains `what` is
  // not replaced again.
  for (std::size_t pos = s.find(what); pos != std::string::npos; pos = s.find(what, pos + with.size()))
    s.replace(pos, what.size(), with);
}

}  // namespace

std::string translateUrl(std::string_view urlTemplate, std::string_view text) {
  // A template that fails the http(s) test is replaced whole by kDefaultTranslateUrl.
  std::string url(isWebAddress(urlTemplate) ? urlTemplate : std::string_view(kDefaultTranslateUrl));
  std::u32string chars = decode(text);
  // The cut counts code points, not bytes, so no character is split: 1500 Chinese characters keep
  // the first 1000.
  if (chars.size() > kMaxTranslateChars) chars.resize(kMaxTranslateChars);
  bool chinese = false;
  std::string cut;
  for (char32_t c : chars) {
    chinese = chinese || isCjkLetter(c);
    appendUtf8(cut, c);
  }
  const std::string encoded = percentEncode(cut);
  replaceAll(url, "{to}", chinese ? "en" : "zh-Hans");
  // Without a {text} placeholder the encoded text is appended, so a template ending in "q=" also
  // works.
  if (url.find("{text}") == std::string::npos)
    url += encoded;
  else
    replaceAll(url, "{text}", encoded);
  return url;
}

}  // namespace lz::ocr
