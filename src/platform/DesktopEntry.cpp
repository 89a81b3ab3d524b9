/*
 * Reads desktop entry files and finds a program's icon among the entries of the application
 * folders. parseDesktopEntry collects the keys of the [Desktop Entry] group, desktopExecArgv
 * splits the Exec value into arguments without field codes, and execStartsProgram decides whether
 * those arguments start a given program. iconOfProgram chains these over the folders of
 * applicationFolders in order, while isTrustedDesktopEntry and trustDesktopEntry test and set an
 * entry's execute permission.
 */
#include "platform/DesktopEntry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>

#include "platform/TextTools.h"

namespace lz {
namespace {

// Escapes of string values: \s \n \t \r \\ (others are kept as written).
std::string unescapeValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash at the very end is kept as is, and an unknown escape keeps its backslash, so \x
    // stays two characters; a\sb becomes a b.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        out += '\\', out += value[i];
    }
  }
  return out;
}

// Locale keys tried from the most to the least specific: lang_COUNTRY, lang, none.
std::vector<std::string> localeKeys(std::string_view locale) {
  std::vector<std::string> keys;
  // For zh_CN.UTF-8@latin the base is zh_CN and the keys are zh_CN, then zh; C gives only C, and
  // an empty locale gives no key, leaving plain Name.
  std::string_view base = locale.substr(0, locale.find_first_of(".@"));
  if (!base.empty()) keys.emplace_back(base);
  const auto underscore = base.find('_');
  if (underscore != std::string_view::npos) keys.emplace_back(base.substr(0, underscore));
  return keys;
}

}  // namespace

std::optional<DesktopEntry> parseDesktopEntry(std::string_view text, std::string_view locale) {
  std::map<std::string, std::string, std::less<>> values;
  bool inEntryGroup = false;
  bool sawEntryGroup = false;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = trimBlanks(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Any other group header stops the collection, so keys of action groups are ignored.
      inEntryGroup = line == "[Desktop Entry]";
      sawEntryGroup = sawEntryGroup || inEntryGroup;
      continue;
    }
    const auto equals = line.find('=');
    if (!inEntryGroup || equals == std::string_view::npos) continue;
    const std::string key(trimBlanks(line.substr(0, equals)));
    // The first occurrence of a key wins, and later duplicates are dropped.
    if (!values.contains(key)) values.emplace(key, unescapeValue(trimBlanks(line.substr(equals + 1))));
  }
  if (!sawEntryGroup) return std::nullopt;

  auto value = [&](std::string_view key) -> std::string {
    auto it = values.find(key);
    return it == values.end() ? std::string{} : it->second;
  };
  DesktopEntry entry;
  entry.type = value("Type");
  for (const auto& lang : localeKeys(locale))
    if (auto it = values.find("Name[" + lang + "]"); it != values.end() && entry.name.empty()) entry.name = it->second;
  if (entry.name.empty()) entry.name = value("Name");
  entry.exec = value("Exec");
  entry.icon = value("Icon");
  entry.url = value("URL");
  entry.path = value("Path");
  entry.terminal = value("Terminal") == "true";
  return entry;
}

std::optional<DesktopEntry> readDesktopEntryFile(const std::filesystem::path& file, std::string_view locale) {
  constexpr std::uintmax_t kMaxSize = 1 << 20;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) > kMaxSize || ec)
    return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  // One byte more than the limit is read, so a file that grew after the size check is still caught
  // by the gcount test below.
  std::string text(kMaxSize + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxSize) return std::nullopt;
  return parseDesktopEntry(text, locale);
}

std::vector<std::string> desktopExecArgv(std::string_view exec) {
  std::vector<std::string> argv;
  std::string current;
  bool inArgument = false;
  bool hadFieldCodeOnly = false;  // the argument so far consisted of field codes only
  auto finish = [&] {
    // An argument made only of field codes, such as %U in app %U, is dropped entirely, while a
    // quoted empty string still yields an empty argument.
    if (inArgument && !(hadFieldCodeOnly && current.empty())) argv.push_back(current);
    current.clear();
    inArgument = false;
    hadFieldCodeOnly = false;
  };
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char ch = exec[i];
    if (ch == ' ' || ch == '\t' || ch == '\n') {
      finish();
    } else if (ch == '"') {
      inArgument = true;
      hadFieldCodeOnly = false;
      for (++i;; ++i) {
        // An unclosed quote discards the whole command line by returning no arguments.
        if (i >= exec.size()) return {};  // unclosed quote
        if (exec[i] == '"') break;
        if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
        current += exec[i];
      }
    } else if (ch == '%' && i + 1 < exec.size()) {
      inArgument = true;
      // %% is a literal percent. Any other code is removed, so --x=%f leaves --x=. A % as the last
      // character goes to the plain branch and stays.
      if (exec[++i] == '%') {
        current += '%';
        hadFieldCodeOnly = false;
      } else if (current.empty()) {
        hadFieldCodeOnly = true;
      }
    } else {
      inArgument = true;
      hadFieldCodeOnly = false;
      current += ch;
    }
  }
  finish();
  return argv;
}

bool hasDesktopEntryExtension(std::string_view path) {
  return path.ends_with(".desktop");
}

}  // namespace lz

namespace lz {
namespace {

namespace fs = std::filesystem;

// True when `inner` is `outer` or lies below it; both are compared as given.
bool liesWithin(const fs::path& inner, const fs::path& outer) {
  auto in = inner.begin();
  for (auto out = outer.begin(); out != outer.end(); ++out, ++in) {
    // For example, /usr/share/applications/a.desktop lies within /usr/share/applications/, whose
    // trailing slash yields an empty last component.
    if (out->empty()) continue;  // a trailing "/" of the folder
    if (in == inner.end() || *in != *out) return false;
  }
  return true;
}

std::vector<std::string> splitFolders(std::string_view list) {
  std::vector<std::string> folders;
  while (!list.empty()) {
    const auto colon = list.find(':');
    const std::string_view part = list.substr(0, colon);
    // For example, /a::rel:/b gives /a and /b.
    if (!part.empty() && part.front() == '/') folders.emplace_back(part);  // relative entries are invalid
    list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
  }
  return folders;
}

std::string_view environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view{};
}

}  // namespace

std::vector<fs::path> applicationFolders(std::string_view home, std::string_view dataHome, std::string_view dataDirs) {
  std::vector<fs::path> folders;
  auto add = [&](const fs::path& folder) {
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  };
  // A relative XDG_DATA_HOME is ignored and the home folder is used instead; with neither, no user
  // folder is added.
  if (!dataHome.empty() && dataHome.front() == '/')
    add(fs::path(dataHome) / "applications");
  else if (!home.empty())
    add(fs::path(home) / ".local/share/applications");
  std::vector<std::string> dirs = splitFolders(dataDirs);
  if (dirs.empty()) dirs = {"/usr/local/share", "/usr/share"};
  for (const std::string& dir : dirs) add(fs::path(dir) / "applications");
  // Appended last, so the two system folders are always searched; add skips a folder already
  // listed, which keeps its earlier position.
  add("/usr/local/share/applications");
  add("/usr/share/applications");
  return folders;
}

std::vector<fs::path> applicationFolders() {
  return applicationFolders(environment("HOME"), environment("XDG_DATA_HOME"), environment("XDG_DATA_DIRS"));
}

bool isTrustedDesktopEntry(const fs::path& file, const std::vector<fs::path>& trustedFolders) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return false;
  // An entry the current user may execute is accepted at once, without the folder test.
  if (access(file.c_str(), X_OK) == 0) return true;
  const fs::path real = fs::canonical(file, ec);
  if (ec) return false;
  for (const fs::path& folder : trustedFolders) {
    // Folders are resolved too, so symbolic links on either side compare equal; a folder that
    // cannot be resolved is skipped.
    const fs::path realFolder = fs::canonical(folder, ec);
    if (!ec && liesWithin(real, realFolder)) return true;
  }
  return false;
}

bool trustDesktopEntry(const fs::path& file) {
  struct stat info {};
  if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // Execute bits are added only where read is set, and all other bits are kept: 0644 becomes 0755
  // and 0600 becomes 0700.
  mode_t mode = info.st_mode & 07777;
  mode |= S_IXUSR;
  if (mode & S_IRGRP) mode |= S_IXGRP;
  if (mode & S_IROTH) mode |= S_IXOTH;
  return chmod(file.c_str(), mode) == 0 && access(file.c_str(), X_OK) == 0;
}

bool execStartsProgram(const std::vector<std::string>& argv, const fs::path& program) {
  std::size_t at = 0;
  if (at < argv.size() && (argv[at] == "env" || argv[at] == "/usr/bin/env")) {
    ++at;
    while (at < argv.size() && argv[at].find('=') != std::string::npos && argv[at].front() != '/') ++at;
  }
  if (at >= argv.size() || argv[at].empty()) return false;
  const fs::path command(argv[at]);
  std::error_code ec;
  const fs::path realProgram = fs::weakly_canonical(program, ec);
  if (command.is_absolute()) {
    // A literal match comes first; otherwise both sides are resolved through symbolic links, and a
    // failed resolution is no match.
    if (command == program) return true;
    const fs::path realCommand = fs::weakly_canonical(command, ec);
    return !ec && !realProgram.empty() && realCommand == realProgram;
  }
  if (argv[at].find('/') != std::string::npos) return false;  // relative paths name nothing certain
  // A bare name is compared with the file name of the program and of its resolved path, so run
  // matches /opt/x/run.
  return command == program.filename() || (!realProgram.empty() && command == realProgram.filename());
}

std::string iconOfProgram(const fs::path& program, const std::vector<fs::path>& folders) {
  auto iconIn = [&](const fs::path& file) -> std::string {
    if (!hasDesktopEntryExtension(file.native())) return {};
    const auto entry = readDesktopEntryFile(file);
    // An entry without an icon, or with a Type other than Application, gives no icon; an absent
    // Type is accepted.
    if (!entry || entry->icon.empty() || (!entry->type.empty() && entry->type != "Application")) return {};
    return execStartsProgram(desktopExecArgv(entry->exec), program) ? entry->icon : std::string{};
  };
  // Directory order is arbitrary; sorted names give a stable choice when several entries match.
  auto sortedEntries = [](const fs::path& folder, std::vector<fs::path>& files, std::vector<fs::path>* subfolders) {
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder, ec)) {
      std::error_code typeError;
      // Anything not seen as a folder, including an item whose type cannot be read, is listed as a
      // file and left to the extension test.
      if (item.is_directory(typeError)) {
        if (subfolders) subfolders->push_back(item.path());
      } else {
        files.push_back(item.path());
      }
    }
    std::sort(files.begin(), files.end());
    if (subfolders) std::sort(subfolders->begin(), subfolders->end());
  };
  for (const fs::path& folder : folders) {
    std::vector<fs::path> files;
    std::vector<fs::path> subfolders;
    // A folder's top-level files come before those of its subfolders, which are searched one level
    // deep in sorted order; the first matching entry in folder order gives the icon.
    sortedEntries(folder, files, &subfolders);
    for (const fs::path& sub : subfolders) {
      std::vector<fs::path> inner;
      sortedEntries(sub, inner, nullptr);
      files.insert(files.end(), inner.begin(), inner.end());
    }
    for (const fs::path& file : files)
      if (std::string icon = iconIn(file); !icon.empty()) return icon;
  }
  return {};
}

}  // namespace lz
