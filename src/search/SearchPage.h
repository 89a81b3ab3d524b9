#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/DialogScope.h"
#include "search/FileSearch.h"
#include "search/MountTable.h"

namespace lz {

class Clipboard;
class Ui;
class Shell;

inline constexpr const char* kAllDisksScope = "所有硬盘分区";
inline constexpr const char* kSearchNamePlaceholder = "请输入要搜索的部分文件名";

// The file-search page's handlers. The view forwards its events here and shows the results
// of the current run only; the workers' callbacks arrive on their own threads, so the view
// posts them to the event loop before calling accepts()/finished().
class SearchPage {
 public:
  SearchPage(Ui& ui, Shell& shell, FileSearch::Callbacks callbacks, DialogScopeFactory dialogs = {});

  // "所有硬盘分区" followed by each local disk's mount point.
  static std::vector<std::string> scopeItems(const std::vector<MountEntry>& mounts);

  // `scopes` as listed in the scope box, `selected` its current index (0 or none: all of
  // them). False, after telling the user, when there is nothing to search for; true when a
  // run started and the view should clear the result list.
  bool start(const std::string& text, int selected, const std::vector<std::string>& scopes);
  void stop();

  bool accepts(std::uint64_t run) const { return run == m_search.currentRun(); }
  // A one-scope run that ends tells the user, also after a stop; an all-disks run does not.
  void finished(std::uint64_t run);

  // Result-menu commands on a listed path, which is handed on as the bytes it was found as
  // (a name that is not valid text stays the same file).
  void runFile(const std::string& path);
  void openContainingFolder(const std::string& path);
  // The path as text on the clipboard: its bytes, whatever their encoding.
  void copyPath(const std::string& path);
  void setClipboard(Clipboard* clipboard) { m_clipboard = clipboard; }

  // Where mount points are read from (tests give a fixed table).
  void setMountReader(std::function<std::vector<MountEntry>()> reader) { m_readMounts = std::move(reader); }

 private:
  void showMessage(const char* text);

  Ui& m_ui;
  Shell& m_shell;
  Clipboard* m_clipboard = nullptr;
  DialogScopeFactory m_dialogs;
  std::function<std::vector<MountEntry>()> m_readMounts = readMountTable;
  std::uint64_t m_oneScopeRun = 0;
  int m_messagesOpen = 0;
  bool m_doneMessageDue = false;
  FileSearch m_search;  // last: its workers end before the rest of the page goes
};

// The folder part of a path, up to and including its last "/".
std::string containingFolderOf(const std::string& path);

}  // namespace lz
