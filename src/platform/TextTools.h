#pragma once

#include <string>
#include <string_view>
#include <vector>

// Small text and path helpers shared by every module (plain C++, UTF-8 or bytes).
namespace lz {

// `text` without spaces, tabs and carriage returns at either end.
std::string_view trimBlanks(std::string_view text);
// ASCII letters lower-cased, every other byte unchanged.
std::string asciiLower(std::string_view text);
bool containsIgnoringCase(std::string_view text, std::string_view part);

// The pieces between the separators, empty ones included ("a,,b" → "a", "", "b"); an empty
// text gives one empty piece. The pieces point into `text`.
std::vector<std::string_view> splitAt(std::string_view text, std::string_view separator);

// The value of a hexadecimal digit (either case), or -1.
int hexValue(char c);

// `folder` and `name` joined by exactly one '/' (none added when `folder` already ends in one).
std::string joinPath(std::string_view folder, std::string_view name);

}  // namespace lz
