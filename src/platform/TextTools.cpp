/*
 * Small string helpers for trimming, ASCII case folding, splitting, hex digits and path joining.
 * Results of trimBlanks and splitAt are views into the argument, so the text must outlive them.
 */
#include "platform/TextTools.h"

namespace lz {

std::string_view trimBlanks(std::string_view text) {
  // Newlines are not blanks here, only space, tab and carriage return.
  constexpr std::string_view kBlanks = " \t\r";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string asciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

bool containsIgnoringCase(std::string_view text, std::string_view part) {
  // An empty part is found in any text, so it gives true.
  return asciiLower(text).find(asciiLower(part)) != std::string::npos;
}

std::vector<std::string_view> splitAt(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  if (separator.empty()) return {text};
  // Empty pieces are kept: "a,,b" split at "," gives "a", "", "b"; n separators always give n + 1
  // pieces.
  for (std::size_t start = 0;;) {
    const auto end = text.find(separator, start);
    if (end == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end + separator.size();
  }
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string joinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  // An empty folder gives "/" + name.
  if (!path.ends_with('/')) path += '/';
  path += name;
  return path;
}

}  // namespace lz
