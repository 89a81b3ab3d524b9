#include "WorkbookLoader.h"

#include <QFile>
#include <QFileInfo>

namespace tabvelo {
namespace {

const QByteArray kZipMagic("PK\x03\x04", 4);
const QByteArray kEmptyZipMagic("PK\x05\x06", 4);
const QByteArray kOleMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// An encrypted workbook is an OLE compound file holding the streams "EncryptionInfo" and
// "EncryptedPackage"; their names are stored in UTF-16 in the directory sectors.
bool oleHoldsEncryptedPackage(QFile& file) {
  const QByteArray name = QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
  file.seek(0);
  QByteArray carry;
  while (!file.atEnd()) {
    const QByteArray block = carry + file.read(1 << 20);
    if (block.contains(name)) return true;
    carry = block.right(name.size());
    if (block.size() <= name.size()) break;
  }
  return false;
}

}  // namespace

LoadResult loadWorkbook(const QString& path, const LoadProgress& progress) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {nullptr, {LoadErrorKind::Unreadable, file.errorString()}};
  const QByteArray head = file.read(8);
  if (head.startsWith(kOleMagic)) {
    if (oleHoldsEncryptedPackage(file)) return {nullptr, {LoadErrorKind::Encrypted, {}}};
    return {nullptr, {LoadErrorKind::OldFormat, {}}};
  }
  file.close();
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (head.startsWith(kZipMagic) || head.startsWith(kEmptyZipMagic) || suffix == QLatin1String("xlsx") ||
      suffix == QLatin1String("xlsm"))
    return readXlsx(path, progress);
  if (suffix == QLatin1String("xls")) return {nullptr, {LoadErrorKind::Damaged, QStringLiteral("无法识别的文件内容")}};
  return readCsv(path, progress);
}

QString loadErrorMessage(const QString& path, const LoadError& error) {
  const QString name = QFileInfo(path).fileName();
  switch (error.kind) {
    case LoadErrorKind::None:
      return {};
    case LoadErrorKind::Unreadable:
      return QStringLiteral("无法打开“%1”：无法读取文件（%2）。").arg(name, error.detail);
    case LoadErrorKind::Damaged:
      return QStringLiteral("无法打开“%1”：文件已损坏或不是有效的 Excel 工作簿（%2）。").arg(name, error.detail);
    case LoadErrorKind::Encrypted:
      return QStringLiteral("无法打开“%1”：文件受密码保护（已加密）。请在 Excel 中取消密码并另存后再打开。").arg(name);
    case LoadErrorKind::OldFormat:
      return QStringLiteral("无法打开“%1”：这是旧版 Excel 97-2003 格式（.xls），请另存为 .xlsx 或 .csv 后再打开。")
          .arg(name);
    case LoadErrorKind::Cancelled:
      return QStringLiteral("已取消打开“%1”。").arg(name);
    case LoadErrorKind::NoSheets:
      return QStringLiteral("无法打开“%1”：工作簿中没有工作表。").arg(name);
  }
  return {};
}

}  // namespace tabvelo
