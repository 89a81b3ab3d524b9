/*
 * Connects the main window's SettingsButton to a single non-modal SettingsWindow and passes that
 * window's signals to SettingsForm. SettingsForm holds the settings logic and reaches back through
 * hooks for colours, transparency, tab visibility and autostart. Opening a window takes a hold
 * from the panel factory; closing it by button, Escape, save or program quit runs the form's close
 * step and drops the hold. The controller also applies the stored tab visibility at construction
 * and places the window beside the main window. It runs the update check and tests new global keys
 * before storing them in the ini file.
 */
#include "settings/SettingsController.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <algorithm>
#include <vector>

#include "memo/MemoController.h"
#include "net/IniSettingsStore.h"
#include "net/VersionCheck.h"
#include "platform/Platform.h"
#include "platform/Ui.h"
#include "settings/GlobalKeysDialog.h"
#include "settings/IniFile.h"
#include "settings/SettingsWindow.h"
#include "settings/StartupSettings.h"
#include "shell/DesktopIntegration.h"
#include "shell/MainWindow.h"

namespace lz {
namespace {

// Pixels between the panel and the settings window, on whichever side the window goes.
constexpr int kGapToPanel = 6;
// The global mouse watch reports the click that closed the window on its own connection, a
// little after the window saw it; until then that click must not count as one outside the
// panel, which would hide it.

}  // namespace

// Parented to the main window, so Qt deletes the controller with it. The form's hooks capture this
// and read m_setup only when they are called.
SettingsController::SettingsController(MainWindow& mainWindow, Platform& platform, LoadedSettings& current,
                                       IniFile& settings, SettingsSetup setup, DialogScopeFactory holdPanel,
                                       std::function<void()> endProgram)
    : QObject(&mainWindow),
      m_mainWindow(mainWindow),
      m_platform(platform),
      m_current(current),
      m_settings(settings),
      m_setup(std::move(setup)),
      m_holdPanel(std::move(holdPanel)),
      m_endProgram(std::move(endProgram)),
      m_form(current, settings, *platform.ui, m_setup.runDir,
             SettingsFormHooks{[this](int styleIndex) { applyColourStyle(styleIndex); },
                               [this](int step) { m_mainWindow.setTransparencyStep(step); },
                               [this](int tab, bool visible) { setTabVisible(tab, visible); },
                               [this](bool enabled) {
                                 // The autostart hook reports failure only by its return value;
                                 // SettingsForm::save turns a false into a message box.
                                 return enabled ? registerAutostart(m_setup.executable, m_setup.configHome)
                                                : unregisterAutostart(m_setup.executable, m_setup.configHome);
                               }}),
      m_store(std::make_unique<IniSettingsStore>(settings)) {
  // When the caller gives no way to end the program, an accepted update ends the Qt event loop
  // instead.
  if (!m_endProgram) m_endProgram = [] { QCoreApplication::quit(); };
  // The stored choice holds from the start, not only after the next save.
  const TabVisibility tabs = readTabVisibility(m_settings);
  // Goes through setTabVisible, so a stored choice cannot hide the last visible tab.
  setTabVisible(kMemoTab, tabs.memoTab);
  setTabVisible(kSearchTab, tabs.searchTab);

  // Found by object name; without such a child nothing is connected here.
  if (auto* button = mainWindow.findChild<QAbstractButton*>("SettingsButton"))
    connect(button, &QAbstractButton::clicked, this, &SettingsController::openSettingsWindow);
  // Quitting closes the window first, so the panel is released while it still exists.
  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
    // Closing emits closing, which reverts an unsaved preview and releases the hold; the reset
    // after it covers the case where no window is open.
    if (m_window) m_window->close();
    m_hold.reset();
  });
}

SettingsController::~SettingsController() {
  // The QPointer turns null once the window has deleted itself on close (WA_DeleteOnClose), so
  // this deletes only a window that is still open and is a no-op otherwise.
  delete m_window.data();
}

SettingsWindow* SettingsController::settingsWindow() const {
  return m_window;
}

void SettingsController::setTabVisible(int tab, bool visible) {
  QTabWidget* tabs = m_mainWindow.workspaceTabs();
  // Out-of-range indexes and requests that would change nothing return here, before the snapshot
  // below is taken.
  if (tab < 0 || tab >= tabs->count() || tabs->isTabVisible(tab) == visible) return;
  if (!visible) {
    std::vector<bool> shown;
    // Snapshot of every tab's visibility. For example, [shown, hidden, hidden] with tab 0 to hide
    // makes mayHideTab false, and the tab stays shown.
    for (int i = 0; i < tabs->count(); ++i) shown.push_back(tabs->isTabVisible(i));
    if (!mayHideTab(shown, tab)) return;
  }
  tabs->setTabVisible(tab, visible);
}

void SettingsController::openSettingsWindow() {
  // One window at a time: a second click brings the existing window forward instead of building
  // another.
  if (m_window) {
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    return;
  }
  // The hold is taken before the window exists, so the panel cannot hide itself while the window
  // is being built and shown.
  m_hold = openDialogScope(m_holdPanel);
  m_window = new SettingsWindow(&m_mainWindow);
  // open() also records the live style and transparency that close() restores, so it runs before
  // any preview signal is connected.
  m_window->showValues(m_form.open());
  m_window->applyColours(m_current.styleIndex);
  m_window->setTransparencyStep(m_current.transparencyLevel);
  connectWindow();
  // Placed after building, because the position uses the window's fixed size and the main window's
  // current frame.
  placeBesideMainWindow();
  m_window->show();
  m_window->raise();
  m_window->activateWindow();
}

void SettingsController::connectWindow() {
  SettingsWindow* window = m_window;
  // The form updates m_current and the main window through its hooks, and the window then takes
  // the resulting value. For example, item 3 becomes style 6.
  connect(window, &SettingsWindow::styleSelected, this, [this](int item) {
    m_form.selectStyle(item);
    if (m_window) m_window->applyColours(m_current.styleIndex);
  });
  connect(window, &SettingsWindow::transparencySelected, this, [this](int item) {
    m_form.selectTransparency(item);
    if (m_window) m_window->setTransparencyStep(m_current.transparencyLevel);
  });
  connect(window, &SettingsWindow::browseBrowserClicked, this, &SettingsController::browseBrowser);
  connect(window, &SettingsWindow::browseRingClicked, this, &SettingsController::browseRing);
  connect(window, &SettingsWindow::saveClicked, this, &SettingsController::save);
  connect(window, &SettingsWindow::updateCheckClicked, this, &SettingsController::checkForUpdate);
  connect(window, &SettingsWindow::hotkeysClicked, this, &SettingsController::openGlobalKeysDialog);
  // Closing by button, Escape or save reaches here through closeEvent, so an unsaved preview is
  // undone and the hold dropped.
  connect(window, &SettingsWindow::closing, this, [this] {
    m_form.close();
    releasePanel();
  });
}

void SettingsController::placeBesideMainWindow() {
  const QRect panel = m_mainWindow.frameGeometry();
  const QScreen* screen = m_mainWindow.screen() ? m_mainWindow.screen() : QGuiApplication::primaryScreen();
  // Without any screen the room is a 32768-pixel square, so in practice no limit applies.
  const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15);
  // The room needed counts one gap on each side of the window.
  const int width = SettingsWindow::kWidth + 2 * kGapToPanel;
  int x = panel.right() + kGapToPanel;
  // The window goes right of the panel by default. If that overflows the screen and the left side
  // has room, it moves left so its right edge sits kGapToPanel from the panel. For example, a
  // panel left edge of 900 gives x = 894 − kWidth.
  if (x + width > room.right() && panel.left() - width >= room.left()) x = panel.left() - width + kGapToPanel;
  // The top follows the panel but stays on screen. std::max keeps the upper bound at or above the
  // lower one when the screen is shorter than the window, as std::clamp requires.
  const int y = std::clamp(panel.top(), room.top(), std::max(room.top(), room.bottom() - SettingsWindow::kHeight));
  m_window->move(x, y);
}

void SettingsController::applyColourStyle(int styleIndex) {
  m_mainWindow.applyColourStyle(styleIndex);
  // Open memo editors are restyled too; without a MemoController child only the main window
  // changes.
  if (auto* memos = m_mainWindow.findChild<MemoController*>()) memos->restyleEditors();
}

void SettingsController::browseBrowser() {
  const std::string path = m_platform.ui->openFileDialog("", "");
  // A cancelled dialog returns an empty path and leaves the box as it was; m_window is checked
  // because the window can be gone by then.
  if (!path.empty() && m_window) m_window->setBrowserPath(QString::fromStdString(path));
}

void SettingsController::browseRing() {
  // What the sound player decodes; MIDI would need a synthesiser it does not have.
  const std::string path = m_platform.ui->openFileDialog(
      "", "声音文件(*.wav;*.ogg;*.mp3;*.flac) (*.wav *.WAV *.ogg *.OGG *.mp3 *.MP3 *.flac *.FLAC)");
  if (!path.empty() && m_window) m_window->setRingFile(QString::fromStdString(path));
}

void SettingsController::save() {
  if (!m_window) return;
  // On success close() emits closing, and form.close() then finds the saved style equal to the
  // live one, so it reverts nothing.
  if (m_form.save(m_window->values()) && m_window) m_window->close();
}

void SettingsController::checkForUpdate() {
  VersionCheckSetup check;
  check.runDir = m_setup.runDir;
  // Only the executable's file name goes to the check; the folder comes from runDir.
  check.executableName = m_setup.executable.filename().string();
  // m_endProgram lets an accepted update end the program the ordinary way.
  updateButtonCheck(check, *m_store, *m_platform.ui, *m_platform.processes, m_endProgram);
}

void SettingsController::releasePanel() {
  // The hold ends only once the mouse watch has seen the click that closed the window.
  m_hold.reset();
}

void SettingsController::openGlobalKeysDialog() {
  // The dialog is modal and sits over the settings window when one is open, otherwise over the
  // main window. The stored keys are read fresh from the ini file on each opening.
  GlobalKeysDialog dialog(
      readGlobalKeys(m_settings), *m_platform.ui, [this](const GlobalKeyTable& keys) { return acceptGlobalKeys(keys); },
      m_window ? static_cast<QWidget*>(m_window.data()) : &m_mainWindow, m_keyRecording);
  dialog.exec();
}

bool SettingsController::acceptGlobalKeys(const GlobalKeyTable& keys) {
  // Asked before anything is released or stored: a key another program holds leaves the old
  // keys working and the dialog open for another choice.
  if (m_applyGlobalKeys) {
    const std::vector<std::string> taken = m_applyGlobalKeys(keys);
    if (!taken.empty()) {
      std::string names;
      // Names are joined with an ideographic comma, so {A, B} gives "A、B".
      for (const std::string& name : taken) names += (names.empty() ? "" : "、") + name;
      m_platform.ui->messageBox("以下快捷键已被其它程序占用：" + names + "。\n原来的快捷键仍然有效，请换一个组合键。");
      return false;
    }
  }
  // Reached only after the applier accepted every key. Without an applier the keys are just stored
  // and take effect at the next start.
  if (!writeGlobalKeys(m_settings, keys)) {
    m_platform.ui->messageBox(kSaveFailedMessage);
    return false;
  }
  return true;
}

}  // namespace lz
