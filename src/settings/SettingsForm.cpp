/*
 * Keeps the settings window's logic apart from its widgets. open() turns the live LoadedSettings
 * and the ini file into control values, and the select calls preview style and transparency on the
 * running program through hooks. save() checks the ring file and writes every key to the ini file;
 * only then does it update LoadedSettings and call the hooks. close() undoes any preview that was
 * not saved, using m_savedStyle and m_savedTransparency as set by open() and save(). Free
 * functions judge a ring file by its first bytes and decide tab visibility.
 */
#include "settings/SettingsForm.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <string_view>
#include <utility>

#include "platform/Ui.h"
#include "settings/IniFile.h"
#include "settings/StartupSettings.h"

namespace lz {
namespace fs = std::filesystem;
namespace {

// Both combo boxes hold six items, so item numbers are clamped to 0–5.
constexpr int kItemCount = 6;

int clampItem(int item) {
  return std::clamp(item, 0, kItemCount - 1);
}

const char* iniBool(bool on) {
  return on ? kIniTrue : kIniFalse;
}

// Any value other than empty or kIniTrue hides the tab, so a missing key leaves it shown.
bool shownByValue(const std::string& value) {
  return value.empty() || value == kIniTrue;
}

enum class SoundKind { Unknown, Playable, Midi };

// Judged from up to twelve leading bytes. A shorter head just fails the longer tests, and
// "RIFF…WAVE" needs all twelve. ID3 is the tag placed in front of MP3 audio.
SoundKind soundKindOf(std::string_view head) {
  auto startsWith = [&](std::string_view magic) { return head.substr(0, magic.size()) == magic; };
  if (head.size() >= 12 && startsWith("RIFF") && head.substr(8, 4) == "WAVE") return SoundKind::Playable;
  if (startsWith("OggS") || startsWith("fLaC") || startsWith("ID3")) return SoundKind::Playable;
  // An MPEG audio frame without a tag starts with eleven set bits.
  if (head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0xFF &&
      (static_cast<unsigned char>(head[1]) & 0xE0) == 0xE0)
    return SoundKind::Playable;
  if (startsWith("MThd")) return SoundKind::Midi;
  return SoundKind::Unknown;
}

}  // namespace

fs::path builtInRingFile(const fs::path& runDir) {
  return runDir / "file" / "clock.wav";
}

std::optional<std::string> ringFileProblem(const std::string& file) {
  if (file.empty()) return std::string("请选择铃声文件，或勾选“默认铃声”。");
  std::error_code ec;
  // A missing path, a folder or an error reading its status all count as not existing; passing the
  // error code keeps the call from throwing.
  if (!fs::is_regular_file(fs::path(file), ec)) return "铃声文件不存在：" + file;
  std::ifstream in(file, std::ios::binary);
  std::array<char, 12> head{};
  if (!in) return "无法读取铃声文件：" + file;
  in.read(head.data(), head.size());
  // gcount gives how many bytes arrived, so a file shorter than twelve bytes is judged on what it
  // has.
  switch (soundKindOf(std::string_view(head.data(), static_cast<std::size_t>(in.gcount())))) {
    case SoundKind::Playable:
      return std::nullopt;
    case SoundKind::Midi:
      return "无法播放MIDI铃声：" + file + "\n请选择 wav、ogg、mp3 或 flac 声音文件。";
    case SoundKind::Unknown:
      break;
  }
  return "无法播放此铃声文件：" + file + "\n请选择 wav、ogg、mp3 或 flac 声音文件。";
}

TabVisibility readTabVisibility(const IniFile& ini) {
  return {shownByValue(ini.readSetting("beiwanglu", "beiwanglu")), shownByValue(ini.readSetting("sousuo", "sousuo"))};
}

// True when any other entry is visible. For example, {false, true} with index 1 gives false, while
// an index outside the list lets any visible entry count.
bool mayHideTab(const std::vector<bool>& visibleTabs, int index) {
  for (std::size_t i = 0; i < visibleTabs.size(); ++i)
    if (static_cast<int>(i) != index && visibleTabs[i]) return true;
  return false;
}

SettingsForm::SettingsForm(LoadedSettings& current, IniFile& ini, Ui& ui, fs::path runDir, SettingsFormHooks hooks)
    : m_current(current), m_ini(ini), m_ui(ui), m_runDir(std::move(runDir)), m_hooks(std::move(hooks)) {}

SettingsFormValues SettingsForm::open() {
  SettingsFormValues v;
  // The default-ring box is ticked only when the stored path equals the built-in file's path
  // string exactly.
  v.defaultRing = m_current.ringFile == builtInRingFile(m_runDir).string();
  v.defaultBrowser = m_current.useDefaultBrowser == kIniTrue;
  // The stored browser is shown, so saving without touching the box keeps it.
  v.browserPath = m_current.browserPath;
  const TabVisibility tabs = readTabVisibility(m_ini);
  v.memoTab = tabs.memoTab;
  v.searchTab = tabs.searchTab;
  v.playMusic = m_current.playMusic;
  v.autorun = m_current.autorunEnabled;
  m_savedStyle = m_current.styleIndex;
  // Style indexes go in steps of two, so style 6 shows as item 3, and an odd style such as 5
  // rounds down to item 2.
  v.styleItem = clampItem(m_current.styleIndex / 2);
  m_savedTransparency = m_current.transparencyLevel;
  v.transparencyItem = clampItem(m_current.transparencyLevel);
  v.ringFile = m_current.ringFile;
  return v;
}

void SettingsForm::selectStyle(int item) {
  // Item 3 makes style 6; the change is live but reaches the file only through save().
  m_current.styleIndex = 2 * clampItem(item);
  if (m_hooks.applyColourStyle) m_hooks.applyColourStyle(m_current.styleIndex);
}

void SettingsForm::selectTransparency(int item) {
  m_current.transparencyLevel = clampItem(item);
  if (m_hooks.setMainWindowTransparency) m_hooks.setMainWindowTransparency(m_current.transparencyLevel);
}

bool SettingsForm::save(const SettingsFormValues& v) {
  // With the box ticked the built-in sound rings, now and after the next start.
  const std::string ringFile = v.defaultRing ? builtInRingFile(m_runDir).string() : v.ringFile;
  if (!v.defaultRing) {
    if (std::optional<std::string> problem = ringFileProblem(ringFile)) {
      m_ui.messageBox(*problem);
      return false;
    }
  }

  // Everything is written first, in the window's order; nothing takes effect unless all of
  // it reached the file, so a failed save leaves the run as it was.
  std::vector<std::array<std::string, 3>> writes;
  // With the default browser ticked, the stored browser path is not rewritten, so unticking later
  // brings it back.
  writes.push_back({"inte", "ine", iniBool(v.defaultBrowser)});
  if (!v.defaultBrowser) writes.push_back({"inte", "inein", v.browserPath});
  writes.push_back({"sans", "sans", iniBool(v.defaultRing)});
  writes.push_back({"sound", "sound", iniBool(v.playMusic)});
  writes.push_back({"autorun", "autorun", iniBool(v.autorun)});
  writes.push_back({"beiwanglu", "beiwanglu", iniBool(v.memoTab)});
  writes.push_back({"sousuo", "sousuo", iniBool(v.searchTab)});
  // Style and transparency come from the live preview in m_current, not from the values' item
  // fields.
  writes.push_back({"style", "style", std::to_string(m_current.styleIndex)});
  writes.push_back({"toum", "toum", std::to_string(m_current.transparencyLevel)});
  writes.push_back({"clock", "clock", ringFile});
  for (const auto& [section, key, value] : writes) {
    if (!m_ini.writeSetting(section, key, value)) {
      m_ui.messageBox(kSaveFailedMessage);
      return false;
    }
  }

  // m_current changes only after every write succeeded.
  m_current.useDefaultBrowser = iniBool(v.defaultBrowser);
  if (!v.defaultBrowser) m_current.browserPath = v.browserPath;
  m_current.playMusic = v.playMusic;
  m_current.autorunEnabled = v.autorun;
  // An autostart failure is reported but does not fail the save, since the settings are already in
  // the file.
  if (m_hooks.setAutostart && !m_hooks.setAutostart(v.autorun))
    m_ui.messageBox(v.autorun ? "无法写入自启动项，本程序不会随系统启动。"
                              : "无法删除自启动项，本程序仍会随系统启动。");
  if (m_hooks.setTabVisible) {
    m_hooks.setTabVisible(kMemoTab, v.memoTab);
    m_hooks.setTabVisible(kSearchTab, v.searchTab);
  }
  // The live style and transparency become what a later close() keeps.
  m_savedStyle = m_current.styleIndex;
  m_savedTransparency = m_current.transparencyLevel;
  m_current.ringFile = ringFile;
  return true;
}

void SettingsForm::close() {
  // Only a value that differs from the last opened or saved one is restored, so closing right
  // after a save repaints nothing.
  if (m_current.styleIndex != m_savedStyle) {
    m_current.styleIndex = m_savedStyle;
    if (m_hooks.applyColourStyle) m_hooks.applyColourStyle(m_current.styleIndex);
  }
  if (m_current.transparencyLevel != m_savedTransparency) {
    m_current.transparencyLevel = m_savedTransparency;
    if (m_hooks.setMainWindowTransparency) m_hooks.setMainWindowTransparency(m_current.transparencyLevel);
  }
}

}  // namespace lz
