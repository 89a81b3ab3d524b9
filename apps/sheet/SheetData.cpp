/*
 * Stores a workbook's cells and texts compactly and builds each sheet's header. Texts go into a
 * StringPool shared by the sheets of a workbook, and a text or error cell stores only its pool
 * index as its number. Column keeps kind bytes and numbers in fixed-size blocks that are created
 * on first write. When the pool has a MemoryBudget, every allocation is charged to it, so filling
 * may throw LoadRefused part way. Sheets are filled with setCell and setText, then finish runs
 * once to fix the header row and the unique header names that the data-row accessors rely on.
 */
#include "SheetData.h"

#include <QHash>
#include <algorithm>

#include "NumberRules.h"

namespace tabvelo {

// Each text costs its UTF-16 bytes plus one end offset. The charge comes before the append, so a
// text that goes over the budget throws and leaves the pool unchanged.
std::uint32_t StringPool::add(QStringView text) {
  if (m_budget) m_budget->charge(static_cast<std::size_t>(text.size()) * sizeof(char16_t) + sizeof(std::uint64_t));
  const auto* begin = reinterpret_cast<const char16_t*>(text.utf16());
  m_chars.insert(m_chars.end(), begin, begin + text.size());
  // m_ends holds cumulative end offsets, so the returned index is simply the position of the new
  // end. Adding "ab" and then "xyz" gives {2, 5}, and index 1 spans chars 2 to 5.
  m_ends.push_back(m_chars.size());
  return static_cast<std::uint32_t>(m_ends.size() - 1);
}

// An index past the end yields an empty view instead of failing. The view points into m_chars, so
// a later add that reallocates that vector invalidates it.
QStringView StringPool::at(std::uint32_t index) const {
  if (index >= m_ends.size()) return {};
  const std::uint64_t begin = index == 0 ? 0 : m_ends[index - 1];
  return QStringView(m_chars.data() + begin, static_cast<qsizetype>(m_ends[index] - begin));
}

// Gives the text shown for a cell. Texts and errors come from the pool, booleans become TRUE or
// FALSE from their 0/1 number, and numbers and the four date kinds go through the NumberRules
// formatters.
QString TableData::displayText(int row, int column) const {
  const CellKind cellKind = kind(row, column);
  switch (cellKind) {
    case CellKind::Empty:
      return {};
    case CellKind::Text:
    case CellKind::Error:
      return text(row, column).toString();
    case CellKind::Boolean:
      return number(row, column) != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CellKind::Number:
      return formatNumber(number(row, column));
    case CellKind::Date:
    case CellKind::DateTime:
    case CellKind::Time:
    case CellKind::Duration:
      return formatSerial(number(row, column), cellKind);
  }
  return {};
}

Sheet::Sheet(QString name, std::shared_ptr<StringPool> strings)
    : m_name(std::move(name)), m_strings(std::move(strings)) {}

void Column::set(int row, CellKind kind, double value, MemoryBudget* budget) {
  // The block index is row >> 10 and the slot is row & 1023. For example, row 2050 lands in block
  // 2, slot 2.
  const auto index = static_cast<std::size_t>(row) >> kBlockShift;
  if (index >= m_blocks.size()) {
    const std::size_t capacity = m_blocks.capacity();
    // Before the resize, the budget is charged for growing the block pointer vector to twice its
    // capacity, or to index + 1 when that is larger.
    if (budget && index + 1 > capacity)
      budget->charge((std::max(index + 1, capacity * 2) - capacity) * sizeof(m_blocks[0]));
    m_blocks.resize(index + 1);
  }
  auto& block = m_blocks[index];
  if (!block) {
    if (budget) budget->charge(sizeof(Block));
    block = std::make_unique<Block>();
    ++m_blockCount;
  }
  CellKind& slot = block->kinds[row & (kBlockRows - 1)];
  // m_cells counts non-empty slots, so empty() stays right when a cell is overwritten or cleared.
  // m_firstRow only ever moves up, even when the cell that set it is cleared later.
  if (slot == CellKind::Empty && kind != CellKind::Empty) ++m_cells;
  if (slot != CellKind::Empty && kind == CellKind::Empty) --m_cells;
  slot = kind;
  block->values[row & (kBlockRows - 1)] = value;
  if (kind != CellKind::Empty) m_firstRow = std::min(m_firstRow, row);
}

void Sheet::setCell(int rawRow, int column, CellKind kind, double value) {
  // Negative coordinates are dropped silently. Coordinates at or past the sheet limits throw, so a
  // huge reference refuses the whole load.
  if (rawRow < 0 || column < 0) return;
  if (rawRow >= kMaxSheetRows || column >= kMaxSheetColumns) throw LoadRefused{LoadRefused::Reason::BeyondLimits};
  MemoryBudget* budget = m_strings->budget();
  // Columns up to the one written are charged and created here. Empty columns at the right edge
  // are removed later by finish.
  if (column >= static_cast<int>(m_columns.size())) {
    if (budget) budget->charge((column + 1 - m_columns.size()) * sizeof(Column));
    m_columns.resize(column + 1);
  }
  m_columns[column].set(rawRow, kind, value, budget);
  // m_rawRows is one past the highest row ever written, not the number of filled rows.
  m_rawRows = std::max(m_rawRows, rawRow + 1);
}

void Sheet::setText(int rawRow, int column, QStringView text, CellKind kind) {
  // The limit check runs before add, so a cell that will be refused never stores its text in the
  // shared pool.
  if (rawRow >= kMaxSheetRows || column >= kMaxSheetColumns) throw LoadRefused{LoadRefused::Reason::BeyondLimits};
  setCell(rawRow, column, kind, static_cast<double>(m_strings->add(text)));
}

// Must run after the last setCell or setText. The header row becomes the smallest first row over
// all columns, and the data-row accessors count from the row below it.
void Sheet::finish() {
  while (!m_columns.empty() && m_columns.back().empty()) m_columns.pop_back();
  m_columns.shrink_to_fit();
  m_headerRow = 0;
  int first = kMaxSheetRows;
  for (const Column& column : m_columns) first = std::min(first, column.firstRow());
  // When no column has cells, first stays at kMaxSheetRows and the header stays at row 0.
  if (first < m_rawRows) m_headerRow = first;
  m_header.clear();
  m_header.reserve(columnCount());
  // Conditions and result columns are chosen by name, so each name must be unique: a repeated
  // name gets the next free " (n)"; the counter per name keeps thousands of repeats linear.
  QHash<QString, int> used;
  QHash<QString, int> nextSuffix;
  for (int column = 0; column < columnCount(); ++column) {
    QString name;
    const CellKind k = rawKind(m_headerRow, column);
    if (k == CellKind::Text || k == CellKind::Error)
      name = m_strings->at(static_cast<std::uint32_t>(rawNumber(m_headerRow, column))).toString();
    else if (k != CellKind::Empty)
      name = k == CellKind::Number ? formatNumber(rawNumber(m_headerRow, column))
                                   : formatSerial(rawNumber(m_headerRow, column), k);
    // A header is named by its displayed text with whitespace collapsed. An empty name falls back
    // to the column letters followed by a fixed suffix.
    name = name.simplified();
    if (name.isEmpty()) name = columnLetters(column) + QStringLiteral("列");
    QString unique = name;
    // Headers A, A, A become A, A (2), A (3). nextSuffix then holds 4 for A, so a fourth repeat
    // does not retry 2 and 3. The do loop also skips any suffixed name already taken by a real
    // header.
    if (used.contains(unique)) {
      int& n = nextSuffix[name];
      if (n < 2) n = 2;
      do unique = QStringLiteral("%1 (%2)").arg(name).arg(n++);
      while (used.contains(unique));
    }
    used.insert(unique, column);
    m_header.append(unique);
  }
}

CellKind Sheet::rawKind(int rawRow, int column) const {
  if (column < 0 || column >= static_cast<int>(m_columns.size()) || rawRow < 0 || rawRow >= m_rawRows)
    return CellKind::Empty;
  return m_columns[column].kind(rawRow);
}

double Sheet::rawNumber(int rawRow, int column) const {
  // Only negative coordinates and columns past the end are caught here. A row with no block reads
  // as 0 through Column::value.
  if (column < 0 || column >= static_cast<int>(m_columns.size()) || rawRow < 0) return 0;
  return m_columns[column].value(rawRow);
}

QStringView Sheet::text(int row, int column) const {
  const CellKind k = kind(row, column);
  if (k != CellKind::Text && k != CellKind::Error) return {};
  // The number of a text or error cell is its pool index.
  return m_strings->at(static_cast<std::uint32_t>(number(row, column)));
}

// Counts reserved capacity rather than used slots, for the column vector and for each column's
// blocks. The shared string pool is not included.
std::size_t Sheet::memoryBytes() const {
  std::size_t bytes = m_columns.capacity() * sizeof(Column);
  for (const Column& column : m_columns) bytes += column.memoryBytes();
  return bytes;
}

QString columnLetters(int column) {
  QString letters;
  // Bijective base 26. Column 27 gives n = 28, whose last letter is B; then n = 1 gives A, so the
  // result is AB.
  for (int n = column + 1; n > 0; n = (n - 1) / 26) letters.prepend(QChar(u'A' + (n - 1) % 26));
  return letters;
}

}  // namespace tabvelo
