#include "SheetData.h"

#include <algorithm>

#include "NumberRules.h"

namespace tabvelo {

std::uint32_t StringPool::add(QStringView text) {
  const auto* begin = reinterpret_cast<const char16_t*>(text.utf16());
  m_chars.insert(m_chars.end(), begin, begin + text.size());
  m_ends.push_back(m_chars.size());
  return static_cast<std::uint32_t>(m_ends.size() - 1);
}

QStringView StringPool::at(std::uint32_t index) const {
  if (index >= m_ends.size()) return {};
  const std::uint64_t begin = index == 0 ? 0 : m_ends[index - 1];
  return QStringView(m_chars.data() + begin, static_cast<qsizetype>(m_ends[index] - begin));
}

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
      return formatSerial(number(row, column), cellKind);
  }
  return {};
}

Sheet::Sheet(QString name, std::shared_ptr<StringPool> strings)
    : m_name(std::move(name)), m_strings(std::move(strings)) {}

void Sheet::reserveRows(int rows) {
  m_reserve = std::clamp(rows, 0, 1 << 21);
}

void Sheet::setCell(int rawRow, int column, CellKind kind, double value) {
  if (rawRow < 0 || column < 0 || column >= 16384) return;
  if (column >= static_cast<int>(m_columns.size())) m_columns.resize(column + 1);
  Column& target = m_columns[column];
  const auto row = static_cast<std::size_t>(rawRow);
  if (target.values.size() <= row) {
    if (target.values.capacity() == 0 && m_reserve > 0) {
      target.values.reserve(m_reserve);
      target.kinds.reserve(m_reserve);
    }
    target.values.resize(row, 0.0);
    target.kinds.resize(row, CellKind::Empty);
    target.values.push_back(value);
    target.kinds.push_back(kind);
  } else {
    target.values[row] = value;
    target.kinds[row] = kind;
  }
  m_rawRows = std::max(m_rawRows, rawRow + 1);
}

void Sheet::setText(int rawRow, int column, QStringView text, CellKind kind) {
  setCell(rawRow, column, kind, static_cast<double>(m_strings->add(text)));
}

void Sheet::finish() {
  // Columns that hold nothing at the right edge are dropped; the others get the same height.
  while (!m_columns.empty() && std::all_of(m_columns.back().kinds.begin(), m_columns.back().kinds.end(),
                                           [](CellKind k) { return k == CellKind::Empty; }))
    m_columns.pop_back();
  for (Column& column : m_columns) {
    column.values.resize(m_rawRows, 0.0);
    column.kinds.resize(m_rawRows, CellKind::Empty);
    column.values.shrink_to_fit();
    column.kinds.shrink_to_fit();
  }
  m_headerRow = 0;
  for (int row = 0; row < m_rawRows; ++row) {
    bool any = false;
    for (const Column& column : m_columns) any = any || column.kinds[row] != CellKind::Empty;
    if (any) {
      m_headerRow = row;
      break;
    }
  }
  m_header.clear();
  for (int column = 0; column < columnCount(); ++column) {
    QString name;
    if (m_headerRow < m_rawRows) {
      const CellKind k = rawKind(m_headerRow, column);
      if (k == CellKind::Text || k == CellKind::Error)
        name = m_strings->at(static_cast<std::uint32_t>(rawNumber(m_headerRow, column))).toString();
      else if (k != CellKind::Empty)
        name = k == CellKind::Number ? formatNumber(rawNumber(m_headerRow, column))
                                     : formatSerial(rawNumber(m_headerRow, column), k);
    }
    name = name.simplified();
    if (name.isEmpty()) name = columnLetters(column) + QStringLiteral("列");
    // Conditions and result columns are chosen by name, so each name must be unique.
    QString unique = name;
    for (int n = 2; m_header.contains(unique); ++n) unique = QStringLiteral("%1 (%2)").arg(name).arg(n);
    m_header.append(unique);
  }
}

CellKind Sheet::rawKind(int rawRow, int column) const {
  if (column < 0 || column >= static_cast<int>(m_columns.size()) || rawRow < 0 || rawRow >= m_rawRows)
    return CellKind::Empty;
  const auto& kinds = m_columns[column].kinds;
  return static_cast<std::size_t>(rawRow) < kinds.size() ? kinds[rawRow] : CellKind::Empty;
}

double Sheet::rawNumber(int rawRow, int column) const {
  if (column < 0 || column >= static_cast<int>(m_columns.size()) || rawRow < 0) return 0;
  const auto& values = m_columns[column].values;
  return static_cast<std::size_t>(rawRow) < values.size() ? values[rawRow] : 0;
}

QStringView Sheet::text(int row, int column) const {
  const CellKind k = kind(row, column);
  if (k != CellKind::Text && k != CellKind::Error) return {};
  return m_strings->at(static_cast<std::uint32_t>(number(row, column)));
}

std::size_t Sheet::memoryBytes() const {
  std::size_t bytes = 0;
  for (const Column& column : m_columns)
    bytes += column.values.capacity() * sizeof(double) + column.kinds.capacity() * sizeof(CellKind);
  return bytes;
}

QString columnLetters(int column) {
  QString letters;
  for (int n = column + 1; n > 0; n = (n - 1) / 26) letters.prepend(QChar(u'A' + (n - 1) % 26));
  return letters;
}

}  // namespace tabvelo
