/*
 * Runs the tab strip and the shared item list behind it. The tabs are, in order, the tools tab,
 * the memo tab, the search tab, one tab per folder, and a final add-folder tab. fillItemList
 * rebuilds m_list for the current tab, from the tools RecordTable (where a row's itemValue is its
 * record number minus one) or from a folder. A large folder is read by a worker thread that posts
 * batches through m_post; a generation counter makes the event loop drop batches from an older
 * fill. The view learns of changes through onTabsChanged, onListChanged and onListEdited, and the
 * methods below also launch, sort, drag, add, rename and delete items.
 */
#include "workspace/Workspace.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <unordered_map>

#include "platform/DesktopEntry.h"
#include "platform/Platform.h"
#include "platform/RecordTable.h"
#include "platform/Shell.h"
#include "platform/TextCodec.h"
#include "platform/TextTools.h"
#include "platform/Ui.h"
#include "shell/AutoHide.h"
#include "workspace/FileCopy.h"
#include "workspace/FileKind.h"
#include "workspace/FilePictures.h"
#include "workspace/FileServices.h"
#include "workspace/ListSort.h"
#include "workspace/ShellLink.h"
#include "workspace/ToolsTable.h"

namespace lz {
namespace {

// Fixed captions and tooltips for the non-folder tabs. A folder tab's caption is its own name, and
// its tooltip is that name followed by kFolderTooltipSuffix.
constexpr const char* kToolsCaption = "工具栏";
constexpr const char* kToolsTooltip = "常用的工具选择夹，可以拖拽添加应用，双击打开应用。";
constexpr const char* kMemoCaption = "备忘录";
constexpr const char* kMemoTooltip = "添加加密过的备忘录并且有闹钟提醒";
constexpr const char* kSearchCaption = "搜索";
constexpr const char* kSearchTooltip = "可以搜索本地硬盘内的文件";
constexpr const char* kFolderTooltipSuffix = "的文件夹，可以拖拽、复制、粘贴、删除文档，双击打开文档。";
constexpr const char* kAddFolderTooltip = "添加新的文档夹，";

// Prompts and questions for the rename, delete, folder-picker and launch dialogs.
constexpr const char* kRenamePrompt = "请输入新项目名：";
constexpr const char* kEmptyName = "项目名不能为空！";
constexpr const char* kDeleteQuestion = "这是应用删除，只是删除表中的快捷方式，原应用保持不变！确定要删除？";
constexpr const char* kDeleteAllQuestion = "确定要全部删除？";
constexpr const char* kFolderPickerTitle = "请选择你要添加的目录：";
constexpr const char* kRunProgramQuestion = "是否运行此程序？";
constexpr const char* kUntrustedLauncherQuestion = "此启动器不受信任，是否信任并运行它？";
constexpr const char* kLauncherNotTrusted = "无法为此启动器设置执行权限，它没有运行。";

// A folder's first screen is read before the fill returns; the worker sends the rest in
// batches that double in size, so the view, which lays out all its rows after each
// insertion, does about twice the work of one layout however large the folder is.
constexpr std::size_t kFirstScreenRows = 256;
// Batches grow 2048, 4096, 8192, 16384, 32768, 65536 and then stay at 65536.
constexpr std::size_t kFirstBatchRows = 2048;
constexpr std::size_t kLargestBatchRows = 1 << 16;

// Shell links are small; anything larger is not one and is not read into memory.
constexpr std::uintmax_t kMaxLinkFileSize = 1 << 20;

// Returns empty when the size cannot be read or exceeds kMaxLinkFileSize. A short or failed read
// keeps only the bytes gcount reports, so a file that cannot be opened also gives an empty vector,
// which readLinkTarget turns into an empty path.
std::vector<std::uint8_t> readSmallFile(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxLinkFileSize) return {};
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

bool looksLikePng(const std::vector<std::uint8_t>& bytes) {
  static const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // Requires more than the 8 signature bytes, so an empty blob, or a blob holding only the
  // signature, is not taken as a picture.
  return bytes.size() > sizeof signature && std::equal(std::begin(signature), std::end(signature), bytes.begin());
}

}  // namespace

Workspace::Workspace(Platform& platform, AutoHide& autoHide, RecordTable& tools, FilePictures& pictures,
                     Clipboard& clipboard, std::filesystem::path configFile, WorkspaceHooks hooks)
    : m_platform(platform),
      m_autoHide(autoHide),
      m_tools(tools),
      m_pictures(pictures),
      m_hooks(std::move(hooks)),
      m_folders(*this, *platform.ui, autoHide, std::move(configFile)),
      m_documents(*this, *platform.ui, clipboard, autoHide) {}

Workspace::~Workspace() {
  // The fill worker captures this, so it must be stopped before any member goes away.
  stopFolderFill();
  if (m_leftoverCleaner.joinable()) m_leftoverCleaner.join();
}

void Workspace::removeCopyLeftoversLater() {
  // Assigning over a still-joinable std::thread calls std::terminate, so the previous cleaner is
  // joined first.
  if (m_leftoverCleaner.joinable()) m_leftoverCleaner.join();
  std::vector<std::string> folders;
  // Paths are copied, so the thread never touches m_folderTabs while tabs are added or removed.
  for (const FolderTab& tab : m_folderTabs) folders.push_back(tab.path);
  // A folder on a slow share must not hold up the start.
  m_leftoverCleaner = std::thread([folders = std::move(folders)] {
    for (const std::string& folder : folders) removeCopyLeftovers(folder);
  });
}

std::unique_ptr<DialogGuard> Workspace::guardDialog(bool dropTopmost) {
  // The returned guard holds the AutoHide state for the lifetime of a dialog; dropTopmost chooses
  // whether the window also stops being topmost.
  return std::make_unique<DialogGuard>(m_autoHide, dropTopmost ? AutoHide::OnTop::Drop : AutoHide::OnTop::Keep);
}

// ---- tabs ----

bool Workspace::isFolderTabCurrent() const {
  // Folder tabs lie after the search tab and before the last tab, which is the add-folder tab.
  return m_currentTab > kSearchTab && m_currentTab != tabCount() - 1;
}

const FolderTab* Workspace::currentFolderTab() const {
  // The tab index minus kFirstFolderTab is the position in m_folderTabs; every other tab gives
  // nullptr.
  return isFolderTabCurrent() ? &m_folderTabs[static_cast<std::size_t>(m_currentTab - kFirstFolderTab)] : nullptr;
}

std::string Workspace::tabCaption(int index) const {
  switch (index) {
    case kToolsTab:
      return kToolsCaption;
    case kMemoTab:
      return kMemoCaption;
    case kSearchTab:
      return kSearchCaption;
    default:
      break;
  }
  // Any index outside the folder range, including the add-folder tab, has an empty caption.
  if (index >= kFirstFolderTab && index < tabCount() - 1)
    return m_folderTabs[static_cast<std::size_t>(index - kFirstFolderTab)].name;
  return {};
}

std::string Workspace::tabTooltip(int index) const {
  switch (index) {
    case kToolsTab:
      return kToolsTooltip;
    case kMemoTab:
      return kMemoTooltip;
    case kSearchTab:
      return kSearchTooltip;
    default:
      break;
  }
  if (index >= kFirstFolderTab && index < tabCount() - 1) return tabCaption(index) + kFolderTooltipSuffix;
  // Only the add-folder tab gets kAddFolderTooltip; an out-of-range index gets an empty tooltip.
  return index == tabCount() - 1 ? kAddFolderTooltip : "";
}

void Workspace::setCurrentTab(int index) {
  // Out-of-range indexes are ignored, and the current tab stays unchanged.
  if (index < 0 || index >= tabCount()) return;
  m_currentTab = index;
  fillItemList();
  // The fill runs first, because isFolderMissing reads the notice that fillMissingFolder sets.
  if (isFolderMissing()) m_folders.askAboutMissingFolder();
}

bool Workspace::isFolderMissing() const {
  // fillItemList clears the notice before each fill, so only a folder tab whose directory was
  // absent at the last fill counts as missing.
  return currentFolderTab() && !m_list.notice.empty();
}

void Workspace::switchToTab(int index) {
  setCurrentTab(index);
  if (onTabsChanged) onTabsChanged();
}

bool Workspace::tabRightClicked(int index) {
  // A right-click on another tab selects it first, so the context menu acts on the tab that was
  // clicked. The return value tells whether the folder-tab menu applies.
  if (index != m_currentTab) switchToTab(index);
  return isFolderTabCurrent();
}

void Workspace::insertFolderTab(int index, const FolderTab& tab) {
  // The position is clamped into m_folderTabs, so any index lands at the front or the end of the
  // folder tabs.
  const auto at = std::clamp(index - kFirstFolderTab, 0, static_cast<int>(m_folderTabs.size()));
  m_folderTabs.insert(m_folderTabs.begin() + at, tab);
  if (m_currentTab >= kFirstFolderTab + at) ++m_currentTab;  // the current tab keeps its page
  if (onTabsChanged) onTabsChanged();
}

// Indexes outside the folder tabs are ignored.
void Workspace::removeFolderTab(int index) {
  const int at = index - kFirstFolderTab;
  if (at < 0 || at >= static_cast<int>(m_folderTabs.size())) return;
  const bool wasCurrent = index == m_currentTab;
  m_folderTabs.erase(m_folderTabs.begin() + at);
  // If the removed tab was current, the tools tab becomes current and is refilled after the tab
  // strip is notified. A current tab after the removed one moves down by one so it keeps its page.
  if (wasCurrent)
    m_currentTab = kToolsTab;
  else if (m_currentTab > index)
    --m_currentTab;
  if (onTabsChanged) onTabsChanged();
  if (wasCurrent) fillItemList();
}

void Workspace::renameFolderTab(int index, const std::string& name) {
  const int at = index - kFirstFolderTab;
  if (at < 0 || at >= static_cast<int>(m_folderTabs.size())) return;
  m_folderTabs[static_cast<std::size_t>(at)].name = name;  // caption and tooltip follow the name
  if (onTabsChanged) onTabsChanged();
}

void Workspace::tabPicturesChanged() {
  if (onTabPicturesChanged) onTabPicturesChanged();
}

// ---- filling the list ----

void Workspace::listChanged() {
  // revision lets observers tell that the whole list was rebuilt.
  ++m_list.revision;
  if (onListChanged) onListChanged();
}

void Workspace::listEdited(const ListEdit& edit) {
  // A view that handles incremental edits gets only the changed range; without that handler, every
  // edit becomes a full listChanged.
  if (onListEdited)
    onListEdited(edit);
  else
    listChanged();
}

void Workspace::stopFolderFill() {
  // The generation is bumped even when no worker runs, so batches already posted by a finished
  // worker are still dropped.
  ++m_fillGeneration;
  if (!m_fillWorker.joinable()) return;
  m_fillCancel->store(true);
  m_fillWorker.join();  // it stops at its next entry
}

void Workspace::fillItemList() {
  // The running fill stops first, so no worker batch lands in rows being rebuilt.
  stopFolderFill();
  m_list.notice.clear();
  if (m_currentTab == kToolsTab) {
    fillTools();
  } else if (m_currentTab == kSearchTab) {
    // The search tab fills its own view through the hook and does not raise listChanged.
    if (m_hooks.fillSearchScope) m_hooks.fillSearchScope();
    return;
  } else if (const FolderTab* tab = currentFolderTab()) {
    std::error_code ec;
    if (std::filesystem::is_directory(tab->path, ec))
      fillFolder(*tab);
    else
      fillMissingFolder(*tab);  // a stick not plugged in or a share not mounted: the tab waits for it
  } else {
    return;  // the memo tab and the add-folder tab do not show the list
  }
  listChanged();
}

void Workspace::fillTools() {
  // Tools rows are a fresh group whose picture 0 is the folder picture, used by any row without a
  // valid icon.
  m_list.columns = {{"应用名称", 180}, {"应用所在目录", 300}};
  m_list.rows.clear();
  m_pendingRows = 0;
  m_list.selected = -1;
  m_list.pictures = PictureGroup();
  m_list.pictures.append(m_pictures.folderPicture());
  const int count = m_tools.recordCount();
  m_list.rows.reserve(static_cast<std::size_t>(count));
  // Records are numbered from 1; a row stores record - 1 as itemValue, and selectedToolPath adds 1
  // back. A failed goTo ends the list early.
  for (int record = 1; record <= count; ++record) {
    if (!m_tools.goTo(record)) break;
    ItemRow row;
    row.itemValue = record - 1;
    row.texts = {m_tools.readText(kToolNameField), m_tools.readText(kToolPathField)};
    auto icon = m_tools.readBytes(kToolIconField);
    // A blob that is no picture leaves the row with the folder picture.
    if (looksLikePng(icon))
      row.picture = m_list.pictures.append(std::make_shared<const std::vector<std::uint8_t>>(std::move(icon)));
    m_list.rows.push_back(std::move(row));
  }
}

void Workspace::fillMissingFolder(const FolderTab& tab) {
  m_list.pictures = PictureGroup();
  m_list.rows.clear();
  m_list.selected = -1;
  m_pendingRows = 0;
  // The rows are emptied but the columns are kept; the notice carries kFolderMissing plus the
  // path.
  m_list.notice = std::string(kFolderMissing) + tab.path;
}

void Workspace::fillFolder(const FolderTab& tab) {
  m_list.pictures = PictureGroup();
  m_list.rows.clear();
  m_list.selected = -1;
  m_pendingRows = 0;
  m_list.columns = {{"应用名称", 180}, {"应用所在目录", 130}};
  const bool detail = m_list.mode == ItemViewMode::Detail;
  // The detail view adds two detail columns, a size column and a zero-width column that folderRow
  // fills with the row's picture number.
  if (detail) m_list.columns.insert(m_list.columns.end(), {{"创建时间", 100}, {"文档大小", 100}, {"", 0}});
  FolderReader reader(tab.path, detail, localeUses24Hours());
  std::vector<FolderEntry> entries;
  // Without a post function, nothing can reach the event loop from a worker, so the whole folder
  // is read here.
  const bool more = reader.read(m_post ? kFirstScreenRows : SIZE_MAX, entries);
  m_list.rows.reserve(entries.size());
  for (const FolderEntry& entry : entries) m_list.rows.push_back(folderRow(entry));
  if (!more) return;
  // The rest comes from a worker: the event loop stays free, and a newer fill or another
  // tab drops what it still sends. The detail view first gets every name (a directory
  // listing is fast), then the details, which need one kernel look-up per file; a row that
  // is shown before its details arrive looks them up itself.
  const std::uint64_t generation = m_fillGeneration;
  // Each fill gets a new flag shared with its worker, so cancelling an old worker never touches
  // the flag of a newer one.
  m_fillCancel = std::make_shared<std::atomic<bool>>(false);
  m_listing = true;
  // Rows the worker sends start at this index; applyFolderDetails adds the batch offset to it to
  // find the row it expects.
  m_workerFirstRow = m_list.rows.size();
  // The worker lists names only; in detail view the details come in a second pass.
  reader.setWantDetails(false);
  m_fillWorker = std::thread([this, reader = std::move(reader), cancel = m_fillCancel, post = m_post,
                              alive = std::weak_ptr<int>(m_alive), generation, detail]() mutable {
    bool unread = true;
    std::size_t batchRows = kFirstBatchRows;
    std::vector<std::string> names;
    while (unread && !cancel->load()) {
      std::vector<FolderEntry> batch;
      batch.reserve(batchRows);
      while (unread && batch.size() < batchRows && !cancel->load()) unread = reader.read(256, batch);
      batchRows = std::min(batchRows * 2, kLargestBatchRows);
      if (detail)
        for (const FolderEntry& entry : batch) names.push_back(entry.name);
      // listed marks the batch that ends the listing. last is set only when no details pass
      // follows, because the receiver joins the worker on the last batch.
      post([this, alive, generation, batch = std::move(batch), listed = !unread, last = !unread && !detail]() mutable {
        if (!alive.expired()) appendFolderBatch(generation, std::move(batch), listed, last);
      });
    }
    // In icon view the worker is finished once listing ends.
    if (!detail) return;
    std::size_t first = 0;
    while (!cancel->load()) {
      // Details go out in chunks of kFirstBatchRows. For example, 5000 names give offsets 0, 2048
      // and 4096, and only the third chunk, with 904 entries, is last. With no names, a single
      // empty last chunk is still posted so the worker gets joined.
      const std::size_t end = std::min(names.size(), first + kFirstBatchRows);
      std::vector<FolderEntry> batch;
      batch.reserve(end - first);
      for (std::size_t n = first; n < end && !cancel->load(); ++n) {
        FileDetails details = reader.detailsOf(names[n]);
        batch.push_back({std::move(names[n]), std::move(details)});
      }
      const bool last = end == names.size();
      post([this, alive, generation, first, batch = std::move(batch), last]() mutable {
        if (!alive.expired()) applyFolderDetails(generation, first, std::move(batch), last);
      });
      if (last) return;
      first = end;
    }
  });
}

ItemRow Workspace::folderRow(const FolderEntry& entry, bool detailsPending) {
  // Each row appends its own picture, so its index is unique in the group. That index is also the
  // row's itemValue and, in detail view, the hidden column 4 that headerClicked reads back after a
  // sort.
  const int picture = m_list.pictures.append(m_pictures.fileTypePicture(extensionOf(entry.name)));
  ItemRow row;
  row.picture = picture;
  row.itemValue = picture;
  if (m_list.mode == ItemViewMode::Detail) {
    row.texts = {entry.name, {}, {}, {}, std::to_string(picture)};
    row.detailsPending = detailsPending;
    if (detailsPending)
      ++m_pendingRows;
    else
      setRowDetails(row, entry.details);
  } else {
    row.texts = {entry.name};
  }
  return row;
}

void Workspace::setRowDetails(ItemRow& row, const FileDetails& details) const {
  row.texts.resize(5);
  row.texts[1] = details.times.lastWrite;
  row.texts[2] = details.times.creation;
  row.texts[3] = std::to_string(details.size);
  // Column 0 has no numeric key; the date columns sort by day and the size column sorts as a
  // number.
  row.sortKeys = {std::nullopt, details.lastWriteDay, details.creationDay, static_cast<double>(details.size)};
  row.detailsPending = false;
}

void Workspace::completeRowDetails(int row) {
  if (row < 0 || row >= static_cast<int>(m_list.rows.size())) return;
  ItemRow& item = m_list.rows[static_cast<std::size_t>(row)];
  const FolderTab* tab = currentFolderTab();
  if (!item.detailsPending || !tab) return;
  // Called for a single pending row that is about to be shown. Rows that already have details, or
  // rows on a non-folder tab, are left unchanged.
  setRowDetails(item, FolderReader(tab->path, true, localeUses24Hours()).detailsOf(item.text(0)));
  --m_pendingRows;
}

void Workspace::completeAllRowDetails() {
  const FolderTab* tab = currentFolderTab();
  // Builds one reader for every pending row, so a sort afterwards has a key for each row.
  if (m_pendingRows == 0 || !tab) return;
  const FolderReader reader(tab->path, true, localeUses24Hours());
  for (ItemRow& row : m_list.rows)
    if (row.detailsPending) setRowDetails(row, reader.detailsOf(row.text(0)));
  m_pendingRows = 0;
}

void Workspace::appendFolderBatch(std::uint64_t generation, std::vector<FolderEntry> batch, bool listed, bool last) {
  // Batches from an older fill or from a tab the user has left are dropped.
  if (generation != m_fillGeneration) return;                // a newer fill or another tab
  // The worker posted its last batch just before returning, so the join here is brief.
  if (last && m_fillWorker.joinable()) m_fillWorker.join();  // it has posted its last batch
  if (listed) m_listing = false;
  if (batch.empty()) return;
  const int first = static_cast<int>(m_list.rows.size());
  // In detail view, appended rows wait for the details pass.
  const bool pending = m_list.mode == ItemViewMode::Detail;
  m_list.rows.reserve(m_list.rows.size() + batch.size());
  for (const FolderEntry& entry : batch) m_list.rows.push_back(folderRow(entry, pending));
  // For example, with 256 rows on screen, a first batch of 2048 is reported as Appended at 256
  // with count 2048.
  listEdited({ListEdit::Kind::Appended, first, static_cast<int>(batch.size())});
}

void Workspace::applyFolderDetails(std::uint64_t generation, std::size_t first, std::vector<FolderEntry> batch,
                                   bool last) {
  if (generation != m_fillGeneration) return;
  if (last && m_fillWorker.joinable()) m_fillWorker.join();
  // With no rows pending, every row already received its details by being shown, sorted or
  // replaced.
  if (m_pendingRows == 0) return;  // every row was shown, sorted or replaced meanwhile
  // Rows stay where the worker listed them unless an operation removed, moved or sorted
  // some meanwhile; those are found by name.
  std::unordered_map<std::string_view, std::size_t> moved;
  const auto rowOf = [&](std::size_t expected, const std::string& name) -> std::optional<std::size_t> {
    // Files removed before the row moved it up by as many rows: a few are looked for nearby.
    constexpr std::size_t kNearby = 8;
    // Checks the expected index and up to 8 rows above it, since each earlier removal shifts a row
    // up by one.
    for (std::size_t back = 0; back <= kNearby && back <= expected; ++back) {
      const std::size_t at = expected - back;
      if (at < m_list.rows.size() && m_list.rows[at].detailsPending && m_list.rows[at].text(0) == name) return at;
    }
    // The lookup by name over every pending row is built only once, and only when the nearby
    // search fails.
    if (moved.empty())
      for (std::size_t r = 0; r < m_list.rows.size(); ++r)
        if (m_list.rows[r].detailsPending) moved.emplace(m_list.rows[r].text(0), r);
    const auto found = moved.find(name);
    // A matched row that is no longer pending, because it was already filled, is skipped.
    if (found == moved.end() || !m_list.rows[found->second].detailsPending) return std::nullopt;
    return found->second;
  };
  std::size_t low = SIZE_MAX, high = 0;
  for (std::size_t k = 0; k < batch.size() && m_pendingRows > 0; ++k) {
    const auto row = rowOf(m_workerFirstRow + first + k, batch[k].name);
    if (!row) continue;
    setRowDetails(m_list.rows[*row], batch[k].details);
    --m_pendingRows;
    low = std::min(low, *row);
    high = std::max(high, *row);
  }
  // All updated rows are reported as one Changed range. For example, rows 300 and 310 give first
  // 300 and count 11.
  if (low <= high) listEdited({ListEdit::Kind::Changed, static_cast<int>(low), static_cast<int>(high - low + 1)});
}

void Workspace::addDocumentRow(const std::string& name) {
  ItemRow row;
  row.picture = m_list.pictures.append(m_pictures.extensionPicture(extensionOf(name)));
  row.itemValue = row.picture;
  row.texts = {name};
  m_list.rows.push_back(std::move(row));
  listEdited({ListEdit::Kind::Appended, static_cast<int>(m_list.rows.size()) - 1, 1});
}

int Workspace::rowNamed(const std::string& name) const {
  // The selected row is checked first, since most named operations concern it. Otherwise the first
  // row with that name is used, and -1 means none.
  if (m_list.hasSelection() && m_list.rows[static_cast<std::size_t>(m_list.selected)].text(0) == name)
    return m_list.selected;
  for (std::size_t r = 0; r < m_list.rows.size(); ++r)
    if (m_list.rows[r].text(0) == name) return static_cast<int>(r);
  return -1;
}

std::optional<FolderEntry> Workspace::currentFolderEntry(const std::string& name) const {
  const FolderTab* tab = currentFolderTab();
  if (!tab) return std::nullopt;
  // nullopt when no folder tab is current or the reader finds no entry by that name.
  return FolderReader(tab->path, m_list.mode == ItemViewMode::Detail, localeUses24Hours()).entry(name);
}

void Workspace::dropSelection() {
  m_list.selected = -1;
  // Notifies the view without bumping revision, since the rows may already have been reported as
  // edits.
  if (onListChanged) onListChanged();
}

void Workspace::folderFileAdded(const std::string& name) {
  // While rows still arrive the worker may list the file too: a fill shows it once.
  if (isFilling() || rowNamed(name) >= 0) {
    fillItemList();
    return;
  }
  m_list.selected = -1;
  if (const auto entry = currentFolderEntry(name)) {
    m_list.rows.push_back(folderRow(*entry));
    listEdited({ListEdit::Kind::Appended, static_cast<int>(m_list.rows.size()) - 1, 1});
  }
  dropSelection();
}

void Workspace::folderFileRemoved(const std::string& name) {
  // Found before the selection goes: the removed file is usually the selected row.
  const int row = rowNamed(name);
  m_list.selected = -1;
  if (row >= 0) {
    // A pending row that disappears must leave the pending count.
    if (m_list.rows[static_cast<std::size_t>(row)].detailsPending) --m_pendingRows;
    m_list.rows.erase(m_list.rows.begin() + row);
    listEdited({ListEdit::Kind::Removed, row, 1});
  }
  dropSelection();
}

void Workspace::folderFileRenamed(const std::string& oldName, const std::string& newName) {
  const int row = rowNamed(oldName);
  const auto entry = currentFolderEntry(newName);
  // If the old name was not listed, a visible new name is added; otherwise there is nothing to do.
  if (row < 0) {
    if (entry) folderFileAdded(newName);
    return;
  }
  if (!entry) {
    folderFileRemoved(oldName);  // now hidden, or no file any more
    return;
  }
  m_list.selected = -1;
  if (m_list.rows[static_cast<std::size_t>(row)].detailsPending) --m_pendingRows;
  // The row is rebuilt in place from the new entry; it keeps its position but gets a new picture.
  m_list.rows[static_cast<std::size_t>(row)] = folderRow(*entry);
  listEdited({ListEdit::Kind::Changed, row, 1});
  dropSelection();
}

// Unlike the rename handlers, this keeps the selection and shifts it when a row above it is
// removed.
void Workspace::folderNameChanged(const std::string& name) {
  const int row = rowNamed(name);
  const auto entry = currentFolderEntry(name);
  if (row < 0) {
    if (!entry) return;
    m_list.rows.push_back(folderRow(*entry));
    listEdited({ListEdit::Kind::Appended, static_cast<int>(m_list.rows.size()) - 1, 1});
    return;
  }
  const auto index = static_cast<std::size_t>(row);
  if (m_list.rows[index].detailsPending) --m_pendingRows;
  if (!entry) {
    m_list.rows.erase(m_list.rows.begin() + row);
    if (m_list.selected == row)
      m_list.selected = -1;
    else if (m_list.selected > row)
      --m_list.selected;
    listEdited({ListEdit::Kind::Removed, row, 1});
    return;
  }
  m_list.rows[index] = folderRow(*entry);
  listEdited({ListEdit::Kind::Changed, row, 1});
}

void Workspace::folderFileChanged(const std::string& name) {
  // A changed file is handled as a rename to its own name, so its row is refreshed or removed if
  // the file is gone.
  folderFileRenamed(name, name);
}

void Workspace::selectRow(int row) {
  // An out-of-range row clears the selection; the view is not notified.
  const int selected = row >= 0 && row < static_cast<int>(m_list.rows.size()) ? row : -1;
  if (selected == m_list.selected) return;
  m_list.selected = selected;
}

void Workspace::showIconView() {
  auto guard = guardDialog();
  m_list.mode = ItemViewMode::Icon;
  fillItemList();
  listChanged();  // the mode changes even on a tab that shows no list
}

void Workspace::showDetailView() {
  auto guard = guardDialog();
  m_list.mode = ItemViewMode::Detail;
  fillItemList();
  listChanged();
}

// ---- the item menu ----

std::string Workspace::selectedToolPath() const {
  const ItemRow* row = m_list.selectedRow();
  // Precondition: the tools tab is current. An empty result means no selection or a record that
  // could not be reached.
  if (!row || !m_tools.goTo(row->itemValue + 1)) return {};
  return m_tools.readText(kToolPathField);
}

ItemMenuState Workspace::itemMenuState() const {
  const FolderTab* folder = currentFolderTab();
  const ItemTabKind kind = folder ? ItemTabKind::Folder : ItemTabKind::Tools;
  const bool rowSelected = m_list.hasSelection();
  // The tool's path is read only on the tools tab with a row selected.
  return composeItemMenu(kind, rowSelected, rowSelected && !folder ? selectedToolPath() : std::string{},
                         folder ? folder->path : std::string{});
}

std::string Workspace::selectedName() const {
  const ItemRow* row = m_list.selectedRow();
  return row ? row->text(0) : std::string{};
}

void Workspace::renameItem() {
  if (isFolderTabCurrent()) {
    m_documents.renameDocument();
  } else {
    renameSelectedTool();
  }
}

void Workspace::deleteItem() {
  if (isFolderTabCurrent()) {
    m_documents.deleteDocument();
  } else {
    deleteSelectedTool();
  }
}

void Workspace::openContainingFolder() {
  if (const FolderTab* folder = currentFolderTab()) {
    m_platform.shell->open(folder->path);
    return;
  }
  const std::string path = selectedToolPath();
  const auto slash = path.find_last_of('/');
  // The folder is cut after the last "/". A path without "/" opens nothing.
  if (slash != std::string::npos) m_platform.shell->open(path.substr(0, slash + 1));
}

// ---- launching ----

void Workspace::openPath(const std::string& path, bool askBeforePrograms) {
  const FileKind kind = fileKindOf(path, *m_platform.shell);
  // Asks before running a program only when the caller requests it.
  if (kind == FileKind::Program && askBeforePrograms) {
    auto guard = guardDialog(true);
    if (m_platform.ui->messageBox(kRunProgramQuestion, kDefaultMessageTitle, MessageButtons::YesNo,
                                  MessageIcon::Question) != kAnswerYes)
      return;
  } else if (kind == FileKind::DesktopEntry && !isTrustedDesktopEntry(path, applicationFolders())) {
    auto guard = guardDialog(true);
    if (m_platform.ui->messageBox(kUntrustedLauncherQuestion, kDefaultMessageTitle, MessageButtons::YesNo,
                                  MessageIcon::Question) != kAnswerYes)
      return;
    // Trusting a launcher is giving it its execute bit, so the question is asked only once.
    if (!trustDesktopEntry(path)) {
      m_platform.ui->messageBox(kLauncherNotTrusted);
      return;
    }
  }
  m_platform.shell->open(path);
}

void Workspace::launchSelectedItem() {
  const ItemRow* row = m_list.selectedRow();
  if (const FolderTab* folder = currentFolderTab(); folder && row) {
    // A folder may hold anything, so its programs run only when the user says so.
    openPath(joinPath(folder->path, row->text(0)), true);
  } else if (m_currentTab == kToolsTab && row) {
    std::string path = selectedToolPath();
    // The hook maps a .dll tool to another path to open; nullopt cancels the launch.
    if (path.ends_with(".dll") && m_hooks.launchSiblingTool) {
      auto toOpen = m_hooks.launchSiblingTool(path);
      if (!toOpen) return;
      path = *toOpen;
    }
    openPath(path, false);  // the user added it as a program; a missing path opens nothing, quietly
  }
  // The window hides even when no row was selected; the short wait lets pending events run before
  // that.
  m_platform.ui->waitProcessingEvents(50);
  if (m_hooks.hideMainWindow) m_hooks.hideMainWindow();
}

// ---- sorting and dragging ----

void Workspace::headerClicked(int column) {
  // Sorting applies only in detail view.
  if (m_list.mode != ItemViewMode::Detail) return;
  completeAllRowDetails();  // the sort keys of every row
  // m_sortToggle flips after every click, so repeated clicks alternate the sort direction.
  sortList(m_list, column, m_sortToggle == 1, false, isFolderTabCurrent() ? folderColumnSortType(column) : kSortText);
  m_sortToggle ^= 1;
  // Folder rows carry their picture number in the hidden column 4. Tools rows have no such
  // column; their pictures travelled with them.
  if (m_list.columns.size() > 4)
    for (ItemRow& row : m_list.rows) row.picture = static_cast<int>(textToInteger(row.text(4)));
  listChanged();
}

void Workspace::dragPressed() {
  // A new drag starts with no source and no drop row.
  m_drag.dropRow = -1;
  m_drag.dragRow = -1;
}

DragCursor Workspace::dragMoved(bool leftButtonDown, int hitRow) {
  // A drop row of 0 ignores further moves until dragPressed resets the drag to -1.
  if (m_drag.dropRow == 0) return DragCursor::Default;
  if (!leftButtonDown) {
    m_drag = DragState{};
    return DragCursor::Default;
  }
  // The first move records the currently selected row as the dragged one. The drop row is stored
  // as the hit row plus one.
  if (m_drag.dropRow == -1) m_drag.dragRow = m_list.selected;
  if (hitRow >= 0 && hitRow < static_cast<int>(m_list.rows.size())) m_drag.dropRow = hitRow + 1;
  selectRow(hitRow);
  return DragCursor::Move;
}

void Workspace::dragReleased() {
  const int from = m_drag.dragRow;
  const int to = m_drag.dropRow - 1;
  m_drag = DragState{};
  const int count = static_cast<int>(m_list.rows.size());
  // The move requires both a source and a target inside the list.
  if (to < 0 || from < 0 || from >= count || to >= count) return;
  ItemRow moved = std::move(m_list.rows[static_cast<std::size_t>(from)]);
  m_list.rows.erase(m_list.rows.begin() + from);
  // The row is removed and then reinserted. For example, moving row 2 to 5 leaves it at index 5,
  // with rows 3 to 5 shifted up. Only the list changes: tools records keep their order, and
  // itemValue still names the original record.
  m_list.rows.insert(m_list.rows.begin() + to, std::move(moved));
  m_list.selected = to;
  listChanged();
}

// ---- the tools list ----

void Workspace::addToolFromPath() {
  auto guard = guardDialog();
  // Callers that already set pendingToolPath raise addFromPendingPath so the file dialog is
  // skipped.
  if (!addFromPendingPath) pendingToolPath = m_platform.ui->openFileDialog("", kExecutableFilter);
  const std::string path = pendingToolPath;
  // Reset before anything else, so a failed or empty add never leaves the next
  // "添加工具(&X)" skipping its dialog.
  pendingToolPath.clear();
  addFromPendingPath = false;
  if (path.empty()) return;
  // A record that could not be written left nothing behind, so the list is already right.
  if (addToolRecord(m_tools, m_pictures, path, "", {})) fillItemList();
}

void Workspace::addFolderTool() {
  auto guard = guardDialog();
  addFromPendingPath = true;
  // A cancelled folder picker gives an empty path, which addToolFromPath ignores.
  pendingToolPath = m_platform.ui->browseForFolder(kFolderPickerTitle);
  addToolFromPath();
}

void Workspace::addPathAsTool(const std::string& path) {
  pendingToolPath = path;
  addFromPendingPath = true;
  addToolFromPath();
}

void Workspace::addDroppedPath(const std::string& path) {
  if (isFolderTabCurrent()) {
    m_documents.addDroppedPathOnFolderTab(path);
    return;
  }
  switch (classifyDroppedTool(path, fileKindOf(path, *m_platform.shell))) {
    case DroppedToolKind::ShellLink:
      // A link with no readable local target gives an empty path, so nothing is added.
      addPathAsTool(readLinkTarget(readSmallFile(path)));
      break;
    case DroppedToolKind::DesktopEntry:
      if (readDesktopEntryFile(path)) addPathAsTool(path);  // a damaged entry is no shortcut
      break;
    case DroppedToolKind::Program:
    case DroppedToolKind::Folder:
    case DroppedToolKind::NoExtension:
      addPathAsTool(path);
      break;
    case DroppedToolKind::Ignored:
      break;
  }
}

void Workspace::renameSelectedTool() {
  const ItemRow* row = m_list.selectedRow();
  if (!row) return;
  // The record number is taken before any dialog, because the refill replaces the row that row
  // points to.
  const int record = row->itemValue + 1;
  const std::string current = row->text(0);
  while (true) {
    auto guard = guardDialog();
    const auto answer = m_platform.ui->inputBox(kRenamePrompt, kRenamePrompt, current);
    if (!answer) return;
    if (!answer->empty()) {
      // A name that could not be written leaves the old one, which the refill shows.
      if (m_tools.goTo(record)) m_tools.writeText(kToolNameField, *answer);
      fillItemList();
      return;
    }
    // An empty name asks again: OK returns to the input box, and Cancel ends the rename.
    int again = kAnswerCancel;
    {
      DialogGuard topmostOff(m_autoHide, AutoHide::OnTop::Drop);
      again = m_platform.ui->messageBox(kEmptyName, kDefaultMessageTitle, MessageButtons::OkCancel);
    }
    if (again != kAnswerOk) return;
  }
}

void Workspace::deleteSelectedTool() {
  const ItemRow* row = m_list.selectedRow();
  if (!row) return;
  const int record = row->itemValue + 1;
  auto guard = guardDialog(true);
  if (m_platform.ui->messageBox(kDeleteQuestion, kDefaultMessageTitle, MessageButtons::OkCancel,
                                MessageIcon::Question) == kAnswerOk &&
      m_tools.goTo(record)) {
    // A record only marked (the purge failed) is purged with the next delete; either way the
    // refill shows what the table holds.
    if (m_tools.deleteCurrent()) m_tools.purge();
  }
  // The list is refilled even after cancelling, so it always matches the table.
  fillItemList();
}

void Workspace::deleteAllTools() {
  if (isFolderTabCurrent()) return;
  auto guard = guardDialog(true);
  if (m_platform.ui->messageBox(kDeleteAllQuestion, kDefaultMessageTitle, MessageButtons::OkCancel,
                                MessageIcon::Question) != kAnswerOk)
    return;
  // A failed clear may leave some records in the table, so the list is rebuilt from the table.
  if (!m_tools.clear()) {
    fillItemList();  // the rows that stayed in the table stay in the list
    return;
  }
  // After a successful clear the table is empty, so the rows are cleared without reading it again.
  m_list.rows.clear();
  m_list.selected = -1;
  listChanged();
}

}  // namespace lz
