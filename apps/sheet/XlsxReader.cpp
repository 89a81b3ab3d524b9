// Reads .xlsx workbooks: a ZIP archive of XML parts, each parsed as it is unpacked, so a large
// sheet never sits in memory as text.
#include <unzip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <charconv>
#include <optional>

#include "NumberRules.h"
#include "WorkbookLoader.h"

namespace tabvelo {
namespace {

constexpr unsigned long kEncryptedFlag = 0x1;
constexpr int kChunk = 256 * 1024;

using Token = QXmlStreamReader::TokenType;

class Zip {
 public:
  explicit Zip(const QString& path) : m_zip(unzOpen64(QFile::encodeName(path).constData())) {}
  ~Zip() {
    if (m_zip) unzClose(m_zip);
  }
  Zip(const Zip&) = delete;
  Zip& operator=(const Zip&) = delete;
  unzFile get() const { return m_zip; }

  bool locate(QString name) const {
    while (name.startsWith(QLatin1Char('/'))) name.remove(0, 1);
    return unzLocateFile(m_zip, name.toUtf8().constData(), 2) == UNZ_OK;
  }

 private:
  unzFile m_zip;
};

// Sizes for the progress figure, shared by every part of one workbook.
struct ProgressCounter {
  const LoadProgress& progress;
  std::uint64_t total = 1;
  std::uint64_t done = 0;
  int lastPercent = -1;

  void add(std::uint64_t bytes) {
    done += bytes;
    const int percent = static_cast<int>(std::min<std::uint64_t>(99, done * 100 / std::max<std::uint64_t>(total, 1)));
    if (percent != lastPercent) {
      lastPercent = percent;
      progress.set(percent);
    }
  }
};

// Feeds one archive entry to an XML reader in chunks as the reader asks for more.
class XmlFeed {
 public:
  XmlFeed(unzFile zip, ProgressCounter& counter) : m_zip(zip), m_counter(counter), m_buffer(kChunk, Qt::Uninitialized) {
    m_open = unzOpenCurrentFile(zip) == UNZ_OK;
    m_end = !m_open;
  }
  ~XmlFeed() {
    if (m_open) unzCloseCurrentFile(m_zip);
  }
  XmlFeed(const XmlFeed&) = delete;
  XmlFeed& operator=(const XmlFeed&) = delete;

  QXmlStreamReader reader;

  Token next() {
    for (;;) {
      const Token token = reader.readNext();
      if (token != Token::Invalid || reader.error() != QXmlStreamReader::PrematureEndOfDocumentError || m_end)
        return token;
      fill();
    }
  }

  bool cancelled() const { return m_cancelled; }
  // Why the part could not be read, for the message.
  QString failure() const {
    if (!m_open || m_readError) return QStringLiteral("压缩数据无法解压");
    return QStringLiteral("XML 第 %1 行：%2").arg(reader.lineNumber()).arg(reader.errorString());
  }
  // True when the whole entry was read and its checksum matched.
  bool finishedCleanly() {
    if (!m_open) return false;
    m_open = false;
    return unzCloseCurrentFile(m_zip) == UNZ_OK && !m_readError;
  }

 private:
  void fill() {
    if (m_counter.progress.cancelled()) {
      m_cancelled = true;
      m_end = true;
      return;
    }
    const int n = unzReadCurrentFile(m_zip, m_buffer.data(), kChunk);
    if (n <= 0) {
      m_readError = n < 0;
      m_end = true;
      return;
    }
    reader.addData(QByteArray(m_buffer.constData(), n));
    m_counter.add(static_cast<std::uint64_t>(n));
  }

  unzFile m_zip;
  ProgressCounter& m_counter;
  QByteArray m_buffer;
  bool m_open = false;
  bool m_end = false;
  bool m_readError = false;
  bool m_cancelled = false;
};

struct Relationship {
  QString target;  // path inside the archive
  QString type;
};

struct SheetEntry {
  QString name;
  QString relationId;
};

QString resolveTarget(const QString& baseDir, const QString& target) {
  if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
  return QDir::cleanPath(baseDir + target);
}

QStringView attribute(const QXmlStreamReader& reader, QLatin1StringView name) {
  for (const auto& attr : reader.attributes())
    if (attr.name() == name) return attr.value();
  return {};
}

int toInt(QStringView text, int fallback = -1) {
  bool ok = false;
  const int value = text.toInt(&ok);
  return ok ? value : fallback;
}

// "B12" → column 1, row 11 (both -1 when missing).
void parseReference(QStringView ref, int& column, int& row) {
  int letters = 0;
  qsizetype pos = 0;
  while (pos < ref.size() && ref[pos].isLetter()) {
    letters = letters * 26 + (ref[pos].toUpper().unicode() - 'A' + 1);
    ++pos;
  }
  column = letters > 0 ? letters - 1 : -1;
  row = pos < ref.size() ? toInt(ref.mid(pos), 0) - 1 : -1;
}

std::optional<double> parseXmlNumber(QStringView text) {
  text = text.trimmed();
  if (text.isEmpty() || text.size() > 64) return std::nullopt;
  char buffer[72];
  qsizetype length = 0;
  for (QChar c : text) buffer[length++] = static_cast<char>(c.unicode() < 128 ? c.unicode() : '?');
  const char* begin = buffer;
  if (*begin == '+') ++begin;
  double value = 0;
  const auto result = std::from_chars(begin, buffer + length, value);
  if (result.ec != std::errc() || result.ptr != buffer + length) return std::nullopt;
  return value;
}

class XlsxReader {
 public:
  XlsxReader(const QString& path, const LoadProgress& progress) : m_path(path), m_zip(path), m_counter{progress} {}

  LoadResult read() {
    if (!m_zip.get()) return damaged(QStringLiteral("不是有效的 ZIP 压缩包"));
    if (const auto error = scanEntries()) return {nullptr, *error};

    const QString workbookPath = officeDocument();
    const QString baseDir = QFileInfo(workbookPath).path() + QLatin1Char('/');
    std::vector<SheetEntry> entries;
    bool date1904 = false;
    if (!m_zip.locate(workbookPath)) return damaged(QStringLiteral("缺少工作簿部分 %1").arg(workbookPath));
    if (!readWorkbookPart(entries, date1904)) return partFailure(workbookPath);
    const QString relsPath = baseDir + QStringLiteral("_rels/") + QFileInfo(workbookPath).fileName() + QStringLiteral(".rels");
    QHash<QString, Relationship> rels;
    if (m_zip.locate(relsPath) && !readRelationships(baseDir, rels)) return partFailure(relsPath);

    QString sharedPath = baseDir + QStringLiteral("sharedStrings.xml");
    QString stylesPath = baseDir + QStringLiteral("styles.xml");
    for (const Relationship& rel : rels) {
      if (rel.type.endsWith(QLatin1String("/sharedStrings"))) sharedPath = rel.target;
      if (rel.type.endsWith(QLatin1String("/styles"))) stylesPath = rel.target;
    }

    auto workbook = std::make_unique<Workbook>();
    workbook->path = QFileInfo(m_path).absoluteFilePath();
    workbook->fileName = QFileInfo(m_path).fileName();

    std::vector<CellKind> xfKinds;
    if (m_zip.locate(stylesPath) && !readStyles(xfKinds)) return partFailure(stylesPath);
    if (m_zip.locate(sharedPath) && !readSharedStrings(*workbook->strings)) return partFailure(sharedPath);
    const auto sharedCount = static_cast<std::uint32_t>(workbook->strings->size());

    for (const SheetEntry& entry : entries) {
      const auto rel = rels.constFind(entry.relationId);
      QString target;
      if (rel != rels.constEnd()) {
        if (!rel->type.endsWith(QLatin1String("/worksheet"))) continue;  // chart sheets and the like
        target = rel->target;
      } else {
        target = baseDir + QStringLiteral("worksheets/sheet%1.xml").arg(workbook->sheets.size() + 1);
      }
      if (!m_zip.locate(target)) return damaged(QStringLiteral("缺少工作表“%1”").arg(entry.name));
      auto sheet = std::make_unique<Sheet>(entry.name, workbook->strings);
      if (!readSheet(*sheet, xfKinds, sharedCount, date1904)) return partFailure(QStringLiteral("工作表“%1”").arg(entry.name));
      sheet->finish();
      workbook->sheets.push_back(std::move(sheet));
    }
    if (workbook->sheets.empty()) return {nullptr, {LoadErrorKind::NoSheets, {}}};
    m_counter.progress.set(100);
    return {std::move(workbook), {}};
  }

 private:
  LoadResult damaged(const QString& detail) const { return {nullptr, {LoadErrorKind::Damaged, detail}}; }
  LoadResult partFailure(const QString& part) const {
    if (m_cancelled) return {nullptr, {LoadErrorKind::Cancelled, {}}};
    return damaged(part + QStringLiteral("：") + m_lastFailure);
  }

  // An encrypted entry means a password; the sizes of the XML parts give the progress total.
  std::optional<LoadError> scanEntries() {
    std::uint64_t total = 0;
    int status = unzGoToFirstFile(m_zip.get());
    if (status != UNZ_OK) return LoadError{LoadErrorKind::Damaged, QStringLiteral("压缩包中没有内容")};
    while (status == UNZ_OK) {
      unz_file_info64 info{};
      if (unzGetCurrentFileInfo64(m_zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return LoadError{LoadErrorKind::Damaged, QStringLiteral("目录无法读取")};
      if (info.flag & kEncryptedFlag) return LoadError{LoadErrorKind::Encrypted, {}};
      total += info.uncompressed_size;
      status = unzGoToNextFile(m_zip.get());
    }
    if (status != UNZ_END_OF_LIST_OF_FILE) return LoadError{LoadErrorKind::Damaged, QStringLiteral("目录无法读取")};
    m_counter.total = std::max<std::uint64_t>(total, 1);
    return std::nullopt;
  }

  // Runs `onToken` over one located part; false when it is damaged or the load was cancelled.
  template <typename OnToken>
  bool parsePart(OnToken onToken) {
    XmlFeed feed(m_zip.get(), m_counter);
    for (;;) {
      const Token token = feed.next();
      if (token == Token::EndDocument) break;
      if (token == Token::Invalid) {
        m_cancelled = feed.cancelled();
        m_lastFailure = feed.failure();
        return false;
      }
      onToken(feed, token);
    }
    if (!feed.finishedCleanly()) {
      m_lastFailure = QStringLiteral("校验和不符");
      return false;
    }
    return true;
  }

  QString officeDocument() {
    QString path = QStringLiteral("xl/workbook.xml");
    if (!m_zip.locate(QStringLiteral("_rels/.rels"))) return path;
    parsePart([&](XmlFeed& feed, Token token) {
      if (token == Token::StartElement && feed.reader.name() == QLatin1String("Relationship") &&
          attribute(feed.reader, QLatin1StringView("Type")).endsWith(QLatin1String("/officeDocument")))
        path = resolveTarget(QString(), attribute(feed.reader, QLatin1StringView("Target")).toString());
    });
    return path;
  }

  bool readWorkbookPart(std::vector<SheetEntry>& entries, bool& date1904) {
    return parsePart([&](XmlFeed& feed, Token token) {
      if (token != Token::StartElement) return;
      const QStringView name = feed.reader.name();
      if (name == QLatin1String("sheet")) {
        SheetEntry entry;
        for (const auto& attr : feed.reader.attributes()) {
          if (attr.name() == QLatin1String("name")) entry.name = attr.value().toString();
          if (attr.name() == QLatin1String("id") && !attr.namespaceUri().isEmpty()) entry.relationId = attr.value().toString();
        }
        entries.push_back(entry);
      } else if (name == QLatin1String("workbookPr")) {
        const QStringView value = attribute(feed.reader, QLatin1StringView("date1904"));
        date1904 = value == QLatin1String("1") || value == QLatin1String("true");
      }
    });
  }

  bool readRelationships(const QString& baseDir, QHash<QString, Relationship>& rels) {
    return parsePart([&](XmlFeed& feed, Token token) {
      if (token != Token::StartElement || feed.reader.name() != QLatin1String("Relationship")) return;
      if (attribute(feed.reader, QLatin1StringView("TargetMode")) == QLatin1String("External")) return;
      rels.insert(attribute(feed.reader, QLatin1StringView("Id")).toString(),
                  Relationship{resolveTarget(baseDir, attribute(feed.reader, QLatin1StringView("Target")).toString()),
                               attribute(feed.reader, QLatin1StringView("Type")).toString()});
    });
  }

  bool readStyles(std::vector<CellKind>& xfKinds) {
    QHash<int, CellKind> custom;
    bool inCellXfs = false;
    return parsePart([&](XmlFeed& feed, Token token) {
      const QStringView name = feed.reader.name();
      if (token == Token::EndElement && name == QLatin1String("cellXfs")) inCellXfs = false;
      if (token != Token::StartElement) return;
      if (name == QLatin1String("numFmt")) {
        custom.insert(toInt(attribute(feed.reader, QLatin1StringView("numFmtId"))),
                      dateKindOfFormatCode(attribute(feed.reader, QLatin1StringView("formatCode"))));
      } else if (name == QLatin1String("cellXfs")) {
        inCellXfs = true;
      } else if (inCellXfs && name == QLatin1String("xf")) {
        const int id = toInt(attribute(feed.reader, QLatin1StringView("numFmtId")), 0);
        xfKinds.push_back(custom.value(id, dateKindOfBuiltInFormat(id)));
      }
    });
  }

  bool readSharedStrings(StringPool& pool) {
    QString text;
    int inPhonetic = 0;
    bool inT = false;
    return parsePart([&](XmlFeed& feed, Token token) {
      const QStringView name = feed.reader.name();
      switch (token) {
        case Token::StartElement:
          if (name == QLatin1String("si")) text.clear();
          else if (name == QLatin1String("rPh")) ++inPhonetic;
          else if (name == QLatin1String("t")) inT = true;
          break;
        case Token::EndElement:
          if (name == QLatin1String("si")) pool.add(text);
          else if (name == QLatin1String("rPh")) --inPhonetic;
          else if (name == QLatin1String("t")) inT = false;
          break;
        case Token::Characters:
          if (inT && inPhonetic == 0) text += feed.reader.text();
          break;
        default:
          break;
      }
    });
  }

  bool readSheet(Sheet& sheet, const std::vector<CellKind>& xfKinds, std::uint32_t sharedCount, bool date1904) {
    int row = -1;
    int column = -1;
    // The cell being read.
    bool inCell = false, inValue = false, inInline = false, inT = false;
    int inPhonetic = 0;
    QString value;
    QString type;
    int style = 0;
    return parsePart([&](XmlFeed& feed, Token token) {
      const QStringView name = feed.reader.name();
      switch (token) {
        case Token::StartElement:
          if (inCell) {
            if (name == QLatin1String("v")) inValue = true;
            else if (name == QLatin1String("is")) inInline = true;
            else if (name == QLatin1String("t")) inT = true;
            else if (name == QLatin1String("rPh")) ++inPhonetic;
          } else if (name == QLatin1String("c")) {
            inCell = true;
            value.clear();
            type.clear();
            style = 0;
            int refColumn = -1, refRow = -1;
            for (const auto& attr : feed.reader.attributes()) {
              if (attr.name() == QLatin1String("r")) parseReference(attr.value(), refColumn, refRow);
              else if (attr.name() == QLatin1String("t")) type = attr.value().toString();
              else if (attr.name() == QLatin1String("s")) style = toInt(attr.value(), 0);
            }
            if (refRow >= 0) row = refRow;
            if (row < 0) row = 0;
            column = refColumn >= 0 ? refColumn : column + 1;
          } else if (name == QLatin1String("row")) {
            const int r = toInt(attribute(feed.reader, QLatin1StringView("r")), 0);
            row = r > 0 ? r - 1 : row + 1;
            column = -1;
          } else if (name == QLatin1String("dimension")) {
            int c1, r1, c2 = -1, r2 = -1;
            const QStringView ref = attribute(feed.reader, QLatin1StringView("ref"));
            const qsizetype colon = ref.indexOf(QLatin1Char(':'));
            parseReference(ref.left(colon), c1, r1);
            if (colon >= 0) parseReference(ref.mid(colon + 1), c2, r2);
            sheet.reserveRows(r2 + 1);
          } else if (name == QLatin1String("mergeCell")) {
            const QStringView ref = attribute(feed.reader, QLatin1StringView("ref"));
            const qsizetype colon = ref.indexOf(QLatin1Char(':'));
            MergedRange range;
            parseReference(ref.left(colon), range.firstColumn, range.firstRow);
            if (colon >= 0) parseReference(ref.mid(colon + 1), range.lastColumn, range.lastRow);
            if (range.firstRow >= 0 && range.firstColumn >= 0 && range.lastRow >= range.firstRow &&
                range.lastColumn >= range.firstColumn)
              sheet.addMerge(range);
          }
          break;
        case Token::EndElement:
          if (!inCell) break;
          if (name == QLatin1String("v")) inValue = false;
          else if (name == QLatin1String("is")) inInline = false;
          else if (name == QLatin1String("t")) inT = false;
          else if (name == QLatin1String("rPh")) --inPhonetic;
          else if (name == QLatin1String("c")) {
            inCell = false;
            storeCell(sheet, row, column, type, value, style, xfKinds, sharedCount, date1904);
          }
          break;
        case Token::Characters:
          if (inValue || (inInline && inT && inPhonetic == 0)) value += feed.reader.text();
          break;
        default:
          break;
      }
    });
  }

  static void storeCell(Sheet& sheet, int row, int column, const QString& type, const QString& value, int style,
                        const std::vector<CellKind>& xfKinds, std::uint32_t sharedCount, bool date1904) {
    if (type.isEmpty() || type == QLatin1String("n")) {
      const auto number = parseXmlNumber(value);
      if (!number) return;
      CellKind kind = style >= 0 && style < static_cast<int>(xfKinds.size()) ? xfKinds[style] : CellKind::Number;
      double serial = *number;
      if (isDateKind(kind)) {
        if (date1904) serial += k1904Offset;
        if (serial < 0) kind = CellKind::Number, serial = *number;
      }
      sheet.setCell(row, column, kind, serial);
    } else if (type == QLatin1String("s")) {
      const auto index = parseXmlNumber(value);
      if (index && *index >= 0 && *index < sharedCount) sheet.setCell(row, column, CellKind::Text, *index);
    } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str")) {
      if (!value.isEmpty()) sheet.setText(row, column, value);
    } else if (type == QLatin1String("b")) {
      sheet.setCell(row, column, CellKind::Boolean, value.trimmed() == QLatin1String("1") ? 1 : 0);
    } else if (type == QLatin1String("e")) {
      sheet.setText(row, column, value, CellKind::Error);
    } else if (type == QLatin1String("d")) {
      if (const auto date = parseDate(value)) sheet.setCell(row, column, date->kind, date->serial);
      else if (!value.isEmpty()) sheet.setText(row, column, value);
    }
  }

  QString m_path;
  Zip m_zip;
  ProgressCounter m_counter;
  QString m_lastFailure;
  bool m_cancelled = false;
};

}  // namespace

LoadResult readXlsx(const QString& path, const LoadProgress& progress) {
  if (!QFileInfo(path).isReadable()) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return {nullptr, {LoadErrorKind::Unreadable, file.errorString()}};
  }
  return XlsxReader(path, progress).read();
}

}  // namespace tabvelo
