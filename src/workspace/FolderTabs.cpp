#include "workspace/FolderTabs.h"

#include "platform/TextTools.h"
#include "platform/Ui.h"
#include "settings/IniFile.h"
#include "shell/DialogGuard.h"
#include "workspace/Workspace.h"

namespace lz {
namespace {

constexpr const char* kChooseFolder = "选择本机文件夹！";
constexpr const char* kEnterName = "输入文件夹名！";
constexpr const char* kNameExists = "文件夹名已存在！";
constexpr const char* kNameNotStorable = "文件夹名不能含有“=”，也不能以“;”或“[”开头！";
constexpr const char* kConfigNotWritten = "无法写入config.ini，文件夹设置未保存！";
constexpr const char* kPickerTitle = "选择目标文件夹";
constexpr const char* kRenamePrompt = "输入更改后的文件夹名称";
constexpr const char* kRenameTitle = "修改文件夹名称";

// config.ini matches key names without regard to ASCII letter case, so two captions that
// differ only so would share one key.
bool sameKeyName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A name that would not read back as the same key of its line.
bool isStorableKey(const std::string& name) {
  return name.find_first_of("=\r\n") == std::string::npos && !name.starts_with(';') && !name.starts_with('[');
}

}  // namespace

FolderTabs::FolderTabs(Workspace& workspace, Ui& ui, AutoHide& autoHide, std::filesystem::path configFile)
    : m_workspace(workspace), m_ui(ui), m_autoHide(autoHide), m_configFile(std::move(configFile)) {}

void FolderTabs::loadFolderTabs() {
  IniFile ini(m_configFile);
  std::vector<std::string> loaded;
  for (const std::string& name : readIniSectionKeys(m_configFile, kFolderTabSection)) {
    // A second key of the same name (edited by hand) can never be read; its tab would
    // only repeat the first one.
    bool repeated = false;
    for (const std::string& earlier : loaded) repeated = repeated || sameKeyName(earlier, name);
    if (repeated) continue;
    loaded.push_back(name);
    m_workspace.insertFolderTab(m_workspace.tabCount() - 1, FolderTab{name, ini.readSetting(kFolderTabSection, name)});
  }
  m_workspace.tabPicturesChanged();
  m_workspace.removeCopyLeftoversLater();
}

std::string FolderTabs::refusalFor(const std::string& name) const {
  for (int i = 0; i < m_workspace.tabCount(); ++i)
    if (sameKeyName(m_workspace.tabCaption(i), name)) return kNameExists;  // "" meets the add-folder tab
  if (!isStorableKey(name)) return kNameNotStorable;
  return {};
}

void FolderTabs::addFolderTab(const std::string& pathText, const std::string& nameText) {
  DialogGuard guard(m_autoHide);
  if (pathText.empty()) {
    m_ui.messageBox(kChooseFolder);
    return;
  }
  if (nameText.empty()) {
    m_ui.messageBox(kEnterName);
    return;
  }
  const std::string name(trimBlanks(nameText));
  if (const std::string refusal = refusalFor(name); !refusal.empty()) {
    m_ui.messageBox(refusal);
    return;
  }
  // Written first: a tab that config.ini does not hold would vanish at the next start.
  if (!IniFile(m_configFile).writeSetting(kFolderTabSection, name, pathText)) {
    m_ui.messageBox(kConfigNotWritten);
    return;
  }
  const int index = m_workspace.tabCount() - 1;
  m_workspace.insertFolderTab(index, FolderTab{name, pathText});
  m_workspace.switchToTab(index);  // a path that is no directory asks whether the tab stays
  m_workspace.tabPicturesChanged();
}

std::string FolderTabs::pickFolderPath() {
  DialogGuard guard(m_autoHide);
  return m_ui.browseForFolder(kPickerTitle);
}

int FolderTabs::currentFolderIndex() const {
  const int current = m_workspace.currentTab();
  const int folder = current - kFirstFolderTab;
  return folder >= 0 && folder < static_cast<int>(m_workspace.folderTabs().size()) ? folder : -1;
}

void FolderTabs::renameFolderTab() {
  const int folder = currentFolderIndex();
  if (folder < 0) return;
  DialogGuard guard(m_autoHide);
  const FolderTab old = m_workspace.folderTabs()[static_cast<std::size_t>(folder)];
  const auto answer = m_ui.inputBox(kRenamePrompt, kRenameTitle, old.name);
  if (!answer) return;
  // config.ini keeps names without surrounding blanks; the caption must match its key.
  const std::string name(trimBlanks(*answer));
  if (const std::string refusal = refusalFor(name); !refusal.empty()) {
    m_ui.messageBox(refusal);
    return;
  }
  IniFile ini(m_configFile);
  if (!ini.writeSetting(kFolderTabSection, name, old.path)) {
    m_ui.messageBox(kConfigNotWritten);
    return;
  }
  // The new key is written; an old key that stays behind comes back as a second tab of the
  // same folder at the next start, which the user can remove, so the rename goes on.
  if (!removeIniKey(m_configFile, kFolderTabSection, old.name)) m_ui.messageBox(kConfigNotWritten);
  m_workspace.renameFolderTab(m_workspace.currentTab(), name);
  m_workspace.tabPicturesChanged();
}

void FolderTabs::removeFolderTab() {
  const int folder = currentFolderIndex();
  if (folder < 0) return;
  const FolderTab removed = m_workspace.folderTabs()[static_cast<std::size_t>(folder)];
  m_workspace.removeFolderTab(m_workspace.currentTab());  // the tools tab becomes current
  if (!forgetFolderTab(removed)) {
    DialogGuard guard(m_autoHide);
    m_ui.messageBox(kConfigNotWritten);
  }
  m_workspace.tabPicturesChanged();
}

void FolderTabs::askAboutMissingFolder() {
  const int folder = currentFolderIndex();
  if (folder < 0) return;
  const std::string question = kFolderMissing + m_workspace.folderTabs()[static_cast<std::size_t>(folder)].path;
  int answer = kAnswerCancel;
  {
    DialogGuard guard(m_autoHide);
    answer = m_ui.messageBox(question, kDefaultMessageTitle, MessageButtons::RemoveTabOrKeep, MessageIcon::Exclamation);
  }
  if (answer == kAnswerOk) removeFolderTab();
}

bool FolderTabs::forgetFolderTab(const FolderTab& tab) {
  return removeIniKey(m_configFile, kFolderTabSection, tab.name);
}

}  // namespace lz
