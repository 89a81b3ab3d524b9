#include "app/Application.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolTip>

#include "app/SingleInstance.h"
#include "monitor/MonitorController.h"
#include "platform/Hotkeys.h"
#include "platform/SqliteRecordTable.h"
#include "platform/Ui.h"
#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/linux/LinuxShell.h"
#include "platform/linux/LinuxSystemInfo.h"
#include "platform/linux/QtUi.h"
#include "platform/linux/XcbHotkeys.h"
#include "platform/linux/XcbMouseWatch.h"
#include "resources/ChimeSound.h"
#include "settings/IniFile.h"
#include "settings/StartupSettings.h"
#include "shell/DesktopIntegration.h"
#include "shell/DialogGuard.h"
#include "shell/ItemListView.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowPanel.h"
#include "shell/Panel.h"
#include "shell/PanelLabel.h"
#include "shell/StylePictures.h"

namespace lz {
namespace {

std::filesystem::path toPath(const QString& s) { return std::filesystem::path(s.toStdString()); }

}  // namespace

Application::Application()
    : m_runDir(QCoreApplication::applicationDirPath()),
      m_hotkeyDispatcher([this](HotkeyAction action) { runHotkeyAction(action); }) {}

Application::~Application() = default;

bool Application::start() {
  m_state.osBits = detectOsBits();
  m_singleInstance = std::make_unique<SingleInstance>();
  if (m_singleInstance->anotherInstanceRunning()) return false;

  createPorts();
  m_window = std::make_unique<MainWindow>();
  m_ui->setFallbackOwner(m_window.get());
  m_panelWindow = std::make_unique<MainWindowPanel>(*m_window, m_windowTimer);
  m_settings = std::make_unique<IniFile>(toPath(m_runDir) / "config.ini");
  m_panel = std::make_unique<Panel>(
      m_state, *m_panelWindow, *m_ui, *m_settings,
      Panel::Hooks{[this] { m_window->menu("TrayMenu")->exec(QCursor::pos()); },
                   [this](const PinPresentation& look) {
                     m_window->label("PinIcon")->setPixmap(pictures::pin(look.pinnedPicture));
                     m_window->label("PinIcon")->setToolTip(QString::fromStdString(look.balloon));
                     m_window->menuAction("ItemMenu", QStringLiteral("固定界面到桌面"))
                         ->setText(QString::fromStdString(look.itemCaption));
                     m_window->menuAction("ItemMenu", QStringLiteral("关闭界面（鼠标中键或F1键快捷显示）"))
                         ->setEnabled(look.hideItemEnabled);
                   }});
  m_monitor = std::make_unique<MonitorController>(m_state, *m_systemInfo);
  connect(m_singleInstance.get(), &SingleInstance::showRequested, this, [this] { m_panel->showMainWindow(); });

  m_state.pinned = false;
  m_state.leftClickHides = true;
  m_state.autoHideEnabled = true;
  m_state.dockMargin = 8;
  loadSettings();
  deploy();
  applySavedGeometry();
  m_window->workspaceTabs()->setCurrentIndex(MainWindow::kToolsTab);
  registerVolumeHotkeys();
  createTrayIcon();
  m_window->itemList()->setMode(ItemListView::Mode::Icon);
  placeDesktopShortcut();
  registerMainHotkeys();
  startMouseWatch();
  connectPanelControls();

  m_window->show();
  connect(&m_windowTimer, &QTimer::timeout, this, &Application::onWindowTimer);
  m_windowTimer.start(500);
  return true;
}

void Application::createPorts() {
  m_clock = std::make_unique<LinuxClock>();
  m_processes = std::make_unique<LinuxProcesses>();
  m_shell = std::make_unique<LinuxShell>(*m_processes);
  m_ui = std::make_unique<QtUi>();
  m_systemInfo = std::make_unique<LinuxSystemInfo>();
  m_hotkeys = std::make_unique<XcbHotkeys>();
  m_hotkeys->setHandler([this](int id) { m_hotkeyDispatcher.onHotkey(id, m_state, m_panelWindow->isShown()); });
  m_platform.ui = m_ui.get();
  m_platform.clock = m_clock.get();
  m_platform.processes = m_processes.get();
  m_platform.shell = m_shell.get();
  m_platform.systemInfo = m_systemInfo.get();
}

void Application::loadSettings() {
  const LoadedSettings settings = loadStartupSettings(*m_settings, toPath(m_runDir));
  applyToAppState(settings, m_state);
  if (m_state.autorunEnabled)
    registerAutostart(toPath(QCoreApplication::applicationFilePath()), configHomeFolder());
  if (settings.avatarImagePath.empty())
    m_window->label("AvatarPicture")->setPixmap(pictures::defaultAvatar());
  else
    loadAvatar(QString::fromStdString(settings.avatarImagePath));
  if (settings.applyTransparency) m_window->setTransparencyStep(m_state.transparencyLevel);
}

void Application::deploy() {
  m_window->applyColourStyle(m_state.styleIndex);
  QDir(m_runDir).mkpath(QStringLiteral("file"));
  openTables();
  ensureChimeFile(toPath(m_runDir) / "file" / "clock.wav");
}

void Application::openTables() {
  const auto fileDir = toPath(m_runDir) / "file";
  TableOpenResult memoResult{};
  TableOpenResult toolsResult{};
  m_memos = SqliteRecordTable::open(fileDir / "db.edb", memoTableLayout(), &memoResult);
  m_tools = SqliteRecordTable::open(fileDir / "cx.edb", toolsTableLayout(), &toolsResult);
  // A table that cannot be opened or created is reported once; the program goes on without it.
  if (memoResult == TableOpenResult::Failed || toolsResult == TableOpenResult::Failed) {
    DialogGuard guard(m_state);
    m_platform.ui->messageBox(memoResult == TableOpenResult::Failed ? "备忘录数据表无法打开，备忘录功能暂不可用。"
                                                           : "工具数据表无法打开，工具栏暂不可用。");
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
  // A position saved on a screen that is gone (a monitor unplugged) would leave the panel
  // out of reach: bring it onto the primary screen.
  const QRect placed = m_window->geometry();
  bool onScreen = false;
  for (const QScreen* screen : QGuiApplication::screens())
    onScreen = onScreen || screen->availableGeometry().intersects(placed.adjusted(20, 20, -20, -20));
  if (!onScreen && QGuiApplication::primaryScreen())
    m_window->move(QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(50, 50));
}

void Application::registerVolumeHotkeys() {
  const int arrows[] = {38, 40, 39, 37};  // Up, Down, Right, Left
  for (std::size_t i = 0; i < 4; ++i) m_state.volumeHotkeyIds[i] = m_hotkeys->registerHotkey(kModControl, arrows[i]);
}

void Application::registerMainHotkeys() {
  m_state.hotkeyShowId = m_hotkeys->registerHotkey(kModShift, 75);
  m_state.hotkeyF1Id = m_hotkeys->registerHotkey(0, 112);
  m_state.hotkeyF2Id = m_hotkeys->registerHotkey(0, 113);
  m_state.hotkeyF3Id = m_hotkeys->registerHotkey(0, 114);
  m_state.hotkeyF4Id = m_hotkeys->registerHotkey(0, 115);
}

void Application::createTrayIcon() {
  // Desktops without a notification area still reach the panel by hotkey, middle button or
  // a second start.
  m_tray = new QSystemTrayIcon(pictures::programIcon(), this);
  m_tray->setToolTip(QStringLiteral("岚舟工具箱"));
  connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
      case QSystemTrayIcon::Trigger: m_panel->onTrayEvent(1); break;
      case QSystemTrayIcon::DoubleClick: m_panel->onTrayEvent(2); break;
      case QSystemTrayIcon::Context: m_panel->onTrayEvent(3); break;
      default: break;
    }
  });
  if (QSystemTrayIcon::isSystemTrayAvailable()) m_tray->show();
}

void Application::placeDesktopShortcut() {
  lz::placeDesktopShortcut(toPath(QCoreApplication::applicationFilePath()),
                           desktopFolder(homeFolder(), configHomeFolder()));
}

void Application::startMouseWatch() {
  m_mouseWatch = std::make_unique<XcbMouseWatch>();
  m_mouseWatch->start([this](int code, int state, int x, int y) { m_panel->onMouseButton(code, state, x, y); });
}

void Application::connectPanelControls() {
  auto onItem = [this](const char* menu, const char* text, auto handler) {
    connect(m_window->menuAction(menu, QString::fromUtf8(text)), &QAction::triggered, this, handler);
  };
  onItem("TrayMenu", "最小化", [this] { m_panel->minimiseToTray(); });
  onItem("TrayMenu", "弹出窗口", [this] { m_panel->showMainWindow(); });
  onItem("TrayMenu", "退出程序", [this] { quit(); });
  onItem("ItemMenu", "关闭界面（鼠标中键或F1键快捷显示）", [this] { m_panel->hideMainWindow(); });
  onItem("ItemMenu", "固定界面到桌面", [this] { m_panel->togglePin(); });
  onItem("ItemMenu", "退出软件", [this] {
    if (m_panel->confirmQuit()) quit();
  });
  connect(m_window->label("PinIcon"), &PanelLabel::clicked, this, [this] { m_panel->togglePin(); });
  connect(m_window->label("CloseIcon"), &PanelLabel::clicked, this, [this] {
    if (m_panel->confirmQuit()) quit();
  });
  connect(m_window->label("AvatarPicture"), &PanelLabel::clicked, this, &Application::chooseAvatar);
  connect(m_window.get(), &MainWindow::minimisedFromOutside, this, [this] { m_panel->onMinimisedFromOutside(); });
}

void Application::onWindowTimer() {
  QWidget* avatar = m_window->label("AvatarPicture");
  const bool overAvatar = QApplication::widgetAt(QCursor::pos()) == avatar;
  if (overAvatar) QToolTip::showText(QCursor::pos(), QStringLiteral("单击设置自定义图标"), avatar);
  m_monitor->followAvatarHover(overAvatar, m_window->frameGeometry(), m_window->label("AvatarFrame")->geometry());
  m_panel->saveGeometry();
}

void Application::chooseAvatar() {
  QString path;
  {
    DialogGuard guard(m_state);
    path = QString::fromStdString(
        m_platform.ui->openFileDialog("", "所有支持格式(*.jpg;*.bmp;*.ico;*.png) (*.jpg *.bmp *.ico *.png)"));
  }
  if (path.isEmpty()) return;
  loadAvatar(path);
  m_settings->WriteSetting("image", "image", path.toStdString());
}

void Application::loadAvatar(const QString& path) {
  // An unreadable picture leaves the box empty; the chosen path is kept all the same.
  QPixmap picture;
  picture.load(path);
  m_window->label("AvatarPicture")->setPixmap(picture);
}

void Application::quit() {
  m_windowTimer.stop();
  m_monitor->close();
  m_window->hide();
  QCoreApplication::quit();
}

void Application::runHotkeyAction(HotkeyAction action) {
  switch (action) {
    case HotkeyAction::ShowWindow: m_panel->showMainWindow(); break;
    case HotkeyAction::HideWindow: m_panel->hideMainWindow(); break;
    default: break;
  }
}

}  // namespace lz
