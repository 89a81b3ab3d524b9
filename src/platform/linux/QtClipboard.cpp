/*
 * Writes to and reads from the system clipboard through QGuiApplication, by MIME type; without a
 * clipboard, writing returns false and reading gives nullopt.
 */
#include "platform/linux/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace lz {

// Each entry becomes one format of a single QMimeData, so all formats are offered together and
// replace what the clipboard held; bytes go in unconverted.
bool QtClipboard::setFormats(const std::map<std::string, std::string>& formats) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  auto* mime = new QMimeData;
  for (const auto& [type, bytes] : formats)
    mime->setData(QString::fromStdString(type), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  clipboard->setMimeData(mime);  // the clipboard owns it from here
  return true;
}

// nullopt when there is no clipboard, no data or no such format.
std::optional<std::string> QtClipboard::format(const std::string& mimeType) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
  const QString type = QString::fromStdString(mimeType);
  if (!mime || !mime->hasFormat(type)) return std::nullopt;
  return mime->data(type).toStdString();
}

}  // namespace lz
