#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "memo/AlarmClock.h"
#include "memo/MemoCommands.h"
#include "memo/MemoDialogs.h"
#include "memo/MemoEditor.h"
#include "memo/MemoPassword.h"
#include "memo/MemoWindow.h"

class QAction;
class QLabel;
class QMenu;
class QPoint;
class QTimer;
class QTreeWidget;
class QWidget;

namespace lz {

class AutoHide;
struct LoadedSettings;
struct Platform;
class RecordTable;

struct MemoControllerHooks {
  MainWindowHooks mainWindow;
  // The current style for a new editor; by default the colour style the settings name (its
  // background colour and tab pictures) and their transparency level.
  std::function<MemoWindowStyle()> editorStyle;
  // False when the memo table is a stand-in in memory (its file could not be opened): saves
  // are refused instead of being reported as kept.
  bool memoTableKept = true;
};

// The memo page and the header clock of the main window: finds MemoList, MemoMenu,
// HeaderLabel, HeaderLabel1 and HeaderLabel2 (and the AlarmTimer if the window has one) by
// objectName, connects them to the memo handlers and opens the editors. Needs the ui, clock
// and soundPlayer ports of `platform`; systemInfo gives the header its address.
class MemoController : public QObject {
  Q_OBJECT
 public:
  // Without a memo table (`memos` null: it could not be opened) the header clock runs and the
  // password can be set, but the memo commands are disabled.
  MemoController(QWidget& mainWindow, Platform& platform, AutoHide& autoHide, const LoadedSettings& settings,
                 RecordTable* memos, std::filesystem::path passwordFile, MemoControllerHooks hooks = {});
  ~MemoController() override;

  // The header step of the start-up sequence: the three header lines, the memo list, and
  // the AlarmTimer (a tick at each new minute).
  void start();
  // *rebuild list*: one row per memo in record order.
  void rebuildList();
  // One AlarmTimer tick; the next one is due at the next minute.
  void tick();
  // Right click in MemoList: sets the enabled states and pops MemoMenu up at `globalPos`.
  void showContextMenu(const QPoint& globalPos);

  // The 16×16 marker of rows whose memo has an armed alarm.
  static QIcon alarmMarker();
  QList<MemoWindow*> openEditors() const;
  // The open editors take the current style again (after the colour style changed).
  void restyleEditors();

 private:
  // Every cell whose text its column cuts short shows the whole text as its tooltip.
  void refreshCutTips();
  void connectList();
  void connectMenu();
  void syncSelection();
  void applyMenuStates();
  void openEditor(MemoEditMode mode, int record);
  void deleteSelected();
  void deleteAll();
  void applyListChange(MemoListChange change, int removedRow);
  MemoWindowStyle editorStyle() const;

  QWidget& m_mainWindow;
  Platform& m_platform;
  const LoadedSettings& m_settings;
  RecordTable* m_memos;
  MemoControllerHooks m_hooks;

  QTreeWidget* m_list = nullptr;
  QMenu* m_menu = nullptr;
  QAction* m_addAction = nullptr;
  QAction* m_openAction = nullptr;
  QAction* m_passwordAction = nullptr;
  QAction* m_deleteAction = nullptr;
  QAction* m_deleteAllAction = nullptr;
  QLabel* m_header = nullptr;
  QLabel* m_header1 = nullptr;
  QLabel* m_header2 = nullptr;
  QTimer* m_alarmTimer = nullptr;

  MemoPassword m_password;
  MemoDialogs m_dialogs;
  MemoEditorRegistry m_editors;
  std::unique_ptr<MemoCommands> m_commands;  // null without a memo table
  AlarmClock m_alarm;
  std::vector<QPointer<MemoWindow>> m_windows;
};

}  // namespace lz
