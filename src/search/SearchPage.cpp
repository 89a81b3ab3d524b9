#include "search/SearchPage.h"

#include <map>
#include <string_view>

#include "platform/Clipboard.h"
#include "platform/Shell.h"
#include "platform/TextCodec.h"
#include "platform/Ui.h"

namespace lz {

SearchPage::SearchPage(Ui& ui, Shell& shell, FileSearch::Callbacks callbacks, DialogScopeFactory dialogs)
    : m_ui(ui), m_shell(shell), m_dialogs(std::move(dialogs)), m_search(std::move(callbacks)) {}

std::vector<std::string> SearchPage::scopeItems(const std::vector<MountEntry>& mounts) {
  std::vector<std::string> items{kAllDisksScope};
  for (auto& point : localDiskMountPoints(mounts)) items.push_back(std::move(point));
  return items;
}

bool SearchPage::start(const std::string& text, int selected, const std::vector<std::string>& scopes) {
  if (text.empty() || text == kSearchNamePlaceholder) {
    showMessage("请输入要查找的部分文件名！");
    return false;
  }
  std::vector<std::string> mountPoints;
  for (auto& entry : m_readMounts()) mountPoints.push_back(std::move(entry.mountPoint));

  const bool allScopes = selected <= 0 || static_cast<std::size_t>(selected) >= scopes.size();
  std::vector<std::string> roots;
  if (allScopes)
    roots.assign(scopes.begin() + (scopes.empty() ? 0 : 1), scopes.end());
  else
    roots.push_back(scopes[static_cast<std::size_t>(selected)]);
  const std::uint64_t run = m_search.start(roots, text, mountPoints);
  m_oneScopeRun = allScopes ? 0 : run;
  return true;
}

void SearchPage::stop() {
  m_search.stop();
  showMessage("搜索已停止！");
}

void SearchPage::finished(std::uint64_t run) {
  if (run == 0 || run != m_oneScopeRun) return;
  m_oneScopeRun = 0;
  // A walk that ends while the stop message is still open reports after it, as a walk on
  // the event loop would.
  if (m_messagesOpen > 0)
    m_doneMessageDue = true;
  else
    showMessage("搜索完毕！");
}

void SearchPage::showMessage(const char* text) {
  {
    const DialogScope scope = openDialogScope(m_dialogs);
    ++m_messagesOpen;
    m_ui.messageBox(text);
    --m_messagesOpen;
  }
  if (m_messagesOpen == 0 && m_doneMessageDue) {
    m_doneMessageDue = false;
    showMessage("搜索完毕！");
  }
}

void SearchPage::runFile(const std::string& path) {
  // The shell turns the raw bytes into a file address itself (fileUriFromPath).
  m_shell.open(path);
}

void SearchPage::copyPath(const std::string& path) {
  // "text/plain" carries the bytes as they are; text/plain;charset=utf-8 only when they are
  // UTF-8 (a non-UTF-8 name would be turned into U+FFFD by anyone reading it as such).
  if (!m_clipboard) return;
  std::map<std::string, std::string> formats{{"text/plain", path}};
  if (isValidUtf8(path)) formats.emplace("text/plain;charset=utf-8", path);
  m_clipboard->setFormats(formats);
}

void SearchPage::openContainingFolder(const std::string& path) {
  m_shell.open(containingFolderOf(path));
}

std::string containingFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace lz
