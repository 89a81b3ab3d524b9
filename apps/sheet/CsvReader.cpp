// Reads comma-separated text: UTF-8 with or without a byte order mark, UTF-16 with one, and
// otherwise GB18030 (what Chinese desktop spreadsheets save as "CSV").
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <optional>
#include <string_view>

#include "NumberRules.h"
#include "WorkbookLoader.h"
#include "platform/TextCodec.h"

namespace tabvelo {
namespace {

// Decodes in slices so that 取消 is seen during a large file too; nullopt when cancelled.
std::optional<QString> decode(const QByteArray& bytes, const LoadProgress& progress) {
  constexpr qsizetype kSlice = 1 << 20;
  auto sliced = [&](QStringDecoder& decoder, qsizetype from) -> std::optional<QString> {
    QString text;
    text.reserve(bytes.size() - from);
    for (qsizetype pos = from; pos < bytes.size(); pos += kSlice) {
      if (progress.cancelled()) return std::nullopt;
      text += decoder.decode(QByteArrayView(bytes).sliced(pos, std::min(kSlice, bytes.size() - pos)));
    }
    return text;
  };
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    return sliced(decoder, 2);
  }
  QStringDecoder utf8(QStringDecoder::Utf8);
  const bool marked = bytes.startsWith("\xEF\xBB\xBF");
  auto text = sliced(utf8, marked ? 3 : 0);
  // Text marked as UTF-8 stays UTF-8; unmarked text that is no valid UTF-8 is GB18030.
  if (!text || marked || !utf8.hasError()) return text;
  const std::string converted = lz::gb18030ToUtf8(std::string_view(bytes.constData(), bytes.size()));
  return QString::fromUtf8(converted.data(), static_cast<qsizetype>(converted.size()));
}

// Comma unless the first line has more tabs or semicolons outside quotes.
QChar guessSeparator(const QString& text) {
  int commas = 0, tabs = 0, semicolons = 0;
  bool quoted = false;
  for (QChar c : text) {
    if (c == QLatin1Char('"')) quoted = !quoted;
    if (quoted) continue;
    if (c == QLatin1Char('\n')) break;
    if (c == QLatin1Char(',')) ++commas;
    if (c == QLatin1Char('\t')) ++tabs;
    if (c == QLatin1Char(';')) ++semicolons;
  }
  if (tabs > commas && tabs >= semicolons) return QLatin1Char('\t');
  if (semicolons > commas) return QLatin1Char(';');
  return QLatin1Char(',');
}

void storeField(Sheet& sheet, int row, int column, QStringView field, bool quoted) {
  if (field.isEmpty()) return;
  // A quoted field stays text as written; an unquoted one that reads as a number or a date
  // becomes one, so queries compare it as such and exports keep it.
  if (!quoted) {
    if (const auto number = parseNumber(field)) return sheet.setCell(row, column, CellKind::Number, *number);
    if (const auto date = parseDate(field)) return sheet.setCell(row, column, date->kind, date->serial);
  }
  sheet.setText(row, column, field);
}

}  // namespace

LoadResult readCsv(const QString& path, const LoadProgress& progress) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {nullptr, {LoadErrorKind::Unreadable, file.errorString()}};
  // The bytes and their decoded text are held at once while the cells are made.
  const auto budget = std::make_shared<MemoryBudget>(progress.memoryBudget);
  budget->charge(static_cast<std::size_t>(std::max<qint64>(file.size(), 0)) * 3);
  QByteArray bytes;
  bytes.reserve(static_cast<qsizetype>(file.size()));
  while (!file.atEnd()) {
    if (progress.cancelled()) return {nullptr, {LoadErrorKind::Cancelled, {}}};
    const QByteArray piece = file.read(4 << 20);
    if (piece.isEmpty()) break;
    bytes += piece;
  }
  file.close();
  progress.set(10);
  const std::optional<QString> decoded = decode(bytes, progress);
  if (!decoded) return {nullptr, {LoadErrorKind::Cancelled, {}}};
  const QString& text = *decoded;

  auto workbook = std::make_unique<Workbook>();
  workbook->strings->setBudget(budget);
  workbook->path = QFileInfo(path).absoluteFilePath();
  workbook->fileName = QFileInfo(path).fileName();
  auto sheet = std::make_unique<Sheet>(QFileInfo(path).completeBaseName(), workbook->strings);

  const QChar separator = guessSeparator(text);
  const qsizetype size = text.size();
  const QChar* data = text.constData();
  QString field;
  int row = 0, column = 0;
  unsigned fields = 0;
  qsizetype pos = 0;
  int lastPercent = 10;
  while (pos < size) {
    // One field.
    bool quoted = false;
    field.clear();
    if (data[pos] == QLatin1Char('"')) {
      quoted = true;
      ++pos;
      while (pos < size) {
        if (data[pos] == QLatin1Char('"')) {
          if (pos + 1 < size && data[pos + 1] == QLatin1Char('"')) {
            field += QLatin1Char('"');
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        field += data[pos++];
      }
      // Anything between the closing quote and the separator is kept, as spreadsheet programs do.
      while (pos < size && data[pos] != separator && data[pos] != QLatin1Char('\n') && data[pos] != QLatin1Char('\r'))
        field += data[pos++];
    } else {
      const qsizetype start = pos;
      while (pos < size && data[pos] != separator && data[pos] != QLatin1Char('\n') && data[pos] != QLatin1Char('\r'))
        ++pos;
      field = QString(data + start, pos - start);
    }
    storeField(*sheet, row, column, field, quoted);
    // Counted by fields, not lines: one line may hold the whole file.
    if ((++fields & 0x3FFF) == 0) {
      if (progress.cancelled()) return {nullptr, {LoadErrorKind::Cancelled, {}}};
      const int percent = 10 + static_cast<int>(pos * 89 / std::max<qsizetype>(size, 1));
      if (percent != lastPercent) progress.set(lastPercent = percent);
    }
    if (pos < size && data[pos] == separator) {
      ++pos;
      ++column;
      // A separator at the very end of a line still opens an empty last field.
      continue;
    }
    if (pos < size && data[pos] == QLatin1Char('\r')) ++pos;
    if (pos < size && data[pos] == QLatin1Char('\n')) ++pos;
    ++row;
    column = 0;
  }
  sheet->finish();
  workbook->sheets.push_back(std::move(sheet));
  progress.set(100);
  return {std::move(workbook), {}};
}

}  // namespace tabvelo
