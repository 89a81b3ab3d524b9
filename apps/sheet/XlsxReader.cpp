// Reads .xlsx workbooks: a ZIP archive of XML parts, each parsed as it is unpacked, so a large
// sheet never sits in memory as text.
#include <unzip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "NumberRules.h"
#include "WorkbookLoader.h"
#include "platform/TextCodec.h"

namespace tabvelo {
namespace {

// The entry flag bit that scanEntries tests to refuse a password-protected archive.
constexpr unsigned long kEncryptedFlag = 0x1;
// Both XmlFeed and SheetScanner pull this many decompressed bytes per read, and each read is
// preceded by a check of the cancel flag.
constexpr int kChunk = 256 * 1024;

using Token = QXmlStreamReader::TokenType;

class Zip {
 public:
  // unzOpen64 gives a null handle when the archive cannot be opened, and read reports that as
  // damage before anything else.
  explicit Zip(const QString& path) : m_zip(unzOpen64(QFile::encodeName(path).constData())) {}
  ~Zip() {
    if (m_zip) unzClose(m_zip);
  }
  Zip(const Zip&) = delete;
  Zip& operator=(const Zip&) = delete;
  unzFile get() const { return m_zip; }

  // On success the entry becomes the archive's current file, which the next XmlFeed or
  // SheetScanner opens, so locate must come right before each parse. Leading slashes are stripped,
  // and case sensitivity 2 asks minizip for a case-insensitive match.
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
  // The summed uncompressed size of every entry, set by scanEntries. It starts at 1 so the
  // division never sees zero.
  std::uint64_t total = 1;
  std::uint64_t done = 0;
  int lastPercent = -1;

  void add(std::uint64_t bytes) {
    done += bytes;
    // The percentage is capped at 99 so that only read() reports 100. progress.set runs only when
    // the whole number changes; 300 of 1000 bytes reports 30 once.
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
  // Opens the archive's current entry. If the open fails, the feed is marked ended, so next()
  // returns the reader's error at once.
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

  // QXmlStreamReader reports a premature end when it runs out of data. Only then, and only before
  // the entry has ended, is another chunk added and reading retried. Any other token, or any error
  // after the last chunk, is returned as it is.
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
    // A failed open or a decompression error takes precedence over the XML reader's own error
    // text.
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
    // Cancellation ends the feed just as the end of data does. next() then returns Invalid, and
    // cancelled() tells the caller why.
    if (m_counter.progress.cancelled()) {
      m_cancelled = true;
      m_end = true;
      return;
    }
    const int n = unzReadCurrentFile(m_zip, m_buffer.data(), kChunk);
    if (n <= 0) {
      // A count of 0 is the normal end of the entry; a negative count is a decompression error.
      m_readError = n < 0;
      m_end = true;
      return;
    }
    // Only the n bytes read are copied, so m_buffer can be reused for the next chunk.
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

// The tokens of a worksheet or shared string part read straight from the unpacked bytes. These
// parts are plain XML without document types; for them this is several times faster than a
// general reader, which matters for sheets of millions of cells. Anything it does not handle (a document type
// declaration) makes it give up, and the general reader reads the part instead.
class SheetScanner {
 public:
  // Done means the part ended well-formed. Unsupported asks the caller to read the part again with
  // XmlFeed. Start, End and Text are the tokens handed on to callers.
  enum class Kind { Start, End, Text, Done, Damaged, Unsupported, Cancelled };
  struct Attribute {
    std::string_view name;
    std::string_view value;
  };

  // Unlike XmlFeed, nothing is read here; the first fill happens on the first next().
  SheetScanner(unzFile zip, ProgressCounter& counter) : m_zip(zip), m_counter(counter) {
    m_open = unzOpenCurrentFile(zip) == UNZ_OK;
  }
  ~SheetScanner() {
    if (m_open) unzCloseCurrentFile(m_zip);
  }
  SheetScanner(const SheetScanner&) = delete;
  SheetScanner& operator=(const SheetScanner&) = delete;

  // Valid until the next call: the local name of a start or end tag, the attributes of a start
  // tag, the decoded text of a text token.
  std::string_view name() const { return m_name; }
  const std::vector<Attribute>& attributes() const { return m_attributes; }
  std::string_view text() const { return m_text; }

  Kind next() {
    // A self-closing tag returns Start on one call and its End on the following call, so callers
    // see it like any other element.
    if (m_pendingEnd) {
      m_pendingEnd = false;
      return Kind::End;
    }
    for (;;) {
      // At the end of the entry, finish decides between Done, Damaged and Cancelled.
      if (m_pos >= m_buffer.size() && !fill()) return finish();
      if (m_buffer[m_pos] != '<') {
        const std::size_t lt = m_buffer.find('<', m_pos);
        if (lt == std::string::npos) {
          // Text may continue past the buffer, so more is read before the text token is cut. Text
          // at the very end of the entry is returned as it stands.
          if (fill()) continue;
          if (!decode(std::string_view(m_buffer).substr(m_pos))) return Kind::Damaged;
          m_pos = m_buffer.size();
          return Kind::Text;
        }
        // Text up to the next '<' is decoded into m_text. A bad entity makes the whole part
        // Damaged.
        if (!decode(std::string_view(m_buffer).substr(m_pos, lt - m_pos))) return Kind::Damaged;
        m_pos = lt;
        return Kind::Text;
      }
      // tag() returns nullopt when the markup is cut off by the end of the buffer. fill then
      // appends more, and the same tag is parsed again from m_pos.
      const std::optional<Kind> kind = tag();
      if (kind) return *kind;
      // The tag runs past the bytes read so far.
      if (!fill()) return m_cancelled ? Kind::Cancelled : Kind::Damaged;
    }
  }

  bool finishedCleanly() {
    if (!m_open) return false;
    m_open = false;
    return unzCloseCurrentFile(m_zip) == UNZ_OK && !m_readError;
  }

 private:
  Kind finish() {
    if (m_cancelled) return Kind::Cancelled;
    // The part is well-formed only if a start tag was seen and every opened element was closed.
    return !m_readError && m_seenRoot && m_depth == 0 ? Kind::Done : Kind::Damaged;
  }

  // Appends the next piece of the entry; false at its end (or on an error or a cancel).
  bool fill() {
    if (!m_open || m_end) return false;
    if (m_counter.progress.cancelled()) {
      m_cancelled = m_end = true;
      return false;
    }
    // Consumed bytes are dropped before appending, which invalidates the name, attribute and text
    // views of the previous token. The buffer grows past the unparsed tail plus one chunk only
    // while a single token spans several chunks.
    if (m_pos > 0) {
      m_buffer.erase(0, m_pos);
      m_pos = 0;
    }
    const std::size_t old = m_buffer.size();
    m_buffer.resize(old + kChunk);
    const int n = unzReadCurrentFile(m_zip, m_buffer.data() + old, kChunk);
    // Shrinks back to the bytes actually read; a negative n counts as nothing read.
    m_buffer.resize(old + static_cast<std::size_t>(std::max(n, 0)));
    if (n <= 0) {
      m_readError = n < 0;
      m_end = true;
      return false;
    }
    m_counter.add(static_cast<std::uint64_t>(n));
    return true;
  }

  static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  static std::string_view localName(std::string_view qualified) {
    const std::size_t colon = qualified.find(':');
    // Drops a namespace prefix: "x:row" gives "row".
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
  }

  // Skips to `terminator`; nullopt when it is not in the buffer yet.
  std::optional<Kind> skipTo(std::string_view terminator, std::size_t from) {
    const std::size_t end = m_buffer.find(terminator, from);
    if (end == std::string::npos) return std::nullopt;
    m_pos = end + terminator.size();
    // Comments and processing instructions produce no token; scanning goes on with the item after
    // them.
    return next();
  }

  // One markup item at m_pos; nullopt when it is incomplete.
  std::optional<Kind> tag() {
    const std::string_view rest = std::string_view(m_buffer).substr(m_pos);
    // At least one byte after '<' is needed to tell which kind of markup follows.
    if (rest.size() < 2) return std::nullopt;
    // Processing instructions, the XML declaration among them, are skipped.
    if (rest[1] == '?') return skipTo("?>", m_pos + 2);
    if (rest.starts_with("<!--")) return skipTo("-->", m_pos + 4);
    if (rest.starts_with("<![CDATA[")) {
      const std::size_t end = m_buffer.find("]]>", m_pos + 9);
      if (end == std::string::npos) return std::nullopt;
      // CDATA content is returned as text exactly as written, with no entity decoding.
      m_text.assign(m_buffer, m_pos + 9, end - m_pos - 9);
      m_pos = end + 3;
      return Kind::Text;
    }
    // Any other "<!" gives Unsupported once nine bytes are present, enough to have ruled out
    // "<![CDATA[".
    if (rest[1] == '!') return rest.size() < 9 ? std::nullopt : std::optional<Kind>(Kind::Unsupported);
    if (rest[1] == '/') {
      const std::size_t gt = rest.find('>');
      if (gt == std::string_view::npos) return std::nullopt;
      std::string_view name = rest.substr(2, gt - 2);
      while (!name.empty() && isSpace(name.back())) name.remove_suffix(1);
      m_name = localName(name);
      m_pos += gt + 1;
      // An end tag with no open element makes the depth negative and the part Damaged.
      if (--m_depth < 0) return Kind::Damaged;
      return Kind::End;
    }
    // A start tag: name, attributes with quoted values (which may hold '>'), then "/>" or ">".
    std::size_t i = 1;
    while (i < rest.size() && !isSpace(rest[i]) && rest[i] != '>' && rest[i] != '/') ++i;
    // The name must be followed by a delimiter inside the buffer; otherwise the tag is incomplete.
    if (i >= rest.size()) return std::nullopt;
    const std::string_view name = rest.substr(1, i - 1);
    if (name.empty()) return Kind::Damaged;
    // Values that contain entities are decoded into m_attributeValues; all other values stay as
    // views into m_buffer.
    m_attributes.clear();
    m_attributeValues.clear();
    for (;;) {
      while (i < rest.size() && isSpace(rest[i])) ++i;
      if (i >= rest.size()) return std::nullopt;
      if (rest[i] == '>' || rest[i] == '/') break;
      const std::size_t nameStart = i;
      while (i < rest.size() && rest[i] != '=' && !isSpace(rest[i]) && rest[i] != '>') ++i;
      const std::string_view attrName = rest.substr(nameStart, i - nameStart);
      while (i < rest.size() && isSpace(rest[i])) ++i;
      if (i >= rest.size()) return std::nullopt;
      // A missing '=' or an unquoted value makes the part Damaged, not Unsupported.
      if (rest[i] != '=') return Kind::Damaged;
      ++i;
      while (i < rest.size() && isSpace(rest[i])) ++i;
      if (i >= rest.size()) return std::nullopt;
      const char quote = rest[i];
      if (quote != '"' && quote != '\'') return Kind::Damaged;
      // The value ends at the next matching quote, so a '>' inside quotes does not end the tag.
      const std::size_t valueEnd = rest.find(quote, i + 1);
      if (valueEnd == std::string_view::npos) return std::nullopt;
      std::string_view value = rest.substr(i + 1, valueEnd - i - 1);
      if (value.find('&') != std::string_view::npos) {
        if (!decode(value)) return Kind::Damaged;
        // decode wrote into m_text, so a copy is pushed. The view is left null because later
        // push_backs may move the stored strings.
        m_attributeValues.push_back(m_text);
        value = {};  // set below, once the strings no longer move
      }
      m_attributes.push_back({attrName, value});
      i = valueEnd + 1;
    }
    const bool selfClosing = rest[i] == '/';
    if (selfClosing) {
      if (i + 1 >= rest.size()) return std::nullopt;
      if (rest[i + 1] != '>') return Kind::Damaged;
      ++i;
    }
    // Decoded values live in m_attributeValues; point the empty views at them in order.
    std::size_t decoded = 0;
    // Null views are filled in order of appearance, now that the vector no longer grows. An empty
    // value that needed no decoding is a non-null view into the buffer, so it does not take a
    // decoded string.
    for (Attribute& attribute : m_attributes)
      if (attribute.value.data() == nullptr && decoded < m_attributeValues.size())
        attribute.value = m_attributeValues[decoded++];
    m_name = localName(name);
    m_pos += i + 1;
    // Any start tag counts as having seen the root, which finish requires.
    m_seenRoot = true;
    if (selfClosing)
      m_pendingEnd = true;
    else
      ++m_depth;
    return Kind::Start;
  }

  // Text with its character references and the five named entities replaced, into m_text.
  bool decode(std::string_view raw) {
    // The result is rebuilt in m_text, so it stays valid until the next decode.
    m_text.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '&') {
        m_text += raw[i];
        continue;
      }
      const std::size_t semicolon = raw.find(';', i);
      // An '&' with no closing ';' fails the whole decode.
      if (semicolon == std::string_view::npos) return false;
      const std::string_view entity = raw.substr(i + 1, semicolon - i - 1);
      i = semicolon;
      if (entity == "lt")
        m_text += '<';
      else if (entity == "gt")
        m_text += '>';
      else if (entity == "amp")
        m_text += '&';
      else if (entity == "quot")
        m_text += '"';
      else if (entity == "apos")
        m_text += '\'';
      else if (entity.size() > 1 && entity[0] == '#') {
        // Numeric references: "&#65;" and "&#x41;" both append the UTF-8 bytes of U+0041.
        const bool hex = entity[1] == 'x' || entity[1] == 'X';
        const std::string_view digits = entity.substr(hex ? 2 : 1);
        std::uint32_t code = 0;
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
        // Empty digits, trailing characters, overflow or a code above U+10FFFF fail the decode.
        if (result.ec != std::errc() || result.ptr != digits.data() + digits.size() || code > 0x10FFFF) return false;
        lz::appendUtf8(m_text, static_cast<char32_t>(code));
      } else {
        // Only the five predefined names are known, so any other named entity makes the part
        // Damaged.
        return false;
      }
    }
    return true;
  }

  unzFile m_zip;
  ProgressCounter& m_counter;
  std::string m_buffer;
  // The parse position in m_buffer; bytes before it are erased on the next fill.
  std::size_t m_pos = 0;
  std::string_view m_name;
  std::vector<Attribute> m_attributes;
  std::vector<std::string> m_attributeValues;
  std::string m_text;
  // Start tags still open; finish requires it to be 0.
  int m_depth = 0;
  bool m_open = false;
  bool m_end = false;
  bool m_readError = false;
  bool m_cancelled = false;
  // Set by a self-closing tag so that the next call emits its End.
  bool m_pendingEnd = false;
  bool m_seenRoot = false;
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
  // An absolute target is taken from the archive root without its slash. A relative target is
  // joined to the part's folder and normalised, so "../media/x" from "xl/" gives "media/x".
  if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
  return QDir::cleanPath(baseDir + target);
}

// Matches attributes by local name and returns an empty view when the attribute is absent.
QStringView attribute(const QXmlStreamReader& reader, QLatin1StringView name) {
  for (const auto& attr : reader.attributes())
    if (attr.name() == name) return attr.value();
  return {};
}

int toInt(QStringView text, int fallback = -1) {
  bool ok = false;
  const int value = text.toInt(&ok);
  // An empty or non-numeric text gives the fallback.
  return ok ? value : fallback;
}

// Far beyond every limit, and far from overflowing an int: references are clamped to it, so a
// row of 2^40 is refused as too far instead of wrapping around to a small one.
constexpr int kFarBeyond = 1 << 30;

// One more letter of a column name (1 for A … 26 for Z), staying at kFarBeyond once there.
int addColumnLetter(int letters, int letter) {
  // Once letters reach kFarBeyond / 26, the result stays at kFarBeyond, so a long run of letters
  // cannot overflow. "AB" gives 1 * 26 + 2 = 28, which is column 27.
  return letters >= kFarBeyond / 26 ? kFarBeyond : letters * 26 + letter;
}

int clampedRow(long long number) {
  // Row numbers in the file are 1-based. 1 gives 0, 0 or a negative gives -1, and anything above
  // kFarBeyond gives kFarBeyond - 1, which setCell refuses.
  return number <= 0 ? -1 : static_cast<int>(std::min<long long>(number, kFarBeyond)) - 1;
}

// A 1-based row number; clamped like references, `fallback` when it is no number.
int parseRowNumber(std::string_view text, int fallback) {
  long long value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for long long becomes kFarBeyond instead of the fallback, so it is still
  // refused as too far.
  if (result.ec == std::errc::result_out_of_range) return kFarBeyond;
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return fallback;
  // Values below the fallback are raised to it; with a fallback of 0, "-5" gives 0.
  return static_cast<int>(std::clamp<long long>(value, fallback, kFarBeyond));
}

// "B12" → column 1, row 11 (both -1 when missing).
void parseReference(QStringView ref, int& column, int& row) {
  int letters = 0;
  qsizetype pos = 0;
  // Column names are ASCII letters only, as in the byte-wise reading below.
  while (pos < ref.size() && ref[pos].unicode() < 128 && ref[pos].isLetter()) {
    // toUpper makes "b12" read like "B12".
    letters = addColumnLetter(letters, ref[pos].toUpper().unicode() - 'A' + 1);
    ++pos;
  }
  column = letters > 0 ? letters - 1 : -1;
  // "B12" gives column 1 and row 11. toLongLong yields 0 for a non-numeric tail, so "Bx" gets row
  // -1 through clampedRow, just as "B" alone does.
  row = pos < ref.size() ? clampedRow(ref.mid(pos).toLongLong()) : -1;
}

int parseSmallInt(std::string_view text, int fallback) {
  int value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // Anything other than a complete int text gives the fallback, including a value that overflows
  // int.
  return result.ec == std::errc() && result.ptr == text.data() + text.size() ? value : fallback;
}

// The "t" attribute of a cell.
enum class CellType { Number, Shared, Inline, Boolean, Error, Date };

// Any value not listed here, a missing one included, reads as a number.
CellType cellType(std::string_view t) {
  if (t == "s") return CellType::Shared;
  if (t == "inlineStr" || t == "str") return CellType::Inline;
  if (t == "b") return CellType::Boolean;
  if (t == "e") return CellType::Error;
  if (t == "d") return CellType::Date;
  return CellType::Number;
}

CellType cellType(QStringView t) {
  if (t == u"s") return CellType::Shared;
  if (t == u"inlineStr" || t == u"str") return CellType::Inline;
  if (t == u"b") return CellType::Boolean;
  if (t == u"e") return CellType::Error;
  if (t == u"d") return CellType::Date;
  return CellType::Number;
}

// The types whose v element holds a number to parse: the value itself, a shared string index, or 0
// or 1.
bool isNumeric(CellType type) {
  return type == CellType::Number || type == CellType::Shared || type == CellType::Boolean;
}

// The digits of a number value, kept as bytes (they may arrive in more than one piece).
class NumberBuffer {
 public:
  void clear() { m_length = 0; }
  void append(QStringView text) {
    for (QChar c : text) {
      // Non-ASCII characters become '?', which makes value() fail. Characters beyond 64 bytes are
      // not kept.
      if (m_length == sizeof m_bytes) return;
      m_bytes[m_length++] = static_cast<char>(c.unicode() < 128 ? c.unicode() : '?');
    }
  }
  void append(std::string_view text) {
    // The byte form copies only what still fits in the 64 bytes.
    const std::size_t n = std::min(text.size(), sizeof m_bytes - m_length);
    std::copy_n(text.data(), n, m_bytes + m_length);
    m_length += n;
  }
  std::optional<double> value() const {
    const char* begin = m_bytes;
    const char* end = m_bytes + m_length;
    while (begin < end && (*begin == ' ' || *begin == '\n' || *begin == '\r' || *begin == '\t')) ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\n' || end[-1] == '\r' || end[-1] == '\t')) --end;
    // Surrounding whitespace and one leading '+' are removed because from_chars accepts neither; "
    // 12 " gives 12 and "1e3" gives 1000.
    if (begin < end && *begin == '+') ++begin;
    if (begin == end) return std::nullopt;
    double number = 0;
    const auto result = std::from_chars(begin, end, number);
    // Empty, partial or malformed digits give nullopt; storeCell then skips the cell or, for a
    // boolean, stores FALSE.
    if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return number;
  }

 private:
  char m_bytes[64];
  std::size_t m_length = 0;
};

// "x:c" → "c": sheets are read without namespace processing, which some writers' prefixes need.
QStringView localName(QStringView qualified) {
  const qsizetype colon = qualified.indexOf(QLatin1Char(':'));
  return colon < 0 ? qualified : qualified.mid(colon + 1);
}

// "B12" as bytes → column 1, row 11 (both -1 when missing).
void parseCellReference(std::string_view ref, int& column, int& row) {
  int letters = 0;
  std::size_t pos = 0;
  while (pos < ref.size() && ((ref[pos] >= 'A' && ref[pos] <= 'Z') || (ref[pos] >= 'a' && ref[pos] <= 'z'))) {
    // Only ASCII letters count, and OR-ing in 0x20 lower-cases them, so 'B' and 'b' both give 2.
    letters = addColumnLetter(letters, (ref[pos] | 0x20) - 'a' + 1);
    ++pos;
  }
  column = letters > 0 ? letters - 1 : -1;
  // parseRowNumber gives 0 for a non-numeric or non-positive row, so the row becomes -1 and the
  // caller keeps its running row.
  row = pos < ref.size() ? parseRowNumber(ref.substr(pos), 0) - 1 : -1;
}

// Reads one workbook through one archive handle. The package relationships lead to the workbook
// part, and its relationships lead to the styles, the shared strings and each sheet, which are
// parsed in that order. The last part that fails sets m_lastFailure and m_cancelled, and
// partFailure reads them.
class XlsxReader {
 public:
  XlsxReader(const QString& path, const LoadProgress& progress) : m_path(path), m_zip(path), m_counter{progress} {}

  LoadResult read() {
    if (!m_zip.get()) return damaged(QStringLiteral("不是有效的 ZIP 压缩包"));
    // Scanning the directory first refuses encrypted archives before any part is parsed, and it
    // sets the progress total.
    if (const auto error = scanEntries()) return {nullptr, *error};

    const QString workbookPath = officeDocument();
    // The workbook part's relationship targets resolve against its folder, for example "xl/".
    const QString baseDir = QFileInfo(workbookPath).path() + QLatin1Char('/');
    std::vector<SheetEntry> entries;
    bool date1904 = false;
    if (!m_zip.locate(workbookPath)) return damaged(QStringLiteral("缺少工作簿部分 %1").arg(workbookPath));
    // readWorkbookPart reads the entry that the locate just above made current.
    if (!readWorkbookPart(entries, date1904)) return partFailure(workbookPath);
    // The part's relationships live beside it in _rels, for example "xl/_rels/workbook.xml.rels".
    // Without them, the default part names below are used.
    const QString relsPath =
        baseDir + QStringLiteral("_rels/") + QFileInfo(workbookPath).fileName() + QStringLiteral(".rels");
    QHash<QString, Relationship> rels;
    if (m_zip.locate(relsPath) && !readRelationships(baseDir, rels)) return partFailure(relsPath);

    QString sharedPath = baseDir + QStringLiteral("sharedStrings.xml");
    QString stylesPath = baseDir + QStringLiteral("styles.xml");
    for (const Relationship& rel : rels) {
      // The defaults are replaced by the targets the relationships name for these two types.
      if (rel.type.endsWith(QLatin1String("/sharedStrings"))) sharedPath = rel.target;
      if (rel.type.endsWith(QLatin1String("/styles"))) stylesPath = rel.target;
    }

    auto workbook = std::make_unique<Workbook>();
    workbook->path = QFileInfo(m_path).absoluteFilePath();
    workbook->fileName = QFileInfo(m_path).fileName();
    // One budget for the whole workbook: the shared strings and every sheet charge it, because
    // they all fill the same pool.
    const auto budget = std::make_shared<MemoryBudget>(m_counter.progress.memoryBudget);
    workbook->strings->setBudget(budget);

    std::vector<CellKind> xfKinds;
    // Styles must be read before any sheet, because xfKinds maps each cell style index to the date
    // kind of its number format.
    if (m_zip.locate(stylesPath) && !readStyles(xfKinds)) return partFailure(stylesPath);
    if (m_zip.locate(sharedPath)) {
      // The fast scanner is tried first. On Unsupported, a fresh pool replaces the partly filled
      // one, and the general reader starts again after a new locate, because the entry has already
      // been consumed.
      const FastResult fast = readSharedStringsFast(*workbook->strings);
      if (fast == FastResult::Failed) return partFailure(sharedPath);
      if (fast == FastResult::Unsupported) {
        workbook->strings = std::make_shared<StringPool>();
        workbook->strings->setBudget(budget);
        if (!m_zip.locate(sharedPath) || !readSharedStrings(*workbook->strings)) return partFailure(sharedPath);
      }
    }
    // Shared indices at or above this count are dropped by storeCell. The count is fixed before
    // any sheet adds its inline texts to the same pool.
    const auto sharedCount = static_cast<std::uint32_t>(workbook->strings->size());

    for (const SheetEntry& entry : entries) {
      const auto rel = rels.constFind(entry.relationId);
      QString target;
      if (rel != rels.constEnd()) {
        if (!rel->type.endsWith(QLatin1String("/worksheet"))) continue;  // chart sheets and the like
        target = rel->target;
      } else {
        // Without a matching relationship, the sheet is looked for at worksheets/sheetN.xml, where
        // N is the number of sheets read so far plus one.
        target = baseDir + QStringLiteral("worksheets/sheet%1.xml").arg(workbook->sheets.size() + 1);
      }
      if (!m_zip.locate(target)) return damaged(QStringLiteral("缺少工作表“%1”").arg(entry.name));
      // Each sheet shares the workbook's pool, so its text indices and budget charges go to the
      // same place.
      auto sheet = std::make_unique<Sheet>(entry.name, workbook->strings);
      const FastResult fast = readSheetFast(*sheet, xfKinds, sharedCount, date1904);
      if (fast == FastResult::Failed) return partFailure(QStringLiteral("工作表“%1”").arg(entry.name));
      if (fast == FastResult::Unsupported) {
        // The retry starts from an empty sheet, so no cell of the abandoned scan survives. Texts
        // that the scan added to the pool stay there.
        sheet = std::make_unique<Sheet>(entry.name, workbook->strings);
        if (!m_zip.locate(target) || !readSheet(*sheet, xfKinds, sharedCount, date1904))
          return partFailure(QStringLiteral("工作表“%1”").arg(entry.name));
      }
      // finish must run before the sheet is used, because it sets the header row and the header
      // names.
      sheet->finish();
      workbook->sheets.push_back(std::move(sheet));
    }
    // A workbook that lists no sheets, or only sheets that are not worksheets, gives NoSheets.
    if (workbook->sheets.empty()) return {nullptr, {LoadErrorKind::NoSheets, {}}};
    // Only here does progress reach 100, because ProgressCounter stops at 99.
    m_counter.progress.set(100);
    return {std::move(workbook), {}};
  }

 private:
  LoadResult damaged(const QString& detail) const { return {nullptr, {LoadErrorKind::Damaged, detail}}; }
  LoadResult partFailure(const QString& part) const {
    // A part that stopped because of a cancel is reported as Cancelled, not as damage.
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
      // One encrypted entry is enough to report the whole file as password-protected.
      if (info.flag & kEncryptedFlag) return LoadError{LoadErrorKind::Encrypted, {}};
      // Every entry's uncompressed size is counted, whether it is parsed or not.
      total += info.uncompressed_size;
      status = unzGoToNextFile(m_zip.get());
    }
    // A walk that stops with any status other than the end of the list means the directory is
    // broken.
    if (status != UNZ_END_OF_LIST_OF_FILE) return LoadError{LoadErrorKind::Damaged, QStringLiteral("目录无法读取")};
    m_counter.total = std::max<std::uint64_t>(total, 1);
    return std::nullopt;
  }

  // Runs `onToken` over one located part; false when it is damaged or the load was cancelled.
  template <typename OnToken>
  bool parsePart(OnToken onToken, bool namespaces = true) {
    // Reads the entry that the last locate made current.
    XmlFeed feed(m_zip.get(), m_counter);
    feed.reader.setNamespaceProcessing(namespaces);
    for (;;) {
      const Token token = feed.next();
      if (token == Token::EndDocument) break;
      if (token == Token::Invalid) {
        // Invalid covers both a cancel and damage; feed.cancelled() tells them apart for
        // partFailure.
        m_cancelled = feed.cancelled();
        m_lastFailure = feed.failure();
        return false;
      }
      onToken(feed, token);
    }
    // A part that parsed completely still fails if its CRC does not match.
    if (!feed.finishedCleanly()) {
      m_lastFailure = QStringLiteral("校验和不符");
      return false;
    }
    return true;
  }

  QString officeDocument() {
    QString path = QStringLiteral("xl/workbook.xml");
    // Without package relationships, xl/workbook.xml is assumed. parsePart's result is not
    // checked, so a damaged _rels/.rels leaves the default or the last target read before the
    // damage.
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
          // Only an id attribute that has a namespace is taken as the relationship id; a plain id
          // attribute is ignored.
          if (attr.name() == QLatin1String("id") && !attr.namespaceUri().isEmpty())
            entry.relationId = attr.value().toString();
        }
        entries.push_back(entry);
      } else if (name == QLatin1String("workbookPr")) {
        const QStringView value = attribute(feed.reader, QLatin1StringView("date1904"));
        // Either "1" or "true" selects the 1904 date system; any other value, or no attribute,
        // keeps 1900.
        date1904 = value == QLatin1String("1") || value == QLatin1String("true");
      }
    });
  }

  bool readRelationships(const QString& baseDir, QHash<QString, Relationship>& rels) {
    return parsePart([&](XmlFeed& feed, Token token) {
      if (token != Token::StartElement || feed.reader.name() != QLatin1String("Relationship")) return;
      // Relationships with an External target mode are not kept, so they never become part paths.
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
      // End tags are checked before the start-tag filter so that leaving cellXfs stops collecting.
      // xf elements elsewhere, such as under cellStyleXfs, are skipped.
      if (token == Token::EndElement && name == QLatin1String("cellXfs")) inCellXfs = false;
      if (token != Token::StartElement) return;
      if (name == QLatin1String("numFmt")) {
        // Custom formats are keyed by numFmtId; a missing id is stored under -1 through toInt's
        // default.
        custom.insert(toInt(attribute(feed.reader, QLatin1StringView("numFmtId"))),
                      dateKindOfFormatCode(attribute(feed.reader, QLatin1StringView("formatCode"))));
      } else if (name == QLatin1String("cellXfs")) {
        inCellXfs = true;
      } else if (inCellXfs && name == QLatin1String("xf")) {
        const int id = toInt(attribute(feed.reader, QLatin1StringView("numFmtId")), 0);
        // The position in xfKinds is the style index that cells give in s. A custom format
        // overrides the built-in format with the same id, and a missing numFmtId counts as 0.
        xfKinds.push_back(custom.value(id, dateKindOfBuiltInFormat(id)));
      }
    });
  }

  bool readSharedStrings(StringPool& pool) {
    QString text;
    // Text inside rPh elements is left out; a counter rather than a flag keeps nested rPh elements
    // balanced.
    int inPhonetic = 0;
    bool inT = false;
    return parsePart([&](XmlFeed& feed, Token token) {
      const QStringView name = feed.reader.name();
      switch (token) {
        case Token::StartElement:
          if (name == QLatin1String("si"))
            text.clear();
          else if (name == QLatin1String("rPh"))
            ++inPhonetic;
          else if (name == QLatin1String("t"))
            inT = true;
          break;
        case Token::EndElement:
          // Each si adds exactly one pool entry, empty or not, so pool indices match the shared
          // string indices in the cells.
          if (name == QLatin1String("si"))
            pool.add(text);
          else if (name == QLatin1String("rPh"))
            --inPhonetic;
          else if (name == QLatin1String("t"))
            inT = false;
          break;
        case Token::Characters:
          // Every t inside an si and outside rPh is appended, so a string split across several t
          // elements is joined.
          if (inT && inPhonetic == 0) text += feed.reader.text();
          break;
        default:
          break;
      }
    });
  }

  // Unsupported means the fast scanner met markup it does not handle, and the part must be read
  // again with the general reader.
  enum class FastResult { Read, Failed, Unsupported };

  // The shared string table through SheetScanner: the same rules as readSharedStrings.
  // Runs SheetScanner over the part it opens, handing each element start, element end and
  // text to `onToken`; how a part ends, and how a scan fails, is the same for every part.
  template <typename OnToken>
  FastResult scanPart(OnToken&& onToken) {
    using Kind = SheetScanner::Kind;
    // Opens the entry that the last locate made current.
    SheetScanner scanner(m_zip.get(), m_counter);
    for (;;) {
      const Kind kind = scanner.next();
      switch (kind) {
        case Kind::Done:
          // The same CRC check as in parsePart.
          if (!scanner.finishedCleanly()) {
            m_lastFailure = QStringLiteral("校验和不符");
            return FastResult::Failed;
          }
          return FastResult::Read;
        case Kind::Unsupported:
          // m_lastFailure is left alone, because the caller retries the part with the general
          // reader.
          return FastResult::Unsupported;
        case Kind::Cancelled:
          // A cancel is recorded so that partFailure reports Cancelled.
          m_cancelled = true;
          return FastResult::Failed;
        case Kind::Damaged:
          m_lastFailure = QStringLiteral("XML 内容不完整或格式错误");
          return FastResult::Failed;
        case Kind::Start:
        case Kind::End:
        case Kind::Text:
          onToken(scanner, kind);
          break;
      }
    }
  }

  FastResult readSharedStringsFast(StringPool& pool) {
    using Kind = SheetScanner::Kind;
    std::string text;
    int inPhonetic = 0;
    bool inT = false;
    return scanPart([&](const SheetScanner& scanner, Kind kind) {
      if (kind == Kind::Start) {
        if (scanner.name() == "si")
          text.clear();
        else if (scanner.name() == "rPh")
          ++inPhonetic;
        else if (scanner.name() == "t")
          inT = true;
      } else if (kind == Kind::End) {
        if (scanner.name() == "si")
          pool.add(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        else if (scanner.name() == "rPh")
          --inPhonetic;
        else if (scanner.name() == "t")
          inT = false;
      } else if (inT && inPhonetic == 0) {
        // Scanner text views last only until the next token, so they are copied into text.
        text += scanner.text();
      }
    });
  }

  // The worksheet through SheetScanner; the same rules as readSheet below.
  FastResult readSheetFast(Sheet& sheet, const std::vector<CellKind>& xfKinds, std::uint32_t sharedCount,
                           bool date1904) {
    using Kind = SheetScanner::Kind;
    // row and column carry over between cells, so a row or cell without r takes the position after
    // the previous one.
    int row = -1;
    int column = -1;
    bool inCell = false, inValue = false, inInline = false, inT = false;
    int inPhonetic = 0;
    CellType type = CellType::Number;
    int style = 0;
    std::string text, inlineText;
    bool sawInline = false;
    NumberBuffer digits;
    auto toQString = [](std::string_view bytes) {
      return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    };
    // Merge references go through the same QString parser that readSheet uses.
    auto reference = [&](std::string_view ref, int& c, int& r) { parseReference(toQString(ref), c, r); };
    return scanPart([&](const SheetScanner& scanner, Kind kind) {
      switch (kind) {
        case Kind::Done:
        case Kind::Unsupported:
        case Kind::Cancelled:
        case Kind::Damaged:
          break;  // scanPart's own
        case Kind::Start: {
          const std::string_view name = scanner.name();
          // Inside a cell only v, is, t and rPh matter; a c element is recognised only outside a
          // cell.
          if (inCell) {
            if (name == "v")
              inValue = true;
            else if (name == "is")
              inInline = sawInline = true;
            else if (name == "t")
              inT = true;
            else if (name == "rPh")
              ++inPhonetic;
          } else if (name == "c") {
            // Each cell starts from a clean state: number type, style 0 and empty buffers.
            inCell = true;
            text.clear();
            inlineText.clear();
            sawInline = false;
            digits.clear();
            type = CellType::Number;
            style = 0;
            int refColumn = -1, refRow = -1;
            for (const auto& attr : scanner.attributes()) {
              if (attr.name == "r")
                parseCellReference(attr.value, refColumn, refRow);
              else if (attr.name == "t")
                type = cellType(attr.value);
              else if (attr.name == "s")
                style = parseSmallInt(attr.value, 0);
            }
            // A cell without a usable r stays in the current row, or row 0 before any row, and
            // goes one column right of the previous cell. "C5" sets column 2 and row 4.
            if (refRow >= 0) row = refRow;
            if (row < 0) row = 0;
            column = refColumn >= 0 ? refColumn : column + 1;
          } else if (name == "row") {
            int r = 0;
            for (const auto& attr : scanner.attributes())
              if (attr.name == "r") r = parseRowNumber(attr.value, 0);
            // A row without r, or with r of 0 or less, follows the previous row; since row starts
            // at -1, the first such row is 0. Each row resets column, so its first unreferenced
            // cell is column 0.
            row = r > 0 ? r - 1 : row + 1;
            column = -1;
          } else if (name == "mergeCell") {
            std::string_view ref;
            for (const auto& attr : scanner.attributes())
              if (attr.name == "ref") ref = attr.value;
            const std::size_t colon = ref.find(':');
            MergedRange range;
            // A single reference such as "B2" is a one-cell range. Ranges with a missing part or
            // reversed corners are skipped.
            reference(ref.substr(0, colon), range.firstColumn, range.firstRow);
            range.lastColumn = range.firstColumn;
            range.lastRow = range.firstRow;
            if (colon != std::string_view::npos) reference(ref.substr(colon + 1), range.lastColumn, range.lastRow);
            if (range.firstRow >= 0 && range.firstColumn >= 0 && range.lastRow >= range.firstRow &&
                range.lastColumn >= range.firstColumn) {
              sheet.addMerge(range);
            }
          }
          break;
        }
        case Kind::End: {
          // End tags outside a cell, such as row ends, change nothing.
          if (!inCell) break;
          const std::string_view name = scanner.name();
          if (name == "v")
            inValue = false;
          else if (name == "is")
            inInline = false;
          else if (name == "t")
            inT = false;
          else if (name == "rPh")
            --inPhonetic;
          else if (name == "c") {
            inCell = false;
            // An inline string is the cell's text even when the cell also carries a value.
            const std::string& shown = type == CellType::Inline && sawInline ? inlineText : text;
            // Numeric types are stored from digits, so no text QString is built for them.
            storeCell(sheet, row, column, type, digits, isNumeric(type) ? QString() : toQString(shown), style, xfKinds,
                      sharedCount, date1904);
          }
          break;
        }
        case Kind::Text:
          // Value text goes to the number buffer for numeric types and to text otherwise. Inline
          // text counts only inside is and t, and outside rPh.
          if (inValue && isNumeric(type))
            digits.append(scanner.text());
          else if (inValue)
            text += scanner.text();
          else if (inInline && inT && inPhonetic == 0)
            inlineText += scanner.text();
          break;
      }
    });
  }

  // The hot path: tens of millions of tokens for a large sheet. Names are compared without
  // namespace processing, numbers go through a byte buffer, and only texts become QStrings.
  bool readSheet(Sheet& sheet, const std::vector<CellKind>& xfKinds, std::uint32_t sharedCount, bool date1904) {
    int row = -1;
    int column = -1;
    // The cell being read.
    bool inCell = false, inValue = false, inInline = false, inT = false;
    int inPhonetic = 0;
    CellType type = CellType::Number;
    int style = 0;
    QString text, inlineText;
    bool sawInline = false;
    NumberBuffer digits;
    return parsePart(
        [&](XmlFeed& feed, Token token) {
          switch (token) {
            case Token::StartElement: {
              // Names are compared without namespace processing (parsePart gets false below), so
              // prefixes are stripped by hand.
              const QStringView name = localName(feed.reader.qualifiedName());
              if (inCell) {
                if (name == u"v")
                  inValue = true;
                else if (name == u"is")
                  inInline = sawInline = true;
                else if (name == u"t")
                  inT = true;
                else if (name == u"rPh")
                  ++inPhonetic;
              } else if (name == u"c") {
                inCell = true;
                text.clear();
                inlineText.clear();
                sawInline = false;
                digits.clear();
                type = CellType::Number;
                style = 0;
                int refColumn = -1, refRow = -1;
                const QXmlStreamAttributes attributes = feed.reader.attributes();
                for (const QXmlStreamAttribute& attr : attributes) {
                  const QStringView attrName = attr.qualifiedName();
                  if (attrName == u"r")
                    parseReference(attr.value(), refColumn, refRow);
                  else if (attrName == u"t")
                    type = cellType(attr.value());
                  else if (attrName == u"s")
                    style = toInt(attr.value(), 0);
                }
                if (refRow >= 0) row = refRow;
                if (row < 0) row = 0;
                // The same placement as in readSheetFast: an explicit reference wins, otherwise
                // the cell goes one column right in the current row.
                column = refColumn >= 0 ? refColumn : column + 1;
              } else if (name == u"row") {
                const QXmlStreamAttributes attributes = feed.reader.attributes();
                int r = 0;
                for (const QXmlStreamAttribute& attr : attributes)
                  if (attr.qualifiedName() == u"r") r = clampedRow(attr.value().toLongLong()) + 1;
                row = r > 0 ? r - 1 : row + 1;
                column = -1;
              } else if (name == u"mergeCell") {
                const QXmlStreamAttributes attributes = feed.reader.attributes();
                const QStringView ref = attributes.value(QLatin1StringView("ref"));
                const qsizetype colon = ref.indexOf(QLatin1Char(':'));
                MergedRange range;
                // QStringView::left with a negative count returns the whole view, so without a
                // colon the whole ref is read as the first corner.
                parseReference(ref.left(colon), range.firstColumn, range.firstRow);
                if (colon >= 0) parseReference(ref.mid(colon + 1), range.lastColumn, range.lastRow);
                if (range.firstRow >= 0 && range.firstColumn >= 0 && range.lastRow >= range.firstRow &&
                    range.lastColumn >= range.firstColumn)
                  sheet.addMerge(range);
              }
              break;
            }
            case Token::EndElement: {
              if (!inCell) break;
              const QStringView name = localName(feed.reader.qualifiedName());
              if (name == u"v")
                inValue = false;
              else if (name == u"is")
                inInline = false;
              else if (name == u"t")
                inT = false;
              else if (name == u"rPh")
                --inPhonetic;
              else if (name == u"c") {
                inCell = false;
                // An inline string that was present wins over a v value for Inline cells; all
                // other types use the v text.
                storeCell(sheet, row, column, type, digits, type == CellType::Inline && sawInline ? inlineText : text,
                          style, xfKinds, sharedCount, date1904);
              }
              break;
            }
            case Token::Characters:
              if (inValue && isNumeric(type))
                digits.append(feed.reader.text());
              else if (inValue)
                text += feed.reader.text();
              else if (inInline && inT && inPhonetic == 0)
                inlineText += feed.reader.text();
              break;
            default:
              break;
          }
        },
        false);
  }

  // Turns one finished cell into a sheet cell. A value that cannot be read leaves the cell empty
  // instead of failing the load.
  static void storeCell(Sheet& sheet, int row, int column, CellType type, const NumberBuffer& digits,
                        const QString& text, int style, const std::vector<CellKind>& xfKinds, std::uint32_t sharedCount,
                        bool date1904) {
    switch (type) {
      case CellType::Number: {
        const auto number = digits.value();
        if (!number) return;
        // A style index outside the table gives a plain number; otherwise the style's format
        // decides between a number and a date kind.
        CellKind kind = style >= 0 && style < static_cast<int>(xfKinds.size()) ? xfKinds[style] : CellKind::Number;
        double serial = *number;
        if (isDateKind(kind)) {
          // Times of day and durations count no days, so the date system does not move them.
          if (date1904 && countsDays(kind)) serial += k1904Offset;
          // A negative serial cannot be shown as a date, so the cell falls back to a plain number
          // with the original value.
          if (serial < 0) kind = CellKind::Number, serial = *number;
        }
        sheet.setCell(row, column, kind, serial);
        return;
      }
      case CellType::Shared: {
        const auto index = digits.value();
        // Only indices below sharedCount are kept, so a shared index never points at a sheet's
        // inline text. The index itself becomes the cell's number.
        if (index && *index >= 0 && *index < sharedCount) sheet.setCell(row, column, CellKind::Text, *index);
        return;
      }
      case CellType::Boolean: {
        const auto value = digits.value();
        // A missing or unreadable boolean becomes FALSE, and any nonzero number becomes TRUE.
        sheet.setCell(row, column, CellKind::Boolean, value && *value != 0 ? 1 : 0);
        return;
      }
      case CellType::Inline:
        // An empty inline string leaves the cell empty, while an error cell below is stored even
        // when its text is empty.
        if (!text.isEmpty()) sheet.setText(row, column, text);
        return;
      case CellType::Error:
        sheet.setText(row, column, text, CellKind::Error);
        return;
      case CellType::Date:
        // parseDate gives a kind and a serial. Text it cannot read is kept as text, and empty text
        // leaves no cell.
        if (const auto date = parseDate(text))
          sheet.setCell(row, column, date->kind, date->serial);
        else if (!text.isEmpty())
          sheet.setText(row, column, text);
        return;
    }
  }

  QString m_path;
  Zip m_zip;
  ProgressCounter m_counter;
  // The detail of the last part that failed, used by partFailure.
  QString m_lastFailure;
  // Set when a part stopped because of a cancel, so partFailure reports Cancelled instead of
  // damage.
  bool m_cancelled = false;
};

}  // namespace

LoadResult readXlsx(const QString& path, const LoadProgress& progress) {
  // An unreadable path is reported with the system's reason, obtained by trying to open it, before
  // minizip is involved.
  if (!QFileInfo(path).isReadable()) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return {nullptr, {LoadErrorKind::Unreadable, file.errorString()}};
  }
  return XlsxReader(path, progress).read();
}

}  // namespace tabvelo
