#include "app/Application.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolTip>

#include "actions/ShutdownController.h"
#include "actions/VolumeControl.h"
#include "actions/VolumeController.h"
#include "actions/WebSearchController.h"
#include "app/AvatarHandlers.h"
#include "app/RunFolder.h"
#include "memo/MemoController.h"
#include "monitor/MonitorController.h"
#include "net/IniSettingsStore.h"
#include "net/VersionCheckThread.h"
#include "platform/Hotkeys.h"
#include "platform/MouseWatch.h"
#include "platform/Processes.h"
#include "platform/SqliteRecordTable.h"
#include "platform/Ui.h"
#include "platform/linux/FirstFrame.h"
#include "platform/linux/SingleInstance.h"
#include "search/SearchPageController.h"
#include "settings/AtomicFile.h"
#include "settings/IniFile.h"
#include "settings/SettingsController.h"
#include "settings/StartupSettings.h"
#include "shell/DesktopIntegration.h"
#include "shell/DialogGuard.h"
#include "shell/ItemListView.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowLayout.h"
#include "shell/MainWindowPanel.h"
#include "shell/MenuItems.h"
#include "shell/Panel.h"
#include "shell/PanelLabel.h"
#include "shell/StylePictures.h"
#include "tools/DownloadWindow.h"
#include "tools/SiblingLaunch.h"
#include "tools/ToolActions.h"
#include "tools/ToolArchives.h"
#include "tools/ToolDeployment.h"
#include "updater/UpdaterDeployment.h"
#include "workspace/FolderTabsController.h"
#include "workspace/Workspace.h"
#include "workspace/WorkspaceController.h"

namespace lz {
namespace {

VolumeKeys::Chords volumeChords(const GlobalKeyTable& keys) {
  auto at = [&](GlobalKeyAction action) { return keys[static_cast<std::size_t>(action)]; };
  return {at(GlobalKeyAction::VolumeUp), at(GlobalKeyAction::VolumeDown), at(GlobalKeyAction::Unmute),
          at(GlobalKeyAction::Mute)};
}

bool acceptsTyping(const QWidget* widget) {
  if (const auto* line = qobject_cast<const QLineEdit*>(widget)) return !line->isReadOnly();
  if (const auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->isReadOnly();
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return !plain->isReadOnly();
  if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->isEditable();
  return qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

// The resident tools let go of their keys while the key dialog records one (and take them
// again on the second message, or when this program has ended).
void pauseToolKeys(bool pause) {
  const QStringList message =
      pause ? QStringList{QString::fromLatin1(kKeysOffArgument), QString::number(QCoreApplication::applicationPid())}
            : QStringList{QString::fromLatin1(kKeysOnArgument)};
  for (const char* tool : {"lanzhou-doziz", "lanzhou-dedud"}) sendToRunningInstance(QString::fromLatin1(tool), message);
}

// The middle click and unknown reasons are not tray events of the panel.
std::optional<TrayActivation> trayActivation(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      return TrayActivation::Click;
    case QSystemTrayIcon::DoubleClick:
      return TrayActivation::DoubleClick;
    case QSystemTrayIcon::Context:
      return TrayActivation::Context;
    case QSystemTrayIcon::MiddleClick:
    case QSystemTrayIcon::Unknown:
      break;
  }
  return std::nullopt;
}

// The avatar box is a label of the main window.
class LabelAvatarBox final : public AvatarBox {
 public:
  explicit LabelAvatarBox(QLabel& label) : m_label(label) {}
  void showDefault() override { m_label.setPixmap(pictures::defaultAvatar()); }
  void showPicture(const std::string& path) override {
    QPixmap picture;
    picture.load(QString::fromStdString(path));
    m_label.setPixmap(picture);
  }

 private:
  QLabel& m_label;
};

}  // namespace

Application::Application(AppPorts ports, AppPaths paths)
    : m_ports(std::move(ports)),
      m_platform(m_ports.platform),
      m_paths(std::move(paths)),
      m_runDir(m_paths.runDir),
      m_hotkeyDispatcher([this](HotkeyAction action) { runHotkeyAction(action); }) {}

Application::~Application() {
  // The ports outlive the program: keys and clicks that come later reach nobody.
  m_ports.hotkeys.setHandler({});
  // Holds released while the windows go must end at once, not in events nobody runs.
  if (m_panel) m_panel->autoHide().setReleaseDeferral({});
}

void Application::showPanel() {
  if (m_panel) m_panel->showMainWindow();
}

void Application::quitOnSignal() {
  // A second signal while the clean-up waits for the tools changes nothing.
  if (m_quitting) return;
  if (m_started)
    quit();
  else
    m_quitWhenStarted = true;
}

AutoHide& Application::autoHide() {
  return m_panel->autoHide();
}

void Application::start() {
  tidyRunFolder(m_runDir);
  m_ports.hotkeys.setHandler([this](int id) {
    if (m_volume && m_volume->handleHotkey(id)) return;
    m_hotkeyDispatcher.onHotkey(id, autoHide().enabled(), m_panelWindow->isShown());
  });
  createPanel();
  loadSettings();
  applySavedGeometry();
  m_window->itemList()->setMode(ItemListView::Mode::Icon);
  // Show and hide work the moment the window is up; the tool and volume keys are taken with
  // their actions below.
  static_cast<void>(
      lz::registerMainHotkeys(m_ports.hotkeys, m_hotkeyDispatcher.ids(), readGlobalKeys(*m_settings), false));
  // The person sees the panel first; the tables, the tools and the tray follow within the same
  // call, and clicks wait until they are there.
  // Watched from the first frame: a move made while the tools are still unpacked is kept.
  watchWindowEvents();
  m_window->show();
  showFirstFrame(*m_window);

  deploy();
  m_folders = std::make_unique<FolderTabsController>(*m_window, m_workspace->workspace());
  m_workspace->workspace().folders().loadFolderTabs();
  m_window->workspaceTabs()->setCurrentIndex(kToolsTab);
  startMemos();
  createQuickActions();
  createTrayIcon();
  placeDesktopShortcut();
  registerMainHotkeys();
  releaseTextKeysWhileTyping();
  startMouseWatch();
  deferAutoHideReleases();
  connectPanelControls();
  // The check loads the network library on its own thread.
  startVersionCheck();
  m_started = true;
  if (m_quitWhenStarted) QMetaObject::invokeMethod(this, &Application::quit, Qt::QueuedConnection);
}

void Application::createPanel() {
  m_settings = std::make_unique<IniFile>(m_runDir / "config.ini");
  m_settingsStore = std::make_unique<IniSettingsStore>(*m_settings);
  m_currentSettings = loadStartupSettings(*m_settings, m_runDir);
  // Made in its saved colours straight away: restyling a built window costs as much again.
  m_window = std::make_unique<MainWindow>(m_currentSettings.styleIndex);
  if (m_ports.setDialogOwner) m_ports.setDialogOwner(m_window.get());
  m_panelWindow = std::make_unique<MainWindowPanel>(*m_window, m_windowTimer);
  m_panel = std::make_unique<Panel>(
      *m_panelWindow, *m_platform.ui, *m_settings,
      Panel::Hooks{[this] { m_window->menu(MenuId::TrayMenu)->popup(QCursor::pos()); },
                   [this](const PinPresentation& look) {
                     m_window->label("PinIcon")->setPixmap(pictures::pin(look.pinnedPicture));
                     m_window->label("PinIcon")->setToolTip(QString::fromStdString(look.balloon));
                     m_window->menuItem(MenuItemId::Pin)->setText(QString::fromStdString(look.itemCaption));
                     m_window->menuItem(MenuItemId::Hide)->setEnabled(look.hideItemEnabled);
                   }});
  m_monitor = std::make_unique<MonitorController>(m_currentSettings, *m_platform.systemInfo);
  autoHide().setTopmostSwitch([this](bool on) { m_window->setTopmost(on); });
}

void Application::loadSettings() {
  const LoadedSettings& settings = m_currentSettings;
  // Renewed at every start; a config folder that cannot be written leaves the program started
  // by hand, which is all the user can be told at this point anyway.
  if (settings.autorunEnabled) registerAutostart(m_paths.executable, m_paths.configHome);
  LabelAvatarBox avatar(*m_window->label("AvatarPicture"));
  showSavedAvatar(avatar, settings.avatarImagePath);
  if (settings.applyTransparency) m_window->setTransparencyStep(settings.transparencyLevel);
}

void Application::deploy() {
  // A folder that cannot be made leaves the tables in memory and the tools undeployed, as
  // their own errors say.
  makePrivateFolder(m_runDir / "file");
  // A table that is missing is created and opened in one step, so a first start goes on with
  // open tables like any later one: there is nothing to initialise again afterwards.
  openTables();
  createWorkspace();
  DeploymentSetup setup;
  setup.runDir = m_runDir;
  setup.archives = carriedToolArchives();
  setup.writeUpdater = [](const std::filesystem::path& runDir) { return writeUpdaterWhenChanged(runDir); };
  setup.executableIcon = [this](const std::string& path) { return m_workspace->pictures().toolIconBytes(path); };
  // The window keeps painting while files are unpacked; clicks, keys and other programs'
  // requests wait until the panel is wired up.
  setup.processEvents = [] {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
  };
  deployToolFiles(setup, *m_tools, m_toolLists);
  m_workspace->workspace().fillItemList();
  startResidentTools(*m_platform.processes, m_runDir);
  m_window->label("CloseIcon")->setToolTip(QStringLiteral("退出软件"));
  m_window->label("PinIcon")->setToolTip(QStringLiteral("固定到桌面"));
  createToolActions();
}

void Application::createToolActions() {
  m_toolActions = std::make_unique<ToolActions>(*m_platform.processes, *m_platform.ui, m_ports.keySender, autoHide(),
                                                m_runDir, [this] { m_panel->hideMainWindow(); });
  auto onButton = [this](const char* id, std::function<void()> action) {
    connect(m_window->control<QPushButton>(id), &QPushButton::clicked, this, std::move(action));
  };
  onButton("ScreenshotButton", [this] { m_toolActions->screenshot(); });
  onButton("OcrButton", [this] { m_toolActions->ocr(); });
  onButton("EverythingButton", [this] { m_toolActions->everything(); });
  onButton("QqScreenshotButton", [this] { m_toolActions->qq(kQqScreenshotKey); });
  onButton("QqOcrButton", [this] { m_toolActions->qq(kQqOcrKey); });
  onButton("QqTranslateButton", [this] { m_toolActions->qq(kQqTranslateKey); });
  onButton("QqRecordButton", [this] { m_toolActions->qq(kQqRecordKey); });
  m_processWatchTimer.setInterval(2000);
  connect(&m_processWatchTimer, &QTimer::timeout, this, &Application::onProcessWatchTimer);
}

std::optional<std::string> Application::launchSiblingTool(const std::string& idlePath) {
  SiblingLaunchPorts ports{
      *m_platform.processes, *m_platform.ui, *m_settingsStore, autoHide(), detectOsBits(), m_runDir, {}, {}, {}};
  ports.download = [this](const DownloadJob& job) {
    DownloadWindow window(job, DownloadJobSetup{m_runDir, {}, nullptr}, *m_settingsStore, *m_platform.ui,
                          m_window.get());
    window.exec();
  };
  ports.relaunch = [this] { m_workspace->workspace().launchSelectedItem(); };
  ports.watch = [this](const std::string& path) {
    m_toolLists.watchedToolPaths.push_back(path);
    m_processWatchTimer.start();
  };
  return lz::launchSiblingTool(idlePath, ports);
}

void Application::onProcessWatchTimer() {
  if (!watchToolProcesses(m_toolLists, *m_platform.processes)) m_processWatchTimer.stop();
}

void Application::createWorkspace() {
  WorkspaceHooks hooks;
  hooks.hideMainWindow = [this] { m_panel->hideMainWindow(); };
  hooks.launchSiblingTool = [this](const std::string& path) { return launchSiblingTool(path); };
  hooks.fillSearchScope = [this] {
    if (m_search) m_search->fillScope();
  };
  m_workspace = std::make_unique<WorkspaceController>(*m_window, m_platform, autoHide(), *m_tools,
                                                      m_runDir / "config.ini", hooks);
  connect(m_workspace.get(), &WorkspaceController::folderTabsChanged, m_window.get(), &MainWindow::refreshTabPictures);
}

void Application::openTables() {
  const auto fileDir = m_runDir / "file";
  TableOpenResult memoResult{};
  TableOpenResult toolsResult{};
  m_memoTable = SqliteRecordTable::open(fileDir / "db.edb", memoTableLayout(), &memoResult);
  m_tools = SqliteRecordTable::open(fileDir / "cx.edb", toolsTableLayout(), &toolsResult);
  m_memoTableKept = m_memoTable != nullptr;
  // Without its file a table lives in memory for this run, so every feature keeps working.
  if (!m_memoTable) m_memoTable = SqliteRecordTable::open(":memory:", memoTableLayout());
  if (!m_tools) m_tools = SqliteRecordTable::open(":memory:", toolsTableLayout());
  // A table that cannot be opened or created is reported once; the program goes on with an
  // empty table in memory for this run.
  if (memoResult == TableOpenResult::Failed || toolsResult == TableOpenResult::Failed) {
    DialogGuard guard(autoHide());
    m_platform.ui->messageBox(memoResult == TableOpenResult::Failed
                                  ? "备忘录数据表无法打开，本次运行的备忘录不会被保存。"
                                  : "工具数据表无法打开，本次运行的工具栏改动不会被保存。");
  }
}

void Application::applySavedGeometry() {
  const SavedGeometry saved = loadSavedGeometry(*m_settings);
  QRect frame = m_window->geometry();
  if (saved.left) frame.moveLeft(*saved.left);
  if (saved.top) frame.moveTop(*saved.top);
  if (saved.width) frame.setWidth(*saved.width);
  if (saved.height) frame.setHeight(*saved.height);
  m_window->setGeometry(frame);
  const auto toRect = [](const QRect& r) { return Rect{r.x(), r.y(), r.width(), r.height()}; };
  std::vector<Rect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) areas.push_back(toRect(screen->availableGeometry()));
  std::optional<Rect> primary;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) primary = toRect(screen->availableGeometry());
  if (const auto place = reachablePlacement(toRect(m_window->geometry()), areas, primary))
    m_window->move(place->first, place->second);
}

void Application::startMemos() {
  MemoControllerHooks hooks;
  hooks.mainWindow.show = [this] { m_panel->showMainWindow(); };
  hooks.memoTableKept = m_memoTableKept;
  m_memos = std::make_unique<MemoController>(*m_window, m_platform, autoHide(), m_currentSettings, m_memoTable.get(),
                                             m_runDir / "file" / "memo-password", std::move(hooks));
  m_memos->start();
}

void Application::createQuickActions() {
  DialogScopeFactory dialogs = [this]() -> DialogScope {
    return std::make_shared<AutoHide::Hold>(autoHide().hold(AutoHide::OnTop::Drop));
  };
  m_search = std::make_unique<SearchPageController>(*m_window, m_platform, dialogs);
  m_shutdown = std::make_unique<ShutdownController>(*m_window, m_platform, dialogs, [this] { quit(); });
  m_webSearch = std::make_unique<WebSearchController>(*m_window, m_platform, m_currentSettings);
  // Takes the volume keys while a sound device is attached, before the main hotkeys are taken.
  m_volume = std::make_unique<VolumeController>(*m_window, m_platform, &m_ports.hotkeys);
  m_volume->setKeyChords(volumeChords(readGlobalKeys(*m_settings)));
  m_settingsWindow = std::make_unique<SettingsController>(
      *m_window, m_platform, m_currentSettings, *m_settings,
      SettingsSetup{m_runDir, m_paths.executable, m_paths.configHome}, dialogs, [this] { quit(); });
  m_settingsWindow->setGlobalKeysApplier([this](const GlobalKeyTable& keys) { return applyGlobalKeys(keys); });
  m_settingsWindow->setKeyRecordingHook([this](bool recording) {
    m_ports.hotkeys.setSuspended(recording);
    pauseToolKeys(recording);
  });
}

std::vector<KeyChord> Application::keysInUse(const GlobalKeyTable& keys, bool onlyHeld) const {
  std::vector<KeyChord> chords;
  auto add = [&](GlobalKeyAction action, bool use) {
    if (use) chords.push_back(keys[static_cast<std::size_t>(action)]);
  };
  const MainHotkeyIds& ids = m_hotkeyDispatcher.ids();
  const bool tools = m_toolActions != nullptr;
  add(GlobalKeyAction::ShowWindow, !onlyHeld || ids.show != 0);
  add(GlobalKeyAction::ToggleWindow, !onlyHeld || ids.f1 != 0);
  add(GlobalKeyAction::Screenshot, onlyHeld ? ids.f2 != 0 : tools);
  add(GlobalKeyAction::Ocr, onlyHeld ? ids.f3 != 0 : tools);
  add(GlobalKeyAction::Everything, onlyHeld ? ids.f4 != 0 : tools);
  const GlobalKeyAction volume[] = {GlobalKeyAction::VolumeUp, GlobalKeyAction::VolumeDown, GlobalKeyAction::Unmute,
                                    GlobalKeyAction::Mute};
  for (std::size_t i = 0; i < std::size(volume); ++i)
    add(volume[i], onlyHeld ? m_volume->hotkeyIds()[i] != 0 : m_volume->keysHeld());
  return chords;
}

std::vector<std::string> Application::applyGlobalKeys(const GlobalKeyTable& keys) {
  std::vector<std::string> taken;
  for (const KeyChord& chord : keysHeldElsewhere(m_ports.hotkeys, keysInUse(keys, false), keysInUse(m_heldKeys, true)))
    taken.push_back(formatKeyChord(chord));
  if (!taken.empty()) return taken;
  return holdGlobalKeys(keys);
}

std::vector<std::string> Application::holdGlobalKeys(const GlobalKeyTable& keys) {
  m_heldKeys = keys;
  std::vector<std::string> taken;
  for (const KeyChord& chord :
       lz::registerMainHotkeys(m_ports.hotkeys, m_hotkeyDispatcher.ids(), keys, m_toolActions != nullptr))
    taken.push_back(formatKeyChord(chord));
  for (const KeyChord& chord : m_volume->setKeyChords(volumeChords(keys))) taken.push_back(formatKeyChord(chord));
  showKeysInForce();
  return taken;
}

void Application::showKeysInForce() {
  const KeyHints hints = keyHints(m_heldKeys, m_hotkeyDispatcher.ids());
  m_window->label("HeaderLabel2")->setText(QString::fromStdString(hints.headerLine));
  m_window->control<QPushButton>("ScreenshotButton")->setToolTip(QString::fromStdString(hints.screenshotTip));
  m_window->control<QPushButton>("OcrButton")->setToolTip(QString::fromStdString(hints.ocrTip));
  m_window->control<QPushButton>("EverythingButton")->setToolTip(QString::fromStdString(hints.everythingTip));
}

void Application::registerMainHotkeys() {
  std::vector<std::string> refused;
  const GlobalKeyTable keys = readGlobalKeys(*m_settings, &refused);
  // Stored once in their place, so the refusal is said at one start, not at every start.
  if (!refused.empty()) static_cast<void>(writeGlobalKeys(*m_settings, keys));
  const std::vector<std::string> taken = holdGlobalKeys(keys);
  const MainHotkeyIds& ids = m_hotkeyDispatcher.ids();
  const bool trayShown = m_tray && m_tray->isVisible();
  const std::string report = startKeysReport(refused, taken, ids.show != 0 || ids.f1 != 0, trayShown);
  if (report.empty()) return;
  // Said once, so a key another program holds is never silently lost: in the tray's balloon
  // where there is a notification area, else in a box once the panel is up.
  if (trayShown) {
    m_tray->showMessage(QStringLiteral("岚舟工具箱"), QString::fromStdString(report));
    return;
  }
  QMetaObject::invokeMethod(
      this,
      [this, report] {
        DialogGuard guard(autoHide());
        m_platform.ui->messageBox(report);
      },
      Qt::QueuedConnection);
}

void Application::releaseTextKeysWhileTyping() {
  // A key that types text is never grabbed; this releases any chord the rule may still let
  // through while the user types into the panel's own boxes.
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget*, QWidget* now) { m_ports.hotkeys.setTextEntryActive(acceptsTyping(now)); });
}

void Application::createTrayIcon() {
  // Desktops without a notification area still reach the panel by hotkey, middle button or
  // a second start.
  m_tray = std::make_unique<QSystemTrayIcon>(pictures::programIcon());
  m_tray->setToolTip(QStringLiteral("岚舟工具箱"));
  connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (const std::optional<TrayActivation> activation = trayActivation(reason)) m_panel->onTrayEvent(*activation);
  });
  if (QSystemTrayIcon::isSystemTrayAvailable()) m_tray->show();
}

void Application::placeDesktopShortcut() {
  lz::placeDesktopShortcut(m_paths.executable, m_paths.desktop);
}

void Application::startMouseWatch() {
  // Without a pointer device to watch the panel does not hide on clicks elsewhere; the
  // hotkeys, the tray and the pin work all the same.
  static_cast<void>(m_ports.mouseWatch.start(
      [this](int code, int state, int x, int y) { m_panel->onMouseButton(code, state, x, y); }));
}

void Application::startVersionCheck() {
  VersionCheckSetup check;
  check.runDir = m_runDir;
  check.executableName = m_paths.executable.filename().string();
  VersionCheckHooks hooks;
  hooks.ask = [this](const std::string& text, const std::string& title) {
    m_window->setTopmost(true);
    DialogGuard guard(autoHide());
    return m_platform.ui->messageBox(text, title, MessageButtons::OkCancel);
  };
  hooks.cleanUpForQuit = [this] { cleanUpForQuit(); };
  hooks.endProgram = [this] { quit(); };
  m_versionCheck = std::make_unique<VersionCheckThread>(*m_window, check, *m_settingsStore, *m_platform.processes,
                                                        *m_platform.ui, std::move(hooks));
}

void Application::connectPanelControls() {
  auto onItem = [this](MenuItemId id, auto handler) {
    connect(m_window->menuItem(id), &QAction::triggered, this, handler);
  };
  auto confirmQuit = [this] {
    if (m_panel->confirmQuit()) quit();
  };
  onItem(MenuItemId::TrayMinimise, [this] { m_panel->minimiseToTray(); });
  onItem(MenuItemId::TrayShow, [this] { m_panel->showMainWindow(); });
  onItem(MenuItemId::TrayQuit, [this] { quit(); });
  onItem(MenuItemId::Hide, [this] { m_panel->hideMainWindow(); });
  onItem(MenuItemId::Pin, [this] { m_panel->togglePin(); });
  onItem(MenuItemId::Quit, confirmQuit);
  connect(m_window.get(), &MainWindow::closeRequested, this, confirmQuit);
  for (QMenu* menu : m_window->findChildren<QMenu*>()) holdAutoHideWhileOpen(*menu);
  connect(m_window->label("PinIcon"), &PanelLabel::clicked, this, [this] { m_panel->togglePin(); });
  connect(m_window->label("CloseIcon"), &PanelLabel::clicked, this, confirmQuit);
  connect(m_window->label("AvatarPicture"), &PanelLabel::clicked, this, &Application::chooseAvatar);
  // Queued: the panel withdraws the window, which must not happen inside its own state change.
  connect(
      m_window.get(), &MainWindow::minimisedFromOutside, this, [this] { m_panel->onMinimisedFromOutside(); },
      Qt::QueuedConnection);
}

void Application::holdAutoHideWhileOpen(QMenu& menu) {
  auto hold = std::make_shared<AutoHide::Hold>();
  connect(&menu, &QMenu::aboutToShow, this, [this, hold] { *hold = autoHide().hold(); });
  // The release is deferred past the chosen item's action (see deferAutoHideReleases).
  connect(&menu, &QMenu::aboutToHide, this, [hold] { hold->release(); });
}

void Application::deferAutoHideReleases() {
  // A box or menu is closed by a click that may lie outside the panel. Its hold ends only
  // after the mouse watch has queued that press (ignored while held) and after whatever the
  // click started on this turn of the event loop, such as a menu item's action.
  autoHide().setReleaseDeferral([this](std::function<void()> release) {
    m_ports.mouseWatch.sync();
    QMetaObject::invokeMethod(this, std::move(release), Qt::QueuedConnection);
  });
}

// The panel costs nothing while it waits: the half-second window tick runs only while there
// is a hover to follow, and the geometry is saved when the window has moved or been resized.
void Application::watchWindowEvents() {
  connect(&m_windowTimer, &QTimer::timeout, this, &Application::onWindowTimer);
  m_windowTimer.start(500);
  m_geometrySave.setSingleShot(true);
  m_geometrySave.setInterval(500);
  connect(&m_geometrySave, &QTimer::timeout, this, [this] {
    if (m_panelWindow->watched()) m_panel->saveGeometry();
  });
  // A move not yet saved when the panel hides, minimises or quits is saved then.
  m_panelWindow->setWatchEndHandler([this] {
    if (m_geometrySave.isActive()) {
      m_geometrySave.stop();
      m_panel->saveGeometry();
    }
  });
  m_window->installEventFilter(this);
  m_window->label("AvatarPicture")->installEventFilter(this);
}

bool Application::eventFilter(QObject* watched, QEvent* event) {
  const bool panelEvent = m_window && watched == m_window.get();
  if (panelEvent && (event->type() == QEvent::Move || event->type() == QEvent::Resize) && m_panelWindow->watched())
    m_geometrySave.start();
  if (!panelEvent && event->type() == QEvent::Enter && m_panelWindow->watched() && !m_windowTimer.isActive()) {
    m_windowTimer.start(500);
    onWindowTimer();
  }
  return QObject::eventFilter(watched, event);
}

void Application::onWindowTimer() {
  QWidget* avatar = m_window->label("AvatarPicture");
  const bool overAvatar = QApplication::widgetAt(QCursor::pos()) == avatar;
  if (overAvatar)
    QToolTip::showText(QCursor::pos(), QString::fromUtf8(kAvatarTip.data(), static_cast<qsizetype>(kAvatarTip.size())),
                       avatar);
  m_monitor->followAvatarHover(overAvatar, m_window->frameGeometry(), m_window->label("AvatarFrame")->geometry());
  if (!overAvatar && !m_monitor->isOpen()) m_windowTimer.stop();
}

void Application::chooseAvatar() {
  LabelAvatarBox avatar(*m_window->label("AvatarPicture"));
  // A config.ini that cannot be written keeps the picture for this run only; the next start
  // shows the avatar saved before, and nothing more can be done about it here.
  static_cast<void>(lz::chooseAvatar(avatar, *m_platform.ui, autoHide(), *m_settings));
}

void Application::cleanUpForQuit() {
  m_processWatchTimer.stop();
  runToolCleanup(m_toolLists, *m_platform.processes, m_runDir);
  m_monitor->close();
}

void Application::quit() {
  m_quitting = true;
  m_windowTimer.stop();
  if (m_geometrySave.isActive()) m_panel->saveGeometry();
  cleanUpForQuit();
  m_window->hide();
  QCoreApplication::quit();
}

void Application::runHotkeyAction(HotkeyAction action) {
  switch (action) {
    case HotkeyAction::ShowWindow:
      m_panel->showMainWindow();
      break;
    case HotkeyAction::HideWindow:
      m_panel->hideMainWindow();
      break;
    case HotkeyAction::Everything:
      if (m_toolActions) m_toolActions->everything();
      break;
    case HotkeyAction::Screenshot:
      if (m_toolActions) m_toolActions->screenshot();
      break;
    case HotkeyAction::Ocr:
      if (m_toolActions) m_toolActions->ocr();
      break;
    case HotkeyAction::None:
      break;
  }
}

}  // namespace lz
