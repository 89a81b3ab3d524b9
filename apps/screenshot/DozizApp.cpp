/*
 * Runs the resident screenshot tool, where two global keys from the settings file trigger a region
 * selection or a pin, and the tray menu offers the same two actions. A selection is stored in
 * m_last and m_lastPlace before it is copied or saved, so a later paste pins it where it was
 * taken. The settings file and its folder are watched, and each change restarts a short timer
 * whose timeout re-reads the keys and re-registers them when they differ. Pinned windows send
 * their copy and save requests back here, where the clipboard and the save dialog are handled.
 */
#include "screenshot/DozizApp.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QSaveFile>
#include <QScreen>
#include <cstdio>
#include <ctime>
#include <iostream>

#include "common/SaveDialog.h"
#include "common/ToolTray.h"
#include "screenshot/PinWindow.h"

namespace lz::doziz {
namespace {

// Tray icon: a white dashed square drawn through toolIcon on the tool's blue.
QIcon dozizIcon() {
  return tools::toolIcon(QColor(30, 144, 255), [](QPainter& painter) {
    painter.setPen(QPen(Qt::white, 2, Qt::DashLine));
    painter.drawRect(QRectF(8, 8, 16, 16));
  });
}

std::filesystem::path homePath() {
  return std::filesystem::path(QDir::homePath().toStdString());
}

// Suggested save path: the folder chosen by snapshotFolder from user-dirs.dirs under
// XDG_CONFIG_HOME (or ~/.config when that is unset), plus a name stamped with the local time. An
// unreadable file just gives empty text, so the fallbacks apply.
QString defaultSavePath() {
  const std::filesystem::path home = homePath();
  QString userDirs;
  QFile file(QDir(qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + "/.config")).filePath("user-dirs.dirs"));
  if (file.open(QIODevice::ReadOnly)) userDirs = QString::fromUtf8(file.readAll());
  const std::filesystem::path folder = snapshotFolder(home, userDirs.toStdString());
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's struct rather than a shared static one.
  localtime_r(&now, &local);
  return QString::fromStdString((folder / defaultSnapshotName(local)).string());
}

}  // namespace

DozizApp::DozizApp(QString configPath, QObject* parent) : QObject(parent), m_configPath(std::move(configPath)) {
  m_selector.setTitle(QStringLiteral("doziz 截图"));
  m_selector.setHint(QStringLiteral("拖动选择区域 · Enter 或双击复制 · Ctrl+S 保存 · 方向键微调 · Esc 或右键取消"));
  m_selector.setSaveEnabled(true);
  connect(&m_selector, &tools::RegionSelector::selected, this, [this](const QImage& picture, const QRect& place) {
    remember(picture, place);
    copyPicture(picture);
  });
  connect(&m_selector, &tools::RegionSelector::saveRequested, this, [this](const QImage& picture, const QRect& place) {
    remember(picture, place);
    savePicture(picture);
  });

  // The handler compares the fired id with the two ids stored by loadHotkeys and dispatches to
  // snip or paste.
  m_hotkeys.setHandler([this](int id) {
    if (id == m_snipId)
      snip();
    else if (id == m_pasteId)
      paste();
  });
  loadHotkeys();

  // The panel rewrites config.ini at each of its starts, and a user may edit it: take the keys
  // again when it changes. It is replaced as a whole, so the folder is watched as well.
  m_reload.setSingleShot(true);
  m_reload.setInterval(200);
  connect(&m_reload, &QTimer::timeout, this, &DozizApp::loadHotkeys);
  m_watcher.addPath(QFileInfo(m_configPath).absolutePath());
  if (QFileInfo::exists(m_configPath)) m_watcher.addPath(m_configPath);
  const auto changed = [this] {
    // A file replaced as a whole drops out of the watcher, so it is added again once it exists
    // anew.
    if (QFileInfo::exists(m_configPath) && !m_watcher.files().contains(m_configPath)) m_watcher.addPath(m_configPath);
    m_reload.start();
  };
  connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, changed);
  connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, changed);

  m_tray = new tools::ToolTray(dozizIcon(), QStringLiteral("截图工具"), this);
  // Action 0 of the tray menu is taken as the quit item; snip, paste and a separator are inserted
  // in front of it.
  QAction* quit = m_tray->menu()->actions().value(0);
  auto* snipAction = new QAction(QStringLiteral("截图"), m_tray->menu());
  connect(snipAction, &QAction::triggered, this, &DozizApp::snip);
  auto* pasteAction = new QAction(QStringLiteral("贴图"), m_tray->menu());
  connect(pasteAction, &QAction::triggered, this, &DozizApp::paste);
  m_tray->menu()->insertAction(quit, snipAction);
  m_tray->menu()->insertAction(quit, pasteAction);
  m_tray->menu()->insertSeparator(quit);
  connect(m_tray, &tools::ToolTray::activated, this, &DozizApp::snip);
  // Queued, so prepare runs once the event loop is running rather than inside the constructor.
  QMetaObject::invokeMethod(
      this, [this] { m_selector.prepare(); }, Qt::QueuedConnection);
}

DozizApp::~DozizApp() = default;

void DozizApp::loadHotkeys() {
  std::vector<std::string> refused;
  const DozizHotkeys keys = readDozizHotkeys(m_configPath.toStdString(), &refused);
  // The box appears only when the refused lines differ from the last reload's, so saving the same
  // bad file twice warns once. A clean reload empties m_refused, so the same problem warns again
  // if it returns.
  if (!refused.empty() && refused != m_refused) {
    QString text;
    for (const std::string& line : refused) text += QString::fromStdString(line) + QLatin1Char('\n');
    std::cerr << "doziz: " << text.toStdString();
    // Said where the person who edited the file looks; the tool goes on with the default.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("截图工具"), text.trimmed());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
  }
  m_refused = refused;
  // Unchanged keys keep their registration. Otherwise both old ids (0 on the first load) are
  // released before the new keys are grabbed.
  if (m_keysLoaded && keys == m_keys) return;
  m_hotkeys.unregisterHotkey(m_snipId);
  m_hotkeys.unregisterHotkey(m_pasteId);
  m_keys = keys;
  m_keysLoaded = true;
  // Judging by the checks below, a result of 0 means the key was not grabbed; that id stays 0 and
  // is reported with the key's text.
  m_snipId = m_hotkeys.registerHotkey(keys.snip.modifiers, keys.snip.virtualKey);
  m_pasteId = m_hotkeys.registerHotkey(keys.paste.modifiers, keys.paste.virtualKey);
  // A tool without a window can only say this on its output.
  if (m_snipId == 0) std::cerr << "doziz: 截图快捷键 " << hotkeyText(keys.snip) << " 无法注册（已被占用或不支持）\n";
  if (m_pasteId == 0) std::cerr << "doziz: 贴图快捷键 " << hotkeyText(keys.paste) << " 无法注册（已被占用或不支持）\n";
}

void DozizApp::handleArguments(const QStringList& arguments) {
  // When KeyPause takes the arguments, nothing else runs. Otherwise --snip and --paste run in the
  // order given and anything else is ignored.
  if (m_keyPause.handle(arguments)) return;
  for (const QString& argument : arguments) {
    if (argument == QLatin1String("--snip"))
      snip();
    else if (argument == QLatin1String("--paste"))
      paste();
  }
}

void DozizApp::snip() {
  // A second trigger while a selection is open does nothing.
  if (m_selector.isActive()) return;
  if (!m_selector.start()) std::fprintf(stderr, "doziz: the screens could not be read\n");
}

void DozizApp::paste() {
  // A remembered selection is pinned at its own place; each paste opens another PinWindow.
  QImage picture = m_last;
  QRect place = m_lastPlace;
  if (picture.isNull()) {
    // Nothing captured yet: a picture on the clipboard is pinned at the pointer instead.
    picture = QGuiApplication::clipboard()->image();
    if (picture.isNull()) return;
    // Its pixels are taken as the screen's own, as a capture's are.
    if (const QScreen* screen = QGuiApplication::screenAt(QCursor::pos()))
      picture.setDevicePixelRatio(screen->devicePixelRatio());
    // With a device pixel ratio of 2, a 400x200 clipboard image gets a 200x100 window whose
    // top-left is at the pointer.
    place = QRect(QCursor::pos(), picture.deviceIndependentSize().toSize());
  }
  // It has no parent, and because PinWindow sets WA_DeleteOnClose, closing it frees it.
  auto* pin = new PinWindow(picture, place);
  connect(pin, &PinWindow::copyRequested, this, &DozizApp::copyPicture);
  connect(pin, &PinWindow::saveRequested, this, &DozizApp::savePicture);
  pin->show();
  pin->raise();
  pin->activateWindow();
}

void DozizApp::remember(const QImage& picture, const QRect& place) {
  m_last = picture;
  m_lastPlace = place;
}

void DozizApp::copyPicture(const QImage& picture) {
  QGuiApplication::clipboard()->setImage(picture);
}

void DozizApp::savePicture(const QImage& picture) {
  const QString path = tools::askSaveFileName(nullptr, QStringLiteral("保存截图"), defaultSavePath(),
                                              QStringLiteral("PNG 图片 (*.png)"), QStringLiteral("png"));
  // An empty path from the dialog writes nothing.
  if (path.isEmpty()) return;
  // Written beside the target and put in place once complete: a full disk leaves the old file.
  QSaveFile file(path);
  // If opening, encoding or committing fails, one warning naming the path is shown; QSaveFile
  // leaves the target as it was.
  if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit())
    QMessageBox::warning(nullptr, QStringLiteral("截图工具"), QStringLiteral("无法保存图片：%1").arg(path));
}

}  // namespace lz::doziz
