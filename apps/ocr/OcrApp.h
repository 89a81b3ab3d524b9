#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <memory>

#include "OcrConfig.h"
#include "common/KeyPause.h"

namespace lz {
class XcbHotkeys;
namespace tools {
class RegionSelector;
class ToolTray;
}  // namespace tools
}  // namespace lz

namespace lz::ocr {

class OcrWorker;
class ResultWindow;

// The resident tool: the global key starts a region selection, the picture goes to the
// recognition thread, and the result window shows the text.
class OcrApp : public QObject {
  Q_OBJECT
 public:
  explicit OcrApp(OcrConfig config);
  ~OcrApp() override;

  // Grabs the key; false (with a note on stderr) when the text is no key or another program
  // holds it. The tool keeps running for the tray and for "--select".
  [[nodiscard]] bool grabHotkey();
  // A later start's arguments: "--select" starts a selection, as the key does; "--keys-off PID"
  // and "--keys-on" pause the key (KeyPause).
  void handleMessage(const QStringList& arguments);

  void startSelection();

 private:
  void recognise(const QImage& picture, const QRect& region);
  void showResult(quint64 request, const QString& text, const QString& error);
  void openTranslation(const QString& text);

  OcrConfig m_config;
  std::unique_ptr<XcbHotkeys> m_hotkeys;
  tools::KeyPause* m_keyPause = nullptr;
  tools::ToolTray* m_tray = nullptr;
  QThread m_thread;
  OcrWorker* m_worker = nullptr;
  tools::RegionSelector* m_selector = nullptr;
  std::unique_ptr<ResultWindow> m_result;
  quint64 m_lastRequest = 0;
};

}  // namespace lz::ocr
