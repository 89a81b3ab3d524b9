#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileUri.h"  // fileUriFromPath, for the callers of the clipboard lists

namespace lz {

class Clipboard;

// The clipboard formats through which Linux file managers exchange copied and cut files.
inline constexpr const char* kUriListFormat = "text/uri-list";
inline constexpr const char* kGnomeCopiedFilesFormat = "x-special/gnome-copied-files";
inline constexpr const char* kKdeCutSelectionFormat = "application/x-kde-cutselection";
inline constexpr const char* kPlainTextFormat = "text/plain";
// Older Nautilus put its file list into plain text behind this first line.
inline constexpr const char* kNautilusClipboardMarker = "x-special/nautilus-clipboard";

// The local absolute path of a "file:" URI (host empty or "localhost"); nullopt for other
// schemes, other hosts, relative paths and broken escapes.
std::optional<std::string> pathFromFileUri(std::string_view uri);

// Every format written for a file list: the URI list (CRLF lines), GNOME's "copy"/"cut" list
// (LF lines, no final line break) and, for a cut, KDE's marker "1".
std::map<std::string, std::string> clipboardFormatsForFiles(const std::vector<std::string>& paths, bool cut);

struct ClipboardFileList {
  std::vector<std::string> paths;  // local absolute paths, in clipboard order
  bool cut = false;
};

// Places the list; false when there is nothing to place or the clipboard refused it.
[[nodiscard]] bool putFilesOnClipboard(Clipboard& clipboard, const std::vector<std::string>& paths, bool cut);
// The file list on the clipboard, from whichever of the formats above it offers; entries
// that are no local file URI are left out, and anything that is no file list gives none.
ClipboardFileList getFilesFromClipboard(Clipboard& clipboard);

}  // namespace lz
