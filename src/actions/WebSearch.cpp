/*
 * Turns the search box's text into search addresses and opens them through the shell port. It also
 * starts the quick-launch buttons' programs through the processes and shell ports. Text that is
 * empty or equal to the hint opens nothing.
 */
#include "actions/WebSearch.h"

#include "platform/Processes.h"
#include "platform/Shell.h"
#include "settings/StartupSettings.h"

namespace lz {
namespace {

bool isSearchable(std::string_view text) {
  return !text.empty() && text != kWebSearchPlaceholder;
}

}  // namespace

std::string encodeSearchText(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  // Each input byte yields at most three output bytes, so one reservation covers the whole result.
  encoded.reserve(utf8.size() * 3);
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0) continue;
    if (byte == ' ') {
      encoded += '+';
      continue;
    }
    encoded += '%';
    encoded += kHex[byte >> 4];
    // Letters and digits are encoded too: "a b" becomes "%61+%62", and a byte 0xE4 becomes "%E4".
    encoded += kHex[byte & 0x0F];
  }
  return encoded;
}

std::string enterSearchAddress(std::string_view text) {
  // Sent raw, a "#" would end the query and a "&" start another field; encoded like the
  // icon's, the server gets exactly what was typed.
  return std::string(kWebSearchEndpointB) + "/s?wd=" + encodeSearchText(text);
}

std::string iconSearchAddress(std::string_view text) {
  return std::string(kWebSearchEndpointA) + "/search?q=" + encodeSearchText(text);
}

void WebSearch::enterPressed(std::string_view text) {
  if (isSearchable(text)) m_shell.open(enterSearchAddress(text));
}

void WebSearch::iconPressed(std::string_view text) {
  if (isSearchable(text)) m_shell.open(iconSearchAddress(text));
}

void QuickLaunch::openTerminal() {
  m_processes.startDetached({"x-terminal-emulator"});
}

void QuickLaunch::openCalculator() {
  // The candidates are tried in this order, and the first one that startDetached reports as
  // started ends the loop. If none starts, nothing happens.
  for (const char* program : {"gnome-calculator", "kcalc", "mate-calc", "galculator", "qalculate-gtk"})
    if (m_processes.startDetached({program})) return;
}

void QuickLaunch::openFileManager() {
  m_shell.open("/");
}

void QuickLaunch::openBrowser() {
  if (m_settings.useDefaultBrowser == "ture")
    m_shell.open(std::string(kHomePage));
  else
    m_shell.open(m_settings.browserPath);
}

}  // namespace lz
