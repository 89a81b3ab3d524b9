#pragma once

#include <QFileSystemWatcher>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QStringList>
#include <QTimer>

#include "common/KeyPause.h"
#include "common/RegionSelector.h"
#include "platform/linux/XcbHotkeys.h"
#include "screenshot/DozizSettings.h"

namespace lz::tools {
class ToolTray;
}

namespace lz::doziz {

// The resident screenshot tool: two global keys (snip, paste) from config.ini beside the
// executable, the region selection, the clipboard, saving, and the pinned pictures.
class DozizApp : public QObject {
  Q_OBJECT
 public:
  explicit DozizApp(QString configPath, QObject* parent = nullptr);
  ~DozizApp() override;

  // Arguments of a start (this one's or a later start's): "--snip" selects at once, "--paste"
  // pins the last capture, "--keys-off PID" / "--keys-on" pause the global keys (KeyPause);
  // nothing else shows anything.
  void handleArguments(const QStringList& arguments);

  void snip();
  void paste();

 private:
  void loadHotkeys();
  void remember(const QImage& picture, const QRect& place);
  void copyPicture(const QImage& picture);
  void savePicture(const QImage& picture);

  QString m_configPath;
  XcbHotkeys m_hotkeys;
  tools::KeyPause m_keyPause{[this](bool off) { m_hotkeys.setSuspended(off); }};
  tools::RegionSelector m_selector;
  tools::ToolTray* m_tray = nullptr;
  QFileSystemWatcher m_watcher;
  QTimer m_reload;
  DozizHotkeys m_keys;
  bool m_keysLoaded = false;
  std::vector<std::string> m_refused;  // told once, until the file changes again
  int m_snipId = 0;
  int m_pasteId = 0;
  QImage m_last;
  QRect m_lastPlace;
};

}  // namespace lz::doziz
