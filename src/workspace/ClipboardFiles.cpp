/*
 * Converts between local file paths and the clipboard formats Linux file managers use for copied
 * and cut files. Writing turns each path into a file URI and fills the URI list, GNOME's operation
 * list and, for a cut, KDE's marker in one map. Reading tries GNOME's list first, then the URI
 * list with KDE's cut marker, then plain text behind the older Nautilus marker, and keeps only
 * entries that pathFromFileUri accepts.
 */
#include "workspace/ClipboardFiles.h"

#include <cctype>

#include "platform/Clipboard.h"
#include "platform/FileUri.h"
#include "platform/TextTools.h"

namespace lz {
namespace {

// Each %XY escape becomes one byte. A "%" without two hex digits after it, such as a trailing "%2"
// or "%2G", makes the whole text invalid. Example: "a%20b" gives 2*16+0 = 32, a space, so "a b".
std::optional<std::string> percentDecode(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexValue(text[i + 1]);
    const int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return decoded;
}

// Only `text` is lowered, so `prefix` must be lower case: "FILE:" matches the prefix "file:", but
// a prefix "File:" would never match.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// Lines split at LF, each without a trailing CR.
std::vector<std::string_view> splitLines(std::string_view text) {
  // A final LF adds no empty last line, since the loop stops once the text is used up:
  // "a\r\n\nb\n" gives "a", "", "b".
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The URIs of a text/uri-list: lines starting with "#" are comments.
std::vector<std::string> pathsFromUriLines(const std::vector<std::string_view>& lines) {
  std::vector<std::string> paths;
  for (std::string_view line : lines) {
    if (line.empty() || line.front() == '#') continue;
    if (auto path = pathFromFileUri(line)) paths.push_back(std::move(*path));
  }
  return paths;
}

// "copy" or "cut", then one URI per line: GNOME's format and the older Nautilus text.
std::optional<ClipboardFileList> fromOperationList(std::vector<std::string_view> lines) {
  // A list headed "copy" or "cut" is returned even when none of its URIs is local, so
  // getFilesFromClipboard then stops with an empty path list.
  if (lines.empty() || (lines.front() != "copy" && lines.front() != "cut")) return std::nullopt;
  ClipboardFileList list;
  list.cut = lines.front() == "cut";
  lines.erase(lines.begin());
  list.paths = pathsFromUriLines(lines);
  return list;
}

}  // namespace

std::optional<std::string> pathFromFileUri(std::string_view uri) {
  if (!startsWithIgnoringCase(uri, "file:")) return std::nullopt;
  std::string_view rest = uri.substr(5);
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    // The size check keeps "localhostx" from passing as a case-insensitive prefix match.
    if (!host.empty() && !(host.size() == 9 && startsWithIgnoringCase(host, "localhost"))) return std::nullopt;
    rest.remove_prefix(slash);
  }
  if (!rest.starts_with('/')) return std::nullopt;  // "file:name" is relative
  // Query and fragment are cut before decoding, so an escaped "%23" still ends up as "#" inside
  // the name.
  if (const std::size_t cut = rest.find_first_of("?#"); cut != std::string_view::npos) rest = rest.substr(0, cut);
  auto path = percentDecode(rest);
  // A "%00" escape would decode to a NUL byte, which no path can hold.
  if (!path || path->find('\0') != std::string::npos) return std::nullopt;
  return path;
}

std::map<std::string, std::string> clipboardFormatsForFiles(const std::vector<std::string>& paths, bool cut) {
  std::string uriList;
  std::string gnome = cut ? "cut" : "copy";
  for (const std::string& path : paths) {
    const std::string uri = fileUriFromPath(path);
    uriList += uri + "\r\n";
    gnome += "\n" + uri;
  }
  std::map<std::string, std::string> formats{{kUriListFormat, uriList}, {kGnomeCopiedFilesFormat, gnome}};
  if (cut) formats.emplace(kKdeCutSelectionFormat, "1");
  return formats;
}

bool putFilesOnClipboard(Clipboard& clipboard, const std::vector<std::string>& paths, bool cut) {
  if (paths.empty()) return false;
  return clipboard.setFormats(clipboardFormatsForFiles(paths, cut));
}

ClipboardFileList getFilesFromClipboard(Clipboard& clipboard) {
  if (auto gnome = clipboard.format(kGnomeCopiedFilesFormat))
    if (auto list = fromOperationList(splitLines(*gnome))) return *list;
  // A URI list with no local file falls through to the plain-text check.
  if (auto uriList = clipboard.format(kUriListFormat)) {
    ClipboardFileList list;
    list.paths = pathsFromUriLines(splitLines(*uriList));
    list.cut = clipboard.format(kKdeCutSelectionFormat).value_or("") == "1";
    if (!list.paths.empty()) return list;
  }
  if (auto text = clipboard.format(kPlainTextFormat)) {
    auto lines = splitLines(*text);
    if (!lines.empty() && lines.front() == kNautilusClipboardMarker) {
      lines.erase(lines.begin());
      if (auto list = fromOperationList(lines)) return *list;
    }
  }
  return {};
}

}  // namespace lz
