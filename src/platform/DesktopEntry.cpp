#include "platform/DesktopEntry.h"

#include <fstream>
#include <map>

namespace lz {
namespace {

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Escapes of string values: \s \n \t \r \\ (others are kept as written).
std::string unescapeValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      default: out += '\\', out += value[i];
    }
  }
  return out;
}

// Locale keys tried from the most to the least specific: lang_COUNTRY, lang, none.
std::vector<std::string> localeKeys(std::string_view locale) {
  std::vector<std::string> keys;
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
    const std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      inEntryGroup = line == "[Desktop Entry]";
      sawEntryGroup = sawEntryGroup || inEntryGroup;
      continue;
    }
    const auto equals = line.find('=');
    if (!inEntryGroup || equals == std::string_view::npos) continue;
    const std::string key(trim(line.substr(0, equals)));
    if (!values.contains(key)) values.emplace(key, unescapeValue(trim(line.substr(equals + 1))));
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
        if (i >= exec.size()) return {};  // unclosed quote
        if (exec[i] == '"') break;
        if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
        current += exec[i];
      }
    } else if (ch == '%' && i + 1 < exec.size()) {
      inArgument = true;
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

bool hasDesktopEntryExtension(std::string_view path) { return path.ends_with(".desktop"); }

}  // namespace lz
