/*
 * Chooses a reader for a file by its leading bytes, then by its extension, and turns every failure
 * into a LoadError whose detail feeds the message. loadWorkbook wraps openByContent in catches for
 * LoadRefused, allocation failure and other standard exceptions. loadErrorMessage then builds the
 * text shown for each error kind, naming only the file, not its folder.
 */
#include "WorkbookLoader.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <new>

namespace tabvelo {
namespace {

const QByteArray kZipMagic("PK\x03\x04", 4);
const QByteArray kEmptyZipMagic("PK\x05\x06", 4);
const QByteArray kOleMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// An encrypted workbook is an OLE compound file holding the streams "EncryptionInfo" and
// "EncryptedPackage"; their names are stored in UTF-16 in the directory sectors.
bool oleHoldsEncryptedPackage(QFile& file) {
  // The stream name in UTF-16LE, each ASCII letter followed by a zero byte. The explicit length
  // keeps the embedded zero bytes.
  const QByteArray name = QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
  file.seek(0);
  QByteArray carry;
  while (!file.atEnd()) {
    // Reads 1 MiB at a time and carries over the last name-length bytes of the previous block, so
    // a name split across two reads is still found.
    const QByteArray block = carry + file.read(1 << 20);
    if (block.contains(name)) return true;
    carry = block.right(name.size());
    // Stops once a read adds nothing beyond the carried bytes.
    if (block.size() <= name.size()) break;
  }
  return false;
}

}  // namespace

std::size_t defaultMemoryBudget() {
  // Half of physical memory, capped at 4 GiB. With 8 GiB of RAM this gives 4 GiB, with 4 GiB it
  // gives 2 GiB, and a failed query falls back to 2 GiB.
  constexpr std::size_t kCeiling = std::size_t{4} << 30;
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return std::size_t{2} << 30;
  // Halving the page count before multiplying keeps the product smaller.
  return std::min(kCeiling, static_cast<std::size_t>(pages) / 2 * static_cast<std::size_t>(pageSize));
}

namespace {

LoadResult openByContent(const QString& path, const LoadProgress& progress) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {nullptr, {LoadErrorKind::Unreadable, file.errorString()}};
  const QByteArray head = file.read(8);
  // Every OLE file is refused. Encrypted ones get their own message, and the rest are reported as
  // the old binary format.
  if (head.startsWith(kOleMagic)) {
    if (oleHoldsEncryptedPackage(file)) return {nullptr, {LoadErrorKind::Encrypted, {}}};
    return {nullptr, {LoadErrorKind::OldFormat, {}}};
  }
  // Closed before handing over, because both readers open the path themselves.
  file.close();
  const QString suffix = QFileInfo(path).suffix().toLower();
  // A ZIP signature under any name, or an .xlsx or .xlsm name without one, goes to the xlsx
  // reader. Its own checks then report a file that is not a valid archive.
  if (head.startsWith(kZipMagic) || head.startsWith(kEmptyZipMagic) || suffix == QLatin1String("xlsx") ||
      suffix == QLatin1String("xlsm"))
    return readXlsx(path, progress);
  // An .xls name whose content is neither OLE nor ZIP is reported as damaged instead of being read
  // as text. Every other file is read as CSV.
  if (suffix == QLatin1String("xls")) return {nullptr, {LoadErrorKind::Damaged, QStringLiteral("无法识别的文件内容")}};
  return readCsv(path, progress);
}

}  // namespace

LoadResult loadWorkbook(const QString& path, const LoadProgress& progress) {
  // Loads run on worker threads: an exception that left here would end the whole program and
  // every other open workbook with it.
  try {
    return openByContent(path, progress);
  } catch (const LoadRefused& refused) {
    // A refused load carries no partial workbook. The budget goes into the message in MiB, as
    // bytes >> 20.
    if (refused.reason == LoadRefused::Reason::BeyondLimits) return {nullptr, {LoadErrorKind::BeyondLimits, {}}};
    return {nullptr, {LoadErrorKind::OverBudget, QString::number(refused.bytes >> 20)}};
  } catch (const std::bad_alloc&) {
    return {nullptr, {LoadErrorKind::OutOfMemory, {}}};
  } catch (const std::exception& error) {
    // Any other standard exception becomes a damaged-file error with its message as the detail.
    return {nullptr, {LoadErrorKind::Damaged, QString::fromLocal8Bit(error.what())}};
  }
}

// None yields an empty string. Unreadable, Damaged and OverBudget put error.detail into the
// message; every other kind uses only the file name.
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
    case LoadErrorKind::BeyondLimits:
      return QStringLiteral("无法打开“%1”：表格超出 Excel 的上限（1048576 行 × 16384 列）。").arg(name);
    case LoadErrorKind::OverBudget:
      return QStringLiteral("无法打开“%1”：表格太大，所需内存超过单个工作簿 %2 MB 的上限。").arg(name, error.detail);
    case LoadErrorKind::OutOfMemory:
      return QStringLiteral("无法打开“%1”：内存不足。请关闭其他工作簿或程序后再试。").arg(name);
  }
  return {};
}

}  // namespace tabvelo
