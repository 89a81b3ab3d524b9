#pragma once

#include <string>
#include <string_view>

namespace lz::ocr {

// Tesseract's Chinese model separates every character by a blank. Chinese text has none, so
// a run of blanks goes when both of its neighbours are CJK characters, or when either
// neighbour is full-width punctuation; blanks between Latin words, and between a Chinese
// character and a Latin word or a number, stay. Line breaks stay, trailing blanks of a line
// and blank lines at the end go.
std::string removeCjkBlanks(std::string_view utf8);

// Every byte outside A–Z a–z 0–9 "-._~" as %XX (upper-case hex), for a query value.
std::string percentEncode(std::string_view utf8);

// The address that opens a translation page for `text`: `urlTemplate` with "{text}" replaced
// by the percent-encoded text (cut to kMaxTranslateChars characters) and "{to}" by the target
// language ("en" for text with Chinese characters, otherwise "zh-Hans"). A template without
// "{text}" gets the text appended. A template that is not an http(s) address gives
// kDefaultTranslateUrl's address instead.
inline constexpr const char* kDefaultTranslateUrl =
    "https://cn.bing.com/translator?from=auto-detect&to={to}&text={text}";
inline constexpr std::size_t kMaxTranslateChars = 1000;
std::string translateUrl(std::string_view urlTemplate, std::string_view text);

// True for code points of the CJK ideograph, kana and hangul blocks.
bool isCjkLetter(char32_t c);
// True for CJK and full-width punctuation (。，、：；！？「」（）《》 …).
bool isCjkPunctuation(char32_t c);

}  // namespace lz::ocr
