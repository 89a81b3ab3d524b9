#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lz {

// The keys of a desktop entry's [Desktop Entry] group that the program uses. Desktop entries
// are the Linux shortcuts: accepted wherever a Windows shell link is.
struct DesktopEntry {
  std::string type;  // "Application", "Link", "Directory"
  std::string name;  // localized where the entry has the asked language
  std::string exec;
  std::string icon;  // an icon theme name or an absolute file
  std::string url;
  std::string path;  // working directory
  bool terminal = false;
};

// nullopt when the text has no [Desktop Entry] group.
std::optional<DesktopEntry> parseDesktopEntry(std::string_view text, std::string_view locale = "zh_CN");
// Reads a file of at most 1 MiB (larger ones are not desktop entries) and parses it.
std::optional<DesktopEntry> readDesktopEntryFile(const std::filesystem::path& file,
                                                 std::string_view locale = "zh_CN");

// The argument vector of an Exec value with every field code (%f, %U, %i, ...) left out and
// %% turned into %. Empty when the value is empty or malformed (an unclosed quote).
std::vector<std::string> desktopExecArgv(std::string_view exec);

bool hasDesktopEntryExtension(std::string_view path);

}  // namespace lz
