#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "settings/GlobalKeys.h"

namespace lz::ocr {

// Types nothing in other programs, and the common desktops leave it free.
inline constexpr const char* kDefaultHotkey = kOcrKeyValue;

// The settings of Data/config.ini beside the executable. The panel writes the file with its
// GB18030 INI writer; a user may save it as UTF-8. Each line is read as UTF-8 when it is valid
// UTF-8 and as GB18030 otherwise, so a file holding both still reads.
struct OcrConfig {
  std::string hotkey = kDefaultHotkey;  // [快捷键] 文字识别, as written ("Ctrl+Alt+C")
  bool translate = false;               // [工具栏] 翻译: "True" shows the 翻译 button
  std::string translateUrl;             // [翻译] 网址, empty: the built-in address
};

// Missing file, section or key: the defaults above. 翻译 is true for "True", "true", "1" and
// "yes" (any letter case); anything else is false.
OcrConfig readOcrConfig(const std::filesystem::path& file);
OcrConfig parseOcrConfig(std::string_view bytes);

// A global key: Windows-style modifier bits (1 Shift, 2 Ctrl, 4 Alt) and virtual-key code.
struct Hotkey {
  int modifiers = 0;
  int virtualKey = 0;
  bool operator==(const Hotkey&) const = default;
};

// Parses a key sequence text such as "Ctrl+Alt+C", "super+o" or "F9" (the names of
// lz::parseKeyChord). Anything else gives nothing (virtualKey 0); so does a chord that types or
// edits text in other programs ("Shift+H", "Ctrl+Left"), which would take that key away from
// every program's typing.
[[nodiscard]] Hotkey parseHotkey(std::string_view text);

// The key to grab for the stored text: the parsed key, nothing for "none", or the default when
// the text is no usable key; then `refused` gets a sentence for the user saying why.
[[nodiscard]] Hotkey usableHotkey(std::string_view text, std::string& refused);

}  // namespace lz::ocr
