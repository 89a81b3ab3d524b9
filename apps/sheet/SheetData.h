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
// Duration is elapsed time ("[h]:mm:ss"): its hours run past 24 and it has no date.
enum class CellKind : std::uint8_t { Empty, Number, Text, Boolean, Error, Date, DateTime, Time, Duration };

inline bool isDateKind(CellKind kind) {
  return kind == CellKind::Date || kind == CellKind::DateTime || kind == CellKind::Time || kind == CellKind::Duration;
}
// The kinds whose serial counts days from the start of the date system (times of day and
// durations do not).
inline bool countsDays(CellKind kind) {
  return kind == CellKind::Date || kind == CellKind::DateTime;
}
inline bool hasNumber(CellKind kind) {
  return kind == CellKind::Number || kind == CellKind::Boolean || isDateKind(kind);
}

// The largest sheet spreadsheet programs write; a file beyond it is refused, not truncated.
inline constexpr int kMaxSheetRows = 1048576;
inline constexpr int kMaxSheetColumns = 16384;

// Why filling a workbook stopped. Thrown from the filling calls, so the readers need no checks
// of their own in their inner loops; loadWorkbook turns it into a message.
struct LoadRefused {
  enum class Reason { BeyondLimits, OverBudget } reason;
  std::size_t bytes = 0;  // the budget, for OverBudget
};

// The memory one workbook may take: what its cells and texts cost, counted as they are added.
class MemoryBudget {
 public:
  explicit MemoryBudget(std::size_t limit) : m_limit(limit) {}
  void charge(std::size_t bytes) {
    m_used += bytes;
    if (m_used > m_limit) throw LoadRefused{LoadRefused::Reason::OverBudget, m_limit};
  }
  std::size_t used() const { return m_used; }
  std::size_t limit() const { return m_limit; }

 private:
  std::size_t m_limit;
  std::size_t m_used = 0;
};

// The texts of one workbook, back to back in UTF-16: a text cell costs an index, not an object.
class StringPool {
 public:
  std::uint32_t add(QStringView text);
  QStringView at(std::uint32_t index) const;
  // Every sheet filled with this pool charges its cells to the same budget (none: unlimited).
  void setBudget(std::shared_ptr<MemoryBudget> budget) { m_budget = std::move(budget); }
  MemoryBudget* budget() const { return m_budget.get(); }
  std::size_t size() const { return m_ends.size(); }
  std::size_t bytes() const {
    return m_chars.capacity() * sizeof(char16_t) + m_ends.capacity() * sizeof(std::uint64_t);
  }

 private:
  std::vector<char16_t> m_chars;
  std::vector<std::uint64_t> m_ends;
  std::shared_ptr<MemoryBudget> m_budget;
};

// One column: a number per cell (the pool index for texts and errors) and a kind byte, in
// blocks of rows that exist only where the column has cells. A stray cell far down or far to
// the right costs one block, not every row above it.
class Column {
 public:
  static constexpr int kBlockShift = 10;
  static constexpr int kBlockRows = 1 << kBlockShift;
  struct Block {
    double values[kBlockRows];
    CellKind kinds[kBlockRows];
  };

  CellKind kind(int row) const {
    const Block* block = blockOf(row);
    return block ? block->kinds[row & (kBlockRows - 1)] : CellKind::Empty;
  }
  double value(int row) const {
    const Block* block = blockOf(row);
    return block ? block->values[row & (kBlockRows - 1)] : 0;
  }
  void set(int row, CellKind kind, double value, MemoryBudget* budget);
  bool empty() const { return m_cells == 0; }
  int firstRow() const { return m_firstRow; }
  std::size_t memoryBytes() const { return m_blocks.capacity() * sizeof(m_blocks[0]) + m_blockCount * sizeof(Block); }

 private:
  const Block* blockOf(int row) const {
    const auto index = static_cast<std::size_t>(row) >> kBlockShift;
    return index < m_blocks.size() ? m_blocks[index].get() : nullptr;
  }

  std::vector<std::unique_ptr<Block>> m_blocks;
  std::size_t m_blockCount = 0;
  std::size_t m_cells = 0;
  int m_firstRow = kMaxSheetRows;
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
  // A cell beyond kMaxSheetRows × kMaxSheetColumns throws LoadRefused, as does going over the
  // pool's budget.
  void setCell(int rawRow, int column, CellKind kind, double value);
  void setText(int rawRow, int column, QStringView text, CellKind kind = CellKind::Text);
  void addMerge(const MergedRange& range) {
    if (MemoryBudget* budget = m_strings->budget()) budget->charge(sizeof(MergedRange));
    m_merges.push_back(range);
  }
  // Drops empty columns at the right edge and takes the header from the first row with content.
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
