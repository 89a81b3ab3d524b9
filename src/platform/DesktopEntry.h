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
std::optional<DesktopEntry> readDesktopEntryFile(const std::filesystem::path& file, std::string_view locale = "zh_CN");

// The argument vector of an Exec value with every field code (%f, %U, %i, ...) left out and
// %% turned into %. Empty when the value is empty or malformed (an unclosed quote).
std::vector<std::string> desktopExecArgv(std::string_view exec);

bool hasDesktopEntryExtension(std::string_view path);

// The folders whose entries the desktop trusts without an execute bit: "applications" under
// the data home (default ~/.local/share) and under every data folder (default /usr/local/share
// and /usr/share), with /usr/local/share/applications and /usr/share/applications always in.
// The data home comes first, as it overrides the others.
std::vector<std::filesystem::path> applicationFolders(std::string_view home, std::string_view dataHome,
                                                      std::string_view dataDirs);
// The same from HOME, XDG_DATA_HOME and XDG_DATA_DIRS.
std::vector<std::filesystem::path> applicationFolders();

// A desktop entry may run when it carries the user's execute bit or lies (links resolved)
// inside one of `trustedFolders`; anything else asks the user first, as desktops do.
bool isTrustedDesktopEntry(const std::filesystem::path& file, const std::vector<std::filesystem::path>& trustedFolders);
// Marks the entry as trusted the way desktops do: adds the execute bit for the owner and for
// whoever may read it. False when the bit could not be set.
[[nodiscard]] bool trustDesktopEntry(const std::filesystem::path& file);

// Whether an Exec argument vector starts `program`: its command (after "env" and its
// VAR=value settings) names the program by path, or by the base name of the program or of
// the file the program's links resolve to.
bool execStartsProgram(const std::vector<std::string>& execArgv, const std::filesystem::path& program);
// The Icon of the first application entry in `folders` (and one level of subfolders) whose
// Exec starts `program` and that names an icon; empty when there is none.
std::string iconOfProgram(const std::filesystem::path& program, const std::vector<std::filesystem::path>& folders);

}  // namespace lz
