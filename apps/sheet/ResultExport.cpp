/*
 * Writes a TableData out as tab-separated text, as CSV, or as an .xlsx workbook. Both file exports
 * refuse a target that resolves to one of the protected paths, poll an optional cancel flag every
 * 4096 rows, and report failures in *error. They write through the atomic-file helpers, so the
 * target is replaced only by a finished file. CSV is built in memory as one string, while .xlsx
 * streams cells in row order through libxlsxwriter into a temporary file that is committed at the
 * end.
 */
#include "ResultExport.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "NumberRules.h"
#include "settings/AtomicFile.h"

namespace tabvelo {
namespace {

// Limits of the .xlsx format: the header takes one row, leaving 1048575 for data, and a cell holds
// at most 32767 characters.
constexpr int kXlsxMaxRows = 1048576;
constexpr int kXlsxMaxColumns = 16384;
constexpr int kXlsxMaxText = 32767;

// Compares resolved paths, so a relative path or a symbolic link to an open source file is caught;
// paths that do not exist yet fall back to their absolute form.
bool isProtected(const QString& path, const QStringList& protectedPaths) {
  const QFileInfo target(path);
  const QString canonical = target.exists() ? target.canonicalFilePath() : target.absoluteFilePath();
  for (const QString& source : protectedPaths) {
    const QFileInfo info(source);
    if (canonical == (info.exists() ? info.canonicalFilePath() : info.absoluteFilePath())) return true;
  }
  return false;
}

// A field holding the separator, a double quote or a line break is wrapped in quotes with its
// quotes doubled, so say "x" becomes "say ""x"""; other fields pass through unchanged.
QString quoted(const QString& field, QChar separator) {
  if (!field.contains(separator) && !field.contains(QLatin1Char('"')) && !field.contains(QLatin1Char('\n')) &&
      !field.contains(QLatin1Char('\r')))
    return field;
  QString out = field;
  out.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + out + QLatin1Char('"');
}

bool isSet(const std::atomic<bool>* flag) {
  return flag && flag->load(std::memory_order_relaxed);
}

QString joined(const TableData& table, QChar separator, const QString& lineEnd,
               const std::atomic<bool>* cancel = nullptr) {
  QString out;
  for (int column = 0; column < table.columnCount(); ++column) {
    if (column) out += separator;
    out += quoted(table.headerText(column), separator);
  }
  out += lineEnd;
  for (int row = 0; row < table.rowCount(); ++row) {
    // The flag is read only at rows 0, 4096, 8192 and so on; on cancel the partial text is
    // dropped.
    if ((row & 0xFFF) == 0 && isSet(cancel)) return {};
    for (int column = 0; column < table.columnCount(); ++column) {
      if (column) out += separator;
      out += quoted(table.displayText(row, column), separator);
    }
    out += lineEnd;
  }
  return out;
}

QString cancelledMessage(const QString& path) {
  return QStringLiteral("已取消导出“%1”。").arg(QFileInfo(path).fileName());
}

}  // namespace

QString toTabSeparated(const TableData& table) {
  return joined(table, QLatin1Char('\t'), QStringLiteral("\n"));
}

bool exportCsv(const TableData& table, const QString& path, const QStringList& protectedPaths, QString* error,
               const std::atomic<bool>* cancel) {
  if (isProtected(path, protectedPaths)) {
    *error = QStringLiteral("不能覆盖已打开的源文件“%1”，请换一个文件名。").arg(QFileInfo(path).fileName());
    return false;
  }
  const QString text = joined(table, QLatin1Char(','), QStringLiteral("\r\n"), cancel);
  // The flag is read again rather than testing the text, so a cancel raised after joined's last
  // check still stops the write.
  if (isSet(cancel)) {
    *error = cancelledMessage(path);
    return false;
  }
  // The byte order mark lets desktop spreadsheet programs read the Chinese text as UTF-8.
  const QByteArray bytes = "\xEF\xBB\xBF" + text.toUtf8();
  if (!lz::replaceFileAtomically(QFile::encodeName(path).toStdString(),
                                 std::string_view(bytes.constData(), bytes.size()))) {
    *error = QStringLiteral("无法写入“%1”：%2")
                 .arg(QFileInfo(path).fileName(), QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  return true;
}

bool exportXlsx(const TableData& table, const QString& path, const QStringList& protectedPaths, QString* error,
                const std::atomic<bool>* cancel) {
  const QString name = QFileInfo(path).fileName();
  if (isProtected(path, protectedPaths)) {
    *error = QStringLiteral("不能覆盖已打开的源文件“%1”，请换一个文件名。").arg(name);
    return false;
  }
  // One row is reserved for the header, so 1048575 result rows is the most that fits.
  if (table.rowCount() + 1 > kXlsxMaxRows || table.columnCount() > kXlsxMaxColumns) {
    *error = QStringLiteral("结果有 %1 行，超出 .xlsx 的上限（1048575 行），请导出为 .csv。").arg(table.rowCount());
    return false;
  }
  // libxlsxwriter writes the whole archive at once; it goes to a temporary name first.
  lz::ReplacingFile replacing(QFile::encodeName(path).toStdString());
  if (!replacing.isOpen()) {
    *error = QStringLiteral("无法写入“%1”。").arg(name);
    return false;
  }
  const std::string temporaryName = replacing.temporaryPath().string();

  lxw_workbook_options options{};
  // Constant-memory mode writes rows out as it goes, so cells must be written strictly row by row,
  // as the loop below does.
  options.constant_memory = LXW_TRUE;
  const QByteArray tmpDir = QFile::encodeName(QDir::tempPath());
  options.tmpdir = const_cast<char*>(tmpDir.constData());
  lxw_workbook* workbook = workbook_new_opt(temporaryName.c_str(), &options);
  if (!workbook) {
    *error = QStringLiteral("无法写入“%1”。").arg(name);
    return false;
  }
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "查询结果");
  lxw_format* bold = workbook_add_format(workbook);
  format_set_bold(bold);
  lxw_format* dateFormat = workbook_add_format(workbook);
  format_set_num_format(dateFormat, "yyyy-mm-dd");
  lxw_format* dateTimeFormat = workbook_add_format(workbook);
  format_set_num_format(dateTimeFormat, "yyyy-mm-dd hh:mm:ss");
  lxw_format* timeFormat = workbook_add_format(workbook);
  format_set_num_format(timeFormat, "hh:mm:ss");
  lxw_format* durationFormat = workbook_add_format(workbook);
  format_set_num_format(durationFormat, "[h]:mm:ss");

  // The limit is counted in UTF-16 units of the QString, and a temporary UTF-8 copy is handed to
  // the writer.
  auto writeText = [&](int row, int column, QString text, lxw_format* format) {
    if (text.size() > kXlsxMaxText) text.truncate(kXlsxMaxText);
    worksheet_write_string(sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                           text.toUtf8().constData(), format);
  };
  for (int column = 0; column < table.columnCount(); ++column) writeText(0, column, table.headerText(column), bold);
  worksheet_freeze_panes(sheet, 1, 0);
  bool cancelled = false;
  for (int row = 0; row < table.rowCount() && !cancelled; ++row) {
    // A cancel ends the loop after the current row; the workbook is still closed below before the
    // error is reported.
    if ((row & 0xFFF) == 0) cancelled = isSet(cancel);
    const auto r = static_cast<lxw_row_t>(row + 1);
    for (int column = 0; column < table.columnCount(); ++column) {
      const auto c = static_cast<lxw_col_t>(column);
      const CellKind kind = table.kind(row, column);
      // Dates, times and durations are written as serial numbers with a matching number format, so
      // they stay dates in the file rather than text; a Boolean is true for any nonzero number.
      switch (kind) {
        case CellKind::Empty:
          break;
        case CellKind::Number:
          worksheet_write_number(sheet, r, c, table.number(row, column), nullptr);
          break;
        case CellKind::Boolean:
          worksheet_write_boolean(sheet, r, c, table.number(row, column) != 0, nullptr);
          break;
        case CellKind::Date:
          worksheet_write_number(sheet, r, c, table.number(row, column), dateFormat);
          break;
        case CellKind::DateTime:
          worksheet_write_number(sheet, r, c, table.number(row, column), dateTimeFormat);
          break;
        case CellKind::Time:
          worksheet_write_number(sheet, r, c, table.number(row, column), timeFormat);
          break;
        case CellKind::Duration:
          worksheet_write_number(sheet, r, c, table.number(row, column), durationFormat);
          break;
        case CellKind::Text:
        case CellKind::Error:
          writeText(row + 1, column, table.text(row, column).toString(), nullptr);
          break;
      }
    }
  }
  // Cancellation is checked before the close status, so a cancel is reported as such even if
  // closing failed too.
  const lxw_error status = workbook_close(workbook);
  if (cancelled) {
    *error = cancelledMessage(path);
    return false;  // the temporary file goes with `replacing`
  }
  if (status != LXW_NO_ERROR) {
    *error = QStringLiteral("无法写入“%1”：%2").arg(name, QString::fromUtf8(lxw_strerror(status)));
    return false;
  }
  if (!replacing.commit()) {
    *error = QStringLiteral("无法写入“%1”。").arg(name);
    return false;
  }
  return true;
}

}  // namespace tabvelo
