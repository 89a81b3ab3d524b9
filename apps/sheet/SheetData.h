#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <vector>

namespace tabvelo {

// What a cell holds. Dates keep their serial day number (1900 system, day 1 = 1900-01-01) so
// they compare and export as numbers.
enum class CellKind : std::uint8_t { Empty, Number, Text, Boolean, Error, Date, DateTime, Time };

inline bool isDateKind(CellKind kind) {
  return kind == CellKind::Date || kind == CellKind::DateTime || kind == CellKind::Time;
}
inline bool hasNumber(CellKind kind) {
  return kind == CellKind::Number || kind == CellKind::Boolean || isDateKind(kind);
}

// The texts of one workbook, back to back in UTF-16: a text cell costs an index, not an object.
class StringPool {
 public:
  std::uint32_t add(QStringView text);
  QStringView at(std::uint32_t index) const;
  std::size_t size() const { return m_ends.size(); }
  std::size_t bytes() const {
    return m_chars.capacity() * sizeof(char16_t) + m_ends.capacity() * sizeof(std::uint64_t);
  }

 private:
  std::vector<char16_t> m_chars;
  std::vector<std::uint64_t> m_ends;
};

// One column: a number per cell (the pool index for texts and errors) and a kind byte.
struct Column {
  std::vector<double> values;
  std::vector<CellKind> kinds;
};

struct MergedRange {
  int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;  // raw rows, inclusive
};

// A rectangular table of cells read from a workbook. Rows are counted either raw (as in the
// file, the header row among them) or as data rows (the rows below the header).
class TableData {
 public:
  virtual ~TableData() = default;
  virtual int rowCount() const = 0;
  virtual int columnCount() const = 0;
  virtual QString headerText(int column) const = 0;
  virtual CellKind kind(int row, int column) const = 0;
  virtual double number(int row, int column) const = 0;
  // Text and error cells; empty for the others.
  virtual QStringView text(int row, int column) const = 0;
  QString displayText(int row, int column) const;
};

class Sheet : public TableData {
 public:
  Sheet(QString name, std::shared_ptr<StringPool> strings);

  const QString& name() const { return m_name; }
  const StringPool& strings() const { return *m_strings; }
  StringPool& strings() { return *m_strings; }

  // ---- filling, in any row order (rows usually arrive in order) ----
  void reserveRows(int rows);
  void setCell(int rawRow, int column, CellKind kind, double value);
  void setText(int rawRow, int column, QStringView text, CellKind kind = CellKind::Text);
  void addMerge(const MergedRange& range) { m_merges.push_back(range); }
  // Pads every column to the same height and takes the header from the first row with content.
  void finish();

  // ---- raw access ----
  int rawRowCount() const { return m_rawRows; }
  CellKind rawKind(int rawRow, int column) const;
  double rawNumber(int rawRow, int column) const;
  int headerRow() const { return m_headerRow; }
  const QStringList& header() const { return m_header; }
  const std::vector<MergedRange>& merges() const { return m_merges; }
  std::size_t memoryBytes() const;

  // ---- data rows ----
  int rowCount() const override { return m_rawRows > m_headerRow + 1 ? m_rawRows - m_headerRow - 1 : 0; }
  int columnCount() const override { return static_cast<int>(m_columns.size()); }
  QString headerText(int column) const override { return m_header.value(column); }
  CellKind kind(int row, int column) const override { return rawKind(row + m_headerRow + 1, column); }
  double number(int row, int column) const override { return rawNumber(row + m_headerRow + 1, column); }
  QStringView text(int row, int column) const override;
  // The row number a person sees in a spreadsheet program (1-based, header row included).
  int sheetRowNumber(int row) const { return row + m_headerRow + 2; }

 private:
  QString m_name;
  std::shared_ptr<StringPool> m_strings;
  std::vector<Column> m_columns;
  std::vector<MergedRange> m_merges;
  QStringList m_header;
  int m_rawRows = 0;
  int m_headerRow = 0;
  int m_reserve = 0;
};

struct Workbook {
  QString path;      // absolute
  QString fileName;  // shown to the user
  std::shared_ptr<StringPool> strings = std::make_shared<StringPool>();
  std::vector<std::unique_ptr<Sheet>> sheets;
};

// "A", "B", …, "Z", "AA", … for column 0, 1, …
QString columnLetters(int column);

}  // namespace tabvelo
