/*
 * Tests the spreadsheet core end to end: loading .xlsx and .csv files into sheets, querying them,
 * exporting results, and the number and date rules underneath. Each fixture file is made inside a
 * per-test QTemporaryDir, either from raw bytes or by a Python script run with openpyxl. Tables
 * are compared as "|"-joined display text; header cells and data rows are read separately. Exports
 * are checked twice: read back by openpyxl, which also reports each cell's type, and loaded again
 * through loadWorkbook. Damaged, oversized or hostile inputs must fail with a LoadErrorKind and a
 * message that names the file.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <atomic>
#include <string>
#include <vector>

#include "NumberRules.h"
#include "QueryEngine.h"
#include "ResultExport.h"
#include "WorkbookLoader.h"
#include "platform/TextCodec.h"
#include "support/ProcessRunner.h"

namespace tabvelo {
namespace {

// Runs a Python snippet with the system's openpyxl; sys.argv[1:] are `args`.
std::string python(const std::string& script, const std::vector<std::string>& args = {}) {
  // With "-c" the interpreter puts "-c" in sys.argv[0], so the script's own arguments start at
  // sys.argv[1].
  std::vector<std::string> argv{LZ_PYTHON, "-c", script};
  argv.insert(argv.end(), args.begin(), args.end());
  int code = -1;
  std::string out = lz::testing::runCapture(argv, &code);
  // EXPECT rather than ASSERT, so the output is still returned; a failed script records a failure
  // and the caller goes on with whatever was printed.
  EXPECT_EQ(code, 0) << "python failed: " << script;
  return out;
}

// Returns an empty array when the file cannot be opened, so two unreadable files compare equal;
// used to prove that a load or a refused export left the source bytes unchanged.
QByteArray fileHash(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // A failed ASSERT here only leaves this helper; the calling test keeps running and fails later
  // when it loads the file.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// On failure the expectation carries the file-naming error text and a null pointer is returned, so
// callers ASSERT_TRUE on it before dereferencing.
std::unique_ptr<Workbook> load(const QString& path) {
  LoadResult result = loadWorkbook(path);
  EXPECT_TRUE(result.workbook) << loadErrorMessage(path, result.error).toStdString();
  return std::move(result.workbook);
}

// One row of a table as shown, "|"-joined.
std::string rowText(const TableData& table, int row) {
  // Works for both Sheet and ResultTable through TableData. Row 0 is the first row below the
  // header, so for 销售数据 row 0 is 张三's row.
  QStringList cells;
  for (int c = 0; c < table.columnCount(); ++c) cells.append(table.displayText(row, c));
  return cells.join(QLatin1Char('|')).toStdString();
}

// Header names as the table reports them, including generated names such as "E列" and de-duplicated
// ones such as "名称 (2)".
std::string headerText(const TableData& table) {
  QStringList cells;
  for (int c = 0; c < table.columnCount(); ++c) cells.append(table.headerText(c));
  return cells.join(QLatin1Char('|')).toStdString();
}

class SheetTest : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return m_dir.filePath(name); }
  // The folder and every file in it are removed when the fixture is destroyed, so each test starts
  // empty.
  QTemporaryDir m_dir;
};

// argv[1] gets two sheets; argv[2] gets a one-date workbook in the 1904 date system. In the first
// sheet, G4:G5 merges 王五's note 合并 with the empty note of 赵六's row below it.
const char* const kWriteWorkbook = R"(
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "销售数据"
ws.append(["姓名", "城市", "金额", "日期", "时刻", "通过", "备注"])
ws.append(["张三", "北京", 1200, datetime.date(2024, 1, 31), datetime.datetime(2024, 1, 31, 8, 30, 15), True, "第一行"])
ws.append(["李四", "上海", 1234.5, datetime.date(1999, 12, 31), datetime.datetime(2000, 2, 29, 23, 59, 59), False, None])
ws.append(["王五", "北京", -7, datetime.date(1900, 3, 1), datetime.time(8, 30), None, "合并"])
ws["D4"].number_format = 'yyyy"年"m"月"d"日"'
ws.merge_cells("G4:G5")
ws.append(["赵六", "北京", 0.1, None, None, None, None])
other = wb.create_sheet("第二张")
other.append(["编号", "名称"])
other.append([1, "甲"])
wb.save(sys.argv[1])
mac = openpyxl.Workbook()
mac.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
mac.active.append(["日期"])
mac.active.append([datetime.date(2024, 1, 31)])
mac.save(sys.argv[2])
)";

TEST_F(SheetTest, WorkbookWrittenByOpenpyxlReadsBack) {
  python(kWriteWorkbook, {path("销售.xlsx").toStdString(), path("mac.xlsx").toStdString()});
  // Hashed before loading so the end of the test can show that reading never writes to the source.
  const QByteArray before = fileHash(path("销售.xlsx"));
  const auto book = load(path("销售.xlsx"));
  ASSERT_TRUE(book);
  ASSERT_EQ(book->sheets.size(), 2u);
  const Sheet& sheet = *book->sheets[0];
  EXPECT_EQ(sheet.name().toStdString(), "销售数据");
  EXPECT_EQ(book->sheets[1]->name().toStdString(), "第二张");
  EXPECT_EQ(headerText(sheet), "姓名|城市|金额|日期|时刻|通过|备注");
  // Five appended rows less the header row.
  ASSERT_EQ(sheet.rowCount(), 4);
  EXPECT_EQ(rowText(sheet, 0), "张三|北京|1200|2024-01-31|2024-01-31 08:30:15|TRUE|第一行");
  EXPECT_EQ(rowText(sheet, 1), "李四|上海|1234.5|1999-12-31|2000-02-29 23:59:59|FALSE|");
  // A custom Chinese date format is still a date; the merged cell shows in its first cell.
  EXPECT_EQ(rowText(sheet, 2), "王五|北京|-7|1900-03-01|08:30:00||合并");
  EXPECT_EQ(rowText(sheet, 3), "赵六|北京|0.1||||");
  // kind() uses the same data-row index as rowText: (0, 2) is 张三's 1200.
  EXPECT_EQ(sheet.kind(0, 2), CellKind::Number);
  EXPECT_EQ(sheet.kind(0, 3), CellKind::Date);
  EXPECT_EQ(sheet.kind(0, 5), CellKind::Boolean);
  ASSERT_EQ(sheet.merges().size(), 1u);
  // Merges count raw rows from zero with the header included, unlike rowText: G4:G5 is raw rows 3
  // and 4, and column G is 6.
  EXPECT_EQ(sheet.merges()[0].firstRow, 3);
  EXPECT_EQ(sheet.merges()[0].lastRow, 4);
  EXPECT_EQ(sheet.merges()[0].firstColumn, 6);
  EXPECT_EQ(rowText(*book->sheets[1], 0), "1|甲");
  EXPECT_EQ(fileHash(path("销售.xlsx")), before) << "the source file was changed";

  // The cell holds a serial in the 1904 system; showing 2024-01-31 proves the reader applies that
  // workbook's epoch.
  const auto mac = load(path("mac.xlsx"));
  ASSERT_TRUE(mac);
  EXPECT_EQ(rowText(*mac->sheets[0], 0), "2024-01-31") << "1904 date system";
}

TEST_F(SheetTest, CsvEncodingsAndQuotes) {
  struct Case {
    const char* what;
    QByteArray bytes;
    std::vector<std::string> rows;  // header first
  };
  const QByteArray chinese = "名称,数量\r\n苹果,3\r\n";
  // GB18030 bytes with no byte-order mark, so the loader has to accept a file that is not UTF-8.
  const std::string gb = lz::utf8ToGb18030("名称,数量\n苹果,3\n香蕉,12\n");
  // In "types", 007 keeps its leading zeros, 3.50 shows as 3.5, 1e3 as 1000, and dates are
  // rewritten as yyyy-MM-dd, gaining seconds when a time is present.
  const Case cases[] = {
      {"utf-8 with bom", "\xEF\xBB\xBF" + chinese, {"名称|数量", "苹果|3"}},
      {"utf-8 without bom", chinese, {"名称|数量", "苹果|3"}},
      {"gb18030", QByteArray(gb.data(), static_cast<qsizetype>(gb.size())), {"名称|数量", "苹果|3", "香蕉|12"}},
      {"quotes, commas, line breaks",
       "a,b,c\n\"x, y\",\"say \"\"hi\"\"\",\"two\r\nlines\"\n",
       {"a|b|c", "x, y|say \"hi\"|two\r\nlines"}},
      {"types",
       "编号,值,日期\n007,3.50,2024-01-31 08:30\n\"12\",1e3,2024/2/1\n",
       {"编号|值|日期", "007|3.5|2024-01-31 08:30:00", "12|1000|2024-02-01"}},
      {"no final line break, short rows", "a,b\n1", {"a|b", "1|"}},
  };
  // Every case overwrites the same t.csv, and the sheet takes the file's base name, hence "t".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(path("t.csv"), c.bytes);
    const auto book = load(path("t.csv"));
    ASSERT_TRUE(book);
    const Sheet& sheet = *book->sheets[0];
    EXPECT_EQ(sheet.name().toStdString(), "t");
    std::vector<std::string> rows{headerText(sheet)};
    for (int r = 0; r < sheet.rowCount(); ++r) rows.push_back(rowText(sheet, r));
    EXPECT_EQ(rows, c.rows);
  }
  // Kinds rather than text: the quoted "12" displays like a number in the cases above but stays
  // Text.
  writeBytes(path("t.csv"), "编号,值\n007,3.50\n\"12\",x\n");
  const auto book = load(path("t.csv"));
  EXPECT_EQ(book->sheets[0]->kind(0, 0), CellKind::Text) << "leading zeros keep an identifier text";
  EXPECT_EQ(book->sheets[0]->kind(1, 0), CellKind::Text) << "a quoted field stays text";
  EXPECT_EQ(book->sheets[0]->kind(0, 1), CellKind::Number);
}

// Irregular on purpose: 钱七's amount is "abc", 赵六 has no date and a note of two spaces, 北京市 differs
// from 北京, and "VIP" differs in case from "vip客户".
const QByteArray kPeople =
    "姓名,城市,金额,日期,备注\n"
    "张三,北京,1200,2024-01-31,VIP\n"
    "李四,上海,99,2023-12-01,\n"
    "王五,北京,100,2024-02-15,vip客户\n"
    "赵六,广州,1000.5,,  \n"
    "钱七,北京市,abc,2024-01-01,x\n";

// Takes the first result column, which every query below sets to 姓名.
std::vector<std::string> names(const ResultTable& result) {
  std::vector<std::string> out;
  for (int r = 0; r < result.rowCount(); ++r) out.push_back(result.displayText(r, 0).toStdString());
  return out;
}

TEST_F(SheetTest, QueryTable) {
  writeBytes(path("people.csv"), kPeople);
  const auto book = load(path("people.csv"));
  const Sheet& sheet = *book->sheets[0];
  struct Case {
    std::vector<Condition> conditions;
    std::vector<std::string> expected;
  };
  using enum Operator;
  // Short names keep the case table narrow; each condition is {join, column, operator, value}.
  const Join A = Join::And, O = Join::Or;
  // Notes made only of spaces count as empty (赵六). Contains ignores case ("VIP" finds vip客户).
  // Dates compare as dates, so 2023/12/1 equals 2023-12-01. 100.0 equals 100. A column that does
  // not exist is empty in every row.
  const Case cases[] = {
      {{}, {"张三", "李四", "王五", "赵六", "钱七"}},
      {{{A, "城市", Contains, "北京"}}, {"张三", "王五", "钱七"}},
      {{{A, "城市", Equals, "北京"}}, {"张三", "王五"}},
      {{{A, "城市", NotEquals, "北京"}}, {"李四", "赵六", "钱七"}},
      // Numbers as numbers: 1000.5 > 200 although "1000.5" < "200" as text; "abc" is not a number.
      {{{A, "金额", Greater, "200"}}, {"张三", "赵六"}},
      {{{A, "姓名", Greater, "李四"}}, {"王五", "赵六", "钱七"}},
      {{{A, "金额", Less, "100"}}, {"李四"}},
      {{{A, "金额", Equals, "100.0"}}, {"王五"}},
      {{{A, "日期", Greater, "2024-01-01"}}, {"张三", "王五"}},
      {{{A, "日期", Equals, "2023/12/1"}}, {"李四"}},
      {{{A, "备注", IsEmpty, ""}}, {"李四", "赵六"}},
      {{{A, "备注", IsNotEmpty, ""}}, {"张三", "王五", "钱七"}},
      {{{A, "备注", Contains, "VIP"}}, {"张三", "王五"}},
      {{{A, "城市", Equals, "北京"}, {A, "金额", Greater, "500"}}, {"张三"}},
      {{{A, "城市", Equals, "上海"}, {O, "城市", Equals, "广州"}}, {"李四", "赵六"}},
      // 并且 binds tighter: 上海 or (北京 and > 500).
      {{{A, "城市", Equals, "上海"}, {O, "城市", Equals, "北京"}, {A, "金额", Greater, "500"}}, {"张三", "李四"}},
      {{{A, "没有的列", IsEmpty, ""}}, {"张三", "李四", "王五", "赵六", "钱七"}},
  };
  // resultColumns fixes both the columns and their order; the header check confirms no extra
  // column is added.
  for (const Case& c : cases) {
    Query query;
    query.conditions = c.conditions;
    query.resultColumns = {QStringLiteral("姓名"), QStringLiteral("金额")};
    SCOPED_TRACE(::testing::PrintToString(c.expected));
    // The final argument chooses whether a 来源 source column comes first; false here, true in the
    // summary and export tests.
    const ResultTable result = runQuery(query, {{&sheet, QStringLiteral("people")}}, false);
    EXPECT_EQ(names(result), c.expected);
    EXPECT_EQ(headerText(result), "姓名|金额");
  }
}

TEST_F(SheetTest, SummaryOverSheetsWithTheSameHeader) {
  writeBytes(path("一月.csv"), "姓名,金额\n甲,1\n乙,20\n");
  writeBytes(path("二月.csv"), "金额,姓名\n30,丙\n4,丁\n");
  writeBytes(path("其他.csv"), "姓名,数量\n戊,50\n");
  const auto jan = load(path("一月.csv"));
  const auto feb = load(path("二月.csv"));
  const auto other = load(path("其他.csv"));
  // 二月 lists the same two names in the opposite order and still counts as the same header; a
  // different column name (数量) does not.
  EXPECT_TRUE(sameHeader(*jan->sheets[0], *feb->sheets[0]));
  EXPECT_FALSE(sameHeader(*jan->sheets[0], *other->sheets[0]));
  Query query;
  query.conditions = {{Join::And, QStringLiteral("金额"), Operator::Greater, QStringLiteral("10")}};
  query.resultColumns = {QStringLiteral("姓名"), QStringLiteral("金额")};
  // Columns are matched by name, so 二月's swapped columns still give 丙|30. Rows keep source order,
  // and 甲 1 and 丁 4 fail the > 10 test.
  const ResultTable result = runQuery(query,
                                      {{jan->sheets[0].get(), QStringLiteral("一月.csv / 一月")},
                                       {feb->sheets[0].get(), QStringLiteral("二月.csv / 二月")}},
                                      true);
  EXPECT_EQ(headerText(result), "来源|姓名|金额");
  ASSERT_EQ(result.rowCount(), 2);
  EXPECT_EQ(rowText(result, 0), "一月.csv / 一月|乙|20");
  EXPECT_EQ(rowText(result, 1), "二月.csv / 二月|丙|30");
  // 2 for 丙, the first data row under its header in 二月.
  EXPECT_EQ(result.sheetRowNumber(1), 2);
}

// Prints "type:value" per cell, empty for None, so the test sees the types openpyxl reads and not
// only the text.
const char* const kReadExport = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for row in ws.iter_rows(values_only=True):
    print("|".join("" if v is None else type(v).__name__ + ":" + str(v) for v in row))
)";

TEST_F(SheetTest, ExportsReadBackWithTheirTypes) {
  writeBytes(path("src.csv"),
             "名称,数量,日期,时刻,说明\n"
             "苹果,3,2024-01-31,2024-01-31 08:30:00,\"有,逗号\"\n"
             "香蕉,1.25,,08:15:00,\"含\"\"引号\"\"\"\n");
  const auto book = load(path("src.csv"));
  // An empty Query applies no filter and keeps every column; true adds the 来源 column.
  const ResultTable result = runQuery({}, {{book->sheets[0].get(), QStringLiteral("src")}}, true);
  QString error;
  // The third argument lists the open source files; out.xlsx is not among them, so the export goes
  // ahead.
  ASSERT_TRUE(exportXlsx(result, path("out.xlsx"), {path("src.csv")}, &error)) << error.toStdString();
  // Whole numbers come back as int, 1.25 as float, a date alone as a datetime at midnight, a time
  // alone as time, and an empty cell as None.
  EXPECT_EQ(python(kReadExport, {path("out.xlsx").toStdString()}),
            "str:来源|str:名称|str:数量|str:日期|str:时刻|str:说明\n"
            "str:src|str:苹果|int:3|datetime:2024-01-31 00:00:00|datetime:2024-01-31 08:30:00|str:有,逗号\n"
            "str:src|str:香蕉|float:1.25||time:08:15:00|str:含\"引号\"\n");
  // Our own export (inline strings) reads back through our reader.
  const auto again = load(path("out.xlsx"));
  ASSERT_TRUE(again);
  // Row 1 is 香蕉's row: the exported header row became this sheet's header again.
  EXPECT_EQ(rowText(*again->sheets[0], 1), "src|香蕉|1.25||08:15:00|含\"引号\"");

  ASSERT_TRUE(exportCsv(result, path("out.csv"), {}, &error)) << error.toStdString();
  QFile csv(path("out.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  // CSV output carries a UTF-8 byte-order mark and CRLF line ends, and quotes a field holding a
  // comma or a quote, doubling inner quotes.
  EXPECT_EQ(csv.readAll().toStdString(),
            "\xEF\xBB\xBF来源,名称,数量,日期,时刻,说明\r\n"
            "src,苹果,3,2024-01-31,2024-01-31 08:30:00,\"有,逗号\"\r\n"
            "src,香蕉,1.25,,08:15:00,\"含\"\"引号\"\"\"\r\n");
  EXPECT_EQ(toTabSeparated(result).section(QLatin1Char('\n'), 1, 1).toStdString(),
            "src\t苹果\t3\t2024-01-31\t2024-01-31 08:30:00\t有,逗号");

  // An open source file is never the target of an export.
  const QByteArray before = fileHash(path("src.csv"));
  // The target is an open source, so both exports return false, the error names the file, and the
  // hash shows its bytes untouched.
  EXPECT_FALSE(exportCsv(result, path("src.csv"), {path("src.csv")}, &error));
  EXPECT_FALSE(exportXlsx(result, path("src.csv"), {path("src.csv")}, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("src.csv")));
  EXPECT_EQ(fileHash(path("src.csv")), before);
  // Counts files, hidden ones included, whose names contain ".tabvelo-".
  EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tabvelo-")).size(), 0)
      << "no temporary file is left behind";
}

TEST_F(SheetTest, DamagedAndProtectedFilesNameTheFile) {
  python(kWriteWorkbook, {path("good.xlsx").toStdString(), path("mac.xlsx").toStdString()});
  QFile good(path("good.xlsx"));
  ASSERT_TRUE(good.open(QIODevice::ReadOnly));
  const QByteArray bytes = good.readAll();
  QByteArray flipped = bytes;
  // Every seventh byte from offset 200 to the middle is XORed with 0x5A; length and the first 200
  // bytes stay as they were.
  for (qsizetype i = 200; i < flipped.size() / 2; i += 7) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);

  // An 8-byte signature plus 504 zero bytes makes a 512-byte block. The encrypted case appends a
  // 16-character name stored with a zero byte after each character, 32 bytes in all. With the name
  // the file must be reported as Encrypted; without it, as OldFormat.
  QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  ole.append(QByteArray(504, '\0'));
  QByteArray encrypted = ole;
  encrypted.append(QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32));
  struct Case {
    const char* name;
    QByteArray bytes;
    LoadErrorKind kind;
    const char* words;
  };
  // A half file, a scrambled file and a zero-byte file are all Damaged, with 损坏 in the message.
  const Case cases[] = {
      {"截断.xlsx", bytes.left(bytes.size() / 2), LoadErrorKind::Damaged, "损坏"},
      {"乱码.xlsx", flipped, LoadErrorKind::Damaged, "损坏"},
      {"空.xlsx", {}, LoadErrorKind::Damaged, "损坏"},
      {"加密.xlsx", encrypted, LoadErrorKind::Encrypted, "密码"},
      {"旧版.xls", ole, LoadErrorKind::OldFormat, ".xls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = path(QString::fromUtf8(c.name));
    writeBytes(file, c.bytes);
    const LoadResult result = loadWorkbook(file);
    EXPECT_FALSE(result.workbook);
    EXPECT_EQ(result.error.kind, c.kind);
    const QString message = loadErrorMessage(file, result.error);
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.name))) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.words))) << message.toStdString();
  }
  // A path that does not exist is Unreadable, a different kind from a damaged file.
  const LoadResult missing = loadWorkbook(path("不存在.xlsx"));
  EXPECT_EQ(missing.error.kind, LoadErrorKind::Unreadable);
}

TEST(NumberRules, DateFormatsAndSerials) {
  // Quoted literal text ("年", "day") and bracketed colours or locales do not make a format a date;
  // [h] makes it a Duration.
  const std::pair<const char*, CellKind> formats[] = {
      {"yyyy-mm-dd", CellKind::Date},      {"yyyy\"年\"m\"月\"d\"日\"", CellKind::Date},
      {"m/d/yy h:mm", CellKind::DateTime}, {"[h]:mm:ss", CellKind::Duration},
      {"h:mm AM/PM", CellKind::Time},      {"mmm-yy", CellKind::Date},
      {"0.00", CellKind::Number},          {"General", CellKind::Number},
      {"0.00E+00", CellKind::Number},      {"[Red]#,##0;[Blue]-#,##0", CellKind::Number},
      {"\"day\" 0", CellKind::Number},     {"[$-804]yyyy\"年\"m\"月\"", CellKind::Date},
  };
  for (const auto& [code, kind] : formats) EXPECT_EQ(dateKindOfFormatCode(QString::fromUtf8(code)), kind) << code;
  EXPECT_EQ(formatSerial(1, CellKind::Date).toStdString(), "1900-01-01");
  // 60 is skipped: in the 1900 system it stands for 29 February 1900, a day that did not exist, so
  // 61 is 1 March.
  EXPECT_EQ(formatSerial(59, CellKind::Date).toStdString(), "1900-02-28");
  EXPECT_EQ(formatSerial(61, CellKind::Date).toStdString(), "1900-03-01");
  // Half a day past 45322 (2024-01-31) is 12:00.
  EXPECT_EQ(formatSerial(45322.5, CellKind::DateTime).toStdString(), "2024-01-31 12:00:00");
  EXPECT_EQ(serialFromDate(QDate(2024, 1, 31)), 45322);
  EXPECT_EQ(serialFromDate(QDate(1900, 1, 1)), 1);
  // 0.1 + 0.2 is not exactly 0.3 in binary; the display still shows 0.3, and a 15-digit whole
  // number is written out in full.
  EXPECT_EQ(formatNumber(0.1 + 0.2).toStdString(), "0.3");
  EXPECT_EQ(formatNumber(123456789012345.0).toStdString(), "123456789012345");
  // Refused: leading zeros, two points, empty text, trailing letters, 18 digits, a doubled sign
  // and a lone point. Surrounding spaces and an exponent are allowed: " -0.5e2 " gives -50.
  for (const char* text : {"007", "1.2.3", "", "12a", "123456789012345678", "--1", "."})
    EXPECT_FALSE(parseNumber(QString::fromUtf8(text))) << text;
  EXPECT_EQ(parseNumber(u" -0.5e2 "), -50);
  EXPECT_EQ(parseNumber(u"0"), 0);
}

}  // namespace
}  // namespace tabvelo

namespace tabvelo {
namespace {

// A worksheet part as other writers produce it: a namespace prefix, inline strings with
// entities and phonetic runs, a comment, single quotes, self-closing cells, CDATA, a rich
// shared string. The same parts behind document type declarations go through the general XML
// reader instead; both must read the same.
const char* const kRewriteSheet = R"(
import sys, zipfile, openpyxl
wb = openpyxl.Workbook()
wb.active.append(["x"])
wb.save(sys.argv[1])
sheet = ('<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
         '<!-- written by hand --><x:sheetData>'
         '<x:row r="1"><x:c r="A1" t="inlineStr"><x:is><x:t>名称 &amp; &#20013;&#x6587;</x:t></x:is></x:c>'
         "<x:c r='B1' t='inlineStr'><x:is><x:r><x:t xml:space='preserve'>a </x:t></x:r><x:r><x:t>b</x:t></x:r>"
         '<x:rPh sb="0" eb="1"><x:t>ふりがな</x:t></x:rPh></x:is></x:c><x:c r="C1"/></x:row>'
         '<x:row r="3"><x:c r="A3"><x:v>  42 </x:v></x:c><x:c r="B3" t="str"><x:f>A3</x:f><x:v><![CDATA[<b>]]></x:v></x:c>'
         '<x:c r="C3" t="e"><x:v>#DIV/0!</x:v></x:c><x:c r="D3" t="d"><x:v>2024-01-31T08:30:00</x:v></x:c>'
         '<x:c r="E3" t="s"><x:v>0</x:v></x:c></x:row>'
         '</x:sheetData><x:mergeCells count="1"><x:mergeCell ref="A3:A4"/></x:mergeCells></x:worksheet>')
strings = ('<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><r><t>富</t></r>'
           '<r><t>文本</t></r><rPh><t>ふ</t></rPh></si></sst>')
if sys.argv[2] == "doctype":
    sheet = '<?xml version="1.0"?><!DOCTYPE worksheet>' + sheet
    strings = '<?xml version="1.0"?><!DOCTYPE sst>' + strings
parts = {"xl/worksheets/sheet1.xml": sheet, "xl/sharedStrings.xml": strings}
with zipfile.ZipFile(sys.argv[1]) as src, zipfile.ZipFile(sys.argv[1] + ".new", "w", zipfile.ZIP_DEFLATED) as dst:
    for item in src.infolist():
        dst.writestr(item, parts.get(item.filename) or src.read(item.filename))
    # This openpyxl writes inline strings only; the table goes where readers look by default.
    if "xl/sharedStrings.xml" not in src.namelist():
        dst.writestr("xl/sharedStrings.xml", strings)
)";

TEST_F(SheetTest, WorksheetsFromOtherWritersReadTheSameByBothReaders) {
  // "doctype" puts a declaration before both parts, sending them through the general XML reader;
  // each form writes hand.xlsx and loads its ".new" copy.
  for (const char* form : {"plain", "doctype"}) {
    SCOPED_TRACE(form);
    const QString file = path(QStringLiteral("hand.xlsx"));
    python(kRewriteSheet, {file.toStdString(), form});
    const auto book = load(file + QStringLiteral(".new"));
    ASSERT_TRUE(book);
    const Sheet& sheet = *book->sheets[0];
    // Entities decode to "名称 & 中文". Runs join as "a b" with the preserved space and without the
    // phonetic run. The empty C1 and the missing D1 and E1 get generated names.
    EXPECT_EQ(headerText(sheet), "名称 & 中文|a b|C列|D列|E列");
    // Row 2 is absent from the file yet stays as an empty data row; row 3 follows it.
    ASSERT_EQ(sheet.rowCount(), 2);
    EXPECT_EQ(rowText(sheet, 0), "||||");
    // " 42 " is trimmed to a number, CDATA keeps "<b>", the error text shows as written, the t="d"
    // time shows with a space, and shared string 0 joins its runs without the phonetic text.
    EXPECT_EQ(rowText(sheet, 1), "42|<b>|#DIV/0!|2024-01-31 08:30:00|富文本");
    EXPECT_EQ(sheet.kind(1, 2), CellKind::Error);
    ASSERT_EQ(sheet.merges().size(), 1u);
    // A3:A4 ends at raw row 3, counting from zero with the header row included.
    EXPECT_EQ(sheet.merges()[0].lastRow, 3);
  }
}

// A workbook made by openpyxl whose first worksheet is replaced by `sys.argv[2]` (the rows of
// <sheetData>) and, when given, whose workbook properties say `sys.argv[3]`.
const char* const kCraftSheet = R"(
import sys, zipfile, openpyxl
wb = openpyxl.Workbook()
wb.active.append(["x"])
wb.save(sys.argv[1] + ".base")
sheet = ('<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
         + sys.argv[2] + '</sheetData></worksheet>')
with zipfile.ZipFile(sys.argv[1] + ".base") as src, zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as dst:
    for item in src.infolist():
        dst.writestr(item, sheet if item.filename == "xl/worksheets/sheet1.xml" else src.read(item.filename))
)";

// LoadProgress carries the load's options: memoryBudget here, and the cancel flag set further
// down.
LoadResult loadCapped(const QString& file, std::size_t budget) {
  LoadProgress options;
  options.memoryBudget = budget;
  return loadWorkbook(file, options);
}

// Small hostile files: each opens in memory its cells need or is refused with a message
// naming it, within a budget far below what rows × columns would cost.
TEST_F(SheetTest, FarCellsCostWhatTheyHoldAndBeyondTheLimitsIsRefused) {
  QByteArray header;
  // 4000 header cells, all 名称; the data row is 3999 commas followed by 1, which also makes 4000
  // fields.
  for (int i = 0; i < 4000; ++i) header += i ? ",名称" : "名称";
  writeBytes(path("重复表头.csv"), header + "\n" + QByteArray(3999, ',') + "1\n");
  struct Case {
    const char* name;
    const char* rows;  // sheetData of a crafted .xlsx; null for the CSV above
    LoadErrorKind kind;
  };
  // Row 1073741824 and column XFE lie past the 1048576-row and XFD limits. The 20-digit row number
  // must be refused, not wrapped. 角落 uses exactly the last column and the last row, so it has to
  // load.
  const Case cases[] = {
      {"远行.xlsx", R"(<row r="1073741824"><c r="A1073741824"><v>1</v></c></row>)", LoadErrorKind::BeyondLimits},
      {"远列.xlsx", R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)", LoadErrorKind::BeyondLimits},
      {"溢出.xlsx", R"(<row r="99999999999999999999"><c><v>1</v></c></row>)", LoadErrorKind::BeyondLimits},
      {"角落.xlsx", R"(<row r="1"><c r="XFD1"><v>1</v></c></row><row r="1048576"><c r="A1048576"><v>2</v></c></row>)",
       LoadErrorKind::None},
      {"重复表头.csv", nullptr, LoadErrorKind::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = path(QString::fromUtf8(c.name));
    if (c.rows) python(kCraftSheet, {file.toStdString(), c.rows});
    // 64 << 20 is a 64 MiB budget.
    const LoadResult result = loadCapped(file, 64 << 20);
    EXPECT_EQ(result.error.kind, c.kind) << loadErrorMessage(file, result.error).toStdString();
    if (c.kind != LoadErrorKind::None) {
      EXPECT_TRUE(loadErrorMessage(file, result.error).contains(QString::fromUtf8(c.name)));
      // Every refusal cites the row limit, 1048576 行.
      EXPECT_TRUE(loadErrorMessage(file, result.error).contains(QStringLiteral("1048576 行")));
    }
  }

  const auto corner = load(path("角落.xlsx"));
  ASSERT_TRUE(corner);
  const Sheet& sheet = *corner->sheets[0];
  EXPECT_EQ(sheet.columnCount(), 16384);
  // 1048576 rows less the header row. XFD1's value 1 is the header of column 16383, and 2 sits in
  // the last data row, 1048574.
  EXPECT_EQ(sheet.rowCount(), 1048575);
  EXPECT_EQ(sheet.headerText(16383).toStdString(), "1");
  EXPECT_EQ(sheet.number(1048574, 0), 2);
  EXPECT_EQ(sheet.kind(5000, 5000), CellKind::Empty);
  // 2u << 20 is 2 MiB, far below 16384 columns of a million rows each.
  EXPECT_LT(sheet.memoryBytes(), 2u << 20) << "two cells, not 16384 columns of a million rows";

  const auto repeated = load(path("重复表头.csv"));
  ASSERT_TRUE(repeated);
  const Sheet& names = *repeated->sheets[0];
  ASSERT_EQ(names.columnCount(), 4000);
  EXPECT_EQ(names.headerText(0).toStdString(), "名称");
  // Repeats get " (n)" counting from 2, so all 4000 names stay distinct.
  EXPECT_EQ(names.headerText(1).toStdString(), "名称 (2)");
  EXPECT_EQ(names.headerText(3999).toStdString(), "名称 (4000)");
  EXPECT_EQ(QSet<QString>(names.header().begin(), names.header().end()).size(), 4000);
}

TEST_F(SheetTest, RepeatedHeaderNamesStayUniqueBesideNamesThatLookNumbered) {
  // The third "a" cannot take "a (2)", which is already a real name, so it becomes "a (3)" and the
  // fourth "a (4)"; empty names take their column letters, "E列" and "F列".
  writeBytes(path("names.csv"), "a,a (2),a,a,,\n1,2,3,4,5,6\n");
  const auto book = load(path("names.csv"));
  ASSERT_TRUE(book);
  EXPECT_EQ(headerText(*book->sheets[0]), "a|a (2)|a (3)|a (4)|E列|F列");
}

TEST_F(SheetTest, AWorkbookBeyondItsMemoryBudgetIsRefusedAndCancelStopsALoad) {
  QByteArray csv = "编号,名称\n";
  for (int i = 0; i < 20000; ++i) csv += QByteArray::number(i) + ",名称" + QByteArray::number(i) + "\n";
  writeBytes(path("大.csv"), csv);
  python(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
for r in range(1, 3001):
    wb.active.append([r, "行%d" % r])
wb.save(sys.argv[1])
)",
         {path("大.xlsx").toStdString()});
  for (const char* name : {"大.csv", "大.xlsx"}) {
    SCOPED_TRACE(name);
    const QString file = path(QString::fromUtf8(name));
    // 48 << 10 is 48 KiB: too small for either file, which must be OverBudget with 内存 in the
    // message, while 64 MiB loads the same file.
    const LoadResult refused = loadCapped(file, 48 << 10);
    EXPECT_EQ(refused.error.kind, LoadErrorKind::OverBudget);
    const QString message = loadErrorMessage(file, refused.error);
    EXPECT_TRUE(message.contains(QString::fromUtf8(name))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("内存"))) << message.toStdString();
    EXPECT_TRUE(loadCapped(file, 64 << 20).workbook) << "the same file within a normal budget";

    // The flag is already set when loading starts, so the load must end as Cancelled.
    std::atomic<bool> cancel{true};
    LoadProgress progress;
    progress.cancel = &cancel;
    EXPECT_EQ(loadWorkbook(file, progress).error.kind, LoadErrorKind::Cancelled);
  }
}

// Values as openpyxl reads them, "coordinate=value" per line, for every cell that holds one.
const char* const kReadEveryCell = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for key in sorted(ws._cells):
    cell = ws._cells[key]
    if cell.value is not None:
        print(cell.coordinate + "=" + str(cell.value))
)";

TEST_F(SheetTest, AStrayCellFarRightOpensWithEveryValueOpenpyxlReads) {
  python(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.append(["名称", "数量", "备注"])
for i in range(1, 200):
    ws.append(["项目%d" % i, i * 3, "说明" if i % 7 == 0 else None])
ws["XFD150"] = "远处的值"
ws["ZZ3"] = 12.5
wb.save(sys.argv[1])
)",
         {path("stray.xlsx").toStdString()});
  const auto book = load(path("stray.xlsx"));
  ASSERT_TRUE(book);
  const Sheet& sheet = *book->sheets[0];
  // XFD150 widens the sheet to all 16384 columns, yet it must take under 1 MiB (1u << 20).
  EXPECT_EQ(sheet.columnCount(), 16384);
  EXPECT_LT(sheet.memoryBytes(), 1u << 20);
  std::string ours;
  // Walks the raw grid row by row, left to right, with the header row included, writing
  // coordinate=value for each non-empty cell. Both listings must come in the same order for the
  // strings to match.
  for (int row = 0; row < sheet.rawRowCount(); ++row)
    for (int column = 0; column < sheet.columnCount(); ++column) {
      if (sheet.rawKind(row, column) == CellKind::Empty) continue;
      const bool header = row == sheet.headerRow();
      // The header row shows through headerText; other raw rows map to data rows with row -
      // headerRow - 1.
      const QString shown = header ? sheet.headerText(column) : sheet.displayText(row - sheet.headerRow() - 1, column);
      ours += (columnLetters(column) + QString::number(row + 1) + QLatin1Char('=') + shown).toStdString() + "\n";
    }
  EXPECT_EQ(ours, python(kReadEveryCell, {path("stray.xlsx").toStdString()}));
}

// Elapsed times, the 1904 date system and an inline string beside a value, from files made by
// openpyxl, as shown, exported to .xlsx (read back by openpyxl) and exported to .csv.
TEST_F(SheetTest, ElapsedTimesAnd1904DatesShowAndExportAsWritten) {
  python(R"(
import sys, datetime, openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904
for path, epoch in ((sys.argv[1], None), (sys.argv[2], CALENDAR_MAC_1904)):
    wb = openpyxl.Workbook()
    if epoch:
        wb.epoch = epoch
    ws = wb.active
    ws.append(["用时", "日期", "时刻", "日期时间"])
    ws.append([datetime.timedelta(hours=255, minutes=10, seconds=10), datetime.date(2024, 1, 31),
               datetime.time(8, 30, 15), datetime.datetime(2000, 2, 29, 23, 59, 59)])
    ws.append([datetime.timedelta(minutes=90), datetime.date(1999, 12, 31), datetime.time(23, 0), None])
    ws["A2"].number_format = "[h]:mm:ss"
    ws["A3"].number_format = "[h]:mm:ss"
    wb.save(path)
)",
         {path("1900.xlsx").toStdString(), path("1904.xlsx").toStdString()});
  for (const char* name : {"1900.xlsx", "1904.xlsx"}) {
    SCOPED_TRACE(name);
    const auto book = load(path(QString::fromUtf8(name)));
    ASSERT_TRUE(book);
    const Sheet& sheet = *book->sheets[0];
    // [h] keeps counting hours past 24, so 255:10:10 does not wrap. Both epochs must give the same
    // text.
    EXPECT_EQ(rowText(sheet, 0), "255:10:10|2024-01-31|08:30:15|2000-02-29 23:59:59");
    EXPECT_EQ(rowText(sheet, 1), "01:30:00|1999-12-31|23:00:00|");
    const ResultTable result = runQuery({}, {{&sheet, QStringLiteral("s")}}, false);
    QString error;
    ASSERT_TRUE(exportXlsx(result, path("out.xlsx"), {}, &error)) << error.toStdString();
    // openpyxl prints 255 hours as "10 days, 15:10:10", that is 10 × 24 + 15.
    EXPECT_EQ(python(kReadExport, {path("out.xlsx").toStdString()}),
              "str:用时|str:日期|str:时刻|str:日期时间\n"
              "timedelta:10 days, 15:10:10|datetime:2024-01-31 00:00:00|time:08:30:15|datetime:2000-02-29 23:59:59\n"
              "timedelta:1:30:00|datetime:1999-12-31 00:00:00|time:23:00:00|\n");
    ASSERT_TRUE(exportCsv(result, path("out.csv"), {}, &error)) << error.toStdString();
    QFile csv(path("out.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The CSV keeps the shown text for durations, dates and times.
    EXPECT_EQ(csv.readAll().toStdString(),
              "\xEF\xBB\xBF用时,日期,时刻,日期时间\r\n"
              "255:10:10,2024-01-31,08:30:15,2000-02-29 23:59:59\r\n"
              "01:30:00,1999-12-31,23:00:00,\r\n");
  }

  // An inline string cell that also carries a cached value shows its string; a formula's
  // string result ("str") is its value. Both readers agree.
  for (const char* prolog : {"", "<!DOCTYPE worksheet>"}) {
    SCOPED_TRACE(prolog);
    // A2 carries both a cached <v> of 1.0 and an inline string "1."; A3 is a formula with the
    // string result "2.". Row 1 becomes the header 编号.
    python(kCraftSheet, {path("inline.xlsx").toStdString(),
                         std::string(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>编号</t></is></c></row>)"
                                     R"(<row r="2"><c r="A2" t="inlineStr"><v>1.0</v><is><t>1.</t></is></c></row>)"
                                     R"(<row r="3"><c r="A3" t="str"><f>"2."</f><v>2.</v></c></row>)")});
    // An empty prolog leaves the crafted file as it is; otherwise the worksheet part is rewritten
    // with the prolog in front of it.
    if (*prolog) {
      // The same sheet behind a document type goes through the general XML reader.
      python(R"(
import sys, zipfile
name = "xl/worksheets/sheet1.xml"
with zipfile.ZipFile(sys.argv[1]) as src, zipfile.ZipFile(sys.argv[1] + ".d", "w") as dst:
    for item in src.infolist():
        data = src.read(item.filename)
        dst.writestr(item, (sys.argv[2].encode() + data) if item.filename == name else data)
)",
             {path("inline.xlsx").toStdString(), prolog});
      // QFile::rename does not replace an existing file, so the original is removed first.
      QFile::remove(path("inline.xlsx"));
      QFile::rename(path("inline.xlsx.d"), path("inline.xlsx"));
    }
    const auto book = load(path("inline.xlsx"));
    ASSERT_TRUE(book);
    // "1." and not 1 shows that the inline string wins over the cached number.
    EXPECT_EQ(rowText(*book->sheets[0], 0), "1.");
    EXPECT_EQ(rowText(*book->sheets[0], 1), "2.");
  }
}

}  // namespace
}  // namespace tabvelo
