/*
 * Filters the rows of one or more sheets by a list of conditions and returns the hits as a
 * ResultTable that reads cells through to the source sheets instead of copying them. runQuery
 * binds each condition to one sheet's column positions and parses its value as a number and as a
 * date once per sheet. It then tests every row with matches, chaining conditions so that And binds
 * tighter than Or. The table keeps only (source, row) pairs and per-source column maps, so the
 * sheets must stay alive and unchanged while it is read.
 */
#include "QueryEngine.h"

#include <cmath>
#include <optional>

#include "NumberRules.h"

namespace tabvelo {
namespace {

// A condition bound to the columns of one sheet, its value read once.
struct BoundCondition {
  Join join;
  Operator op;
  // -1 when the sheet has no column of that name; matches then treats every cell of it as empty.
  int column;
  QString text;
  std::optional<double> number;
  std::optional<double> date;
};

// Relative tolerance of 1e-9 with a floor of 1: 0.1 + 0.2 and 0.3 differ by about 5.6e-17 and
// count as equal, while near 1e12 any difference up to 1000 counts as equal.
bool nearlyEqual(double a, double b) {
  return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

bool isBlank(QStringView text) {
  for (QChar c : text)
    if (!c.isSpace()) return false;
  return true;
}

bool matches(const Sheet& sheet, int row, const BoundCondition& c) {
  const CellKind kind = c.column < 0 ? CellKind::Empty : sheet.kind(row, c.column);
  const bool empty = kind == CellKind::Empty || (kind == CellKind::Text && isBlank(sheet.text(row, c.column)));
  switch (c.op) {
    case Operator::IsEmpty:
      return empty;
    case Operator::IsNotEmpty:
      return !empty;
    case Operator::Contains:
      if (kind == CellKind::Text) return sheet.text(row, c.column).contains(c.text, Qt::CaseInsensitive);
      return sheet.displayText(row, c.column).contains(c.text, Qt::CaseInsensitive);
    case Operator::Equals:
    case Operator::NotEquals:
    case Operator::Greater:
    case Operator::Less:
      break;
  }
  // Numbers (and dates) compare as numbers when the value reads as one; everything else as text.
  std::optional<double> cellNumber;
  // Text cells that read as numbers, such as "42", compare as numbers too; parseNumber leaves
  // "007" as text, so that cell compares as text.
  if (hasNumber(kind))
    cellNumber = sheet.number(row, c.column);
  else if (kind == CellKind::Text)
    cellNumber = parseNumber(sheet.text(row, c.column));
  // A date-kind cell is compared with the value's date serial when the value reads as a date, so
  // "2024-01-31" finds that day; otherwise the plain number is used, so a serial can also be typed
  // directly.
  const std::optional<double> valueNumber = isDateKind(kind) && c.date ? c.date : c.number;
  if (cellNumber && valueNumber) {
    const double a = *cellNumber, b = *valueNumber;
    switch (c.op) {
      case Operator::Equals:
        return nearlyEqual(a, b);
      case Operator::NotEquals:
        return !nearlyEqual(a, b);
      case Operator::Greater:
        // Excluding nearly equal pairs keeps Equals, Greater and Less exclusive: values within the
        // tolerance are equal and neither greater nor smaller.
        return a > b && !nearlyEqual(a, b);
      case Operator::Less:
        return a < b && !nearlyEqual(a, b);
      case Operator::Contains:
      case Operator::IsEmpty:
      case Operator::IsNotEmpty:
        break;
    }
    return false;
  }
  // A number asked for: a text that is no number is neither greater nor smaller than it.
  if (valueNumber && !empty && (c.op == Operator::Greater || c.op == Operator::Less)) return false;
  // Non-text cells compare by their display text, kept in a local so the view on the next line
  // stays valid; text cells are trimmed to match the value, which runQuery trims.
  const QString shown = kind == CellKind::Text ? QString() : sheet.displayText(row, c.column);
  const QStringView cellText = kind == CellKind::Text ? sheet.text(row, c.column).trimmed() : QStringView(shown);
  switch (c.op) {
    case Operator::Equals:
      return cellText == c.text;
    case Operator::NotEquals:
      return cellText != c.text;
    // An empty cell is neither greater nor smaller than anything.
    case Operator::Greater:
      return !empty && cellText.compare(c.text) > 0;
    case Operator::Less:
      return !empty && cellText.compare(c.text) < 0;
    case Operator::Contains:
    case Operator::IsEmpty:
    case Operator::IsNotEmpty:
      break;
  }
  return false;
}

}  // namespace

// The order must follow Operator, because QueryPanel casts the combo index straight to an
// Operator.
QStringList operatorNames() {
  return {QStringLiteral("包含"), QStringLiteral("等于"), QStringLiteral("不等于"), QStringLiteral("大于"),
          QStringLiteral("小于"), QStringLiteral("为空"), QStringLiteral("不为空")};
}

QStringList joinNames() {
  return {QStringLiteral("并且"), QStringLiteral("或者")};
}

bool operatorTakesValue(Operator op) {
  return op != Operator::IsEmpty && op != Operator::IsNotEmpty;
}

// Maps a result cell to its source and sheet column. With the source column shown, result column 0
// gives sheetColumn -1 and column 1 maps to columns[0]. Out of range it returns false and leaves
// the outputs unset.
bool ResultTable::cell(int row, int column, const Source*& source, int& sheetColumn) const {
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return false;
  source = &m_sources[m_rows[row].source];
  const int index = m_withSource ? column - 1 : column;
  sheetColumn = index < 0 ? -1 : source->columns[index];
  return true;
}

CellKind ResultTable::kind(int row, int column) const {
  const Source* source;
  int sheetColumn;
  if (!cell(row, column, source, sheetColumn)) return CellKind::Empty;
  if (m_withSource && column == 0) return CellKind::Text;
  return sheetColumn < 0 ? CellKind::Empty : source->sheet->kind(m_rows[row].row, sheetColumn);
}

double ResultTable::number(int row, int column) const {
  const Source* source;
  int sheetColumn;
  if (!cell(row, column, source, sheetColumn) || sheetColumn < 0) return 0;
  return source->sheet->number(m_rows[row].row, sheetColumn);
}

QStringView ResultTable::text(int row, int column) const {
  const Source* source;
  int sheetColumn;
  if (!cell(row, column, source, sheetColumn)) return {};
  if (m_withSource && column == 0) return source->label;
  return sheetColumn < 0 ? QStringView() : source->sheet->text(m_rows[row].row, sheetColumn);
}

int ResultTable::sheetRowNumber(int row) const {
  if (row < 0 || row >= rowCount()) return 0;
  return m_sources[m_rows[row].source].sheet->sheetRowNumber(static_cast<int>(m_rows[row].row));
}

ResultTable runQuery(const Query& query, const std::vector<QuerySource>& sources, bool withSource) {
  ResultTable result;
  result.m_withSource = withSource;
  QStringList columns = query.resultColumns;
  if (columns.isEmpty() && !sources.empty() && sources.front().sheet) columns = sources.front().sheet->header();
  if (withSource) result.m_header.append(QString::fromUtf16(ResultTable::kSourceHeader));
  result.m_header.append(columns);

  for (const QuerySource& source : sources) {
    if (!source.sheet) continue;
    const Sheet& sheet = *source.sheet;
    ResultTable::Source bound{&sheet, source.label, {}};
    // Conditions and columns are bound per sheet because the same header name can sit at a
    // different index in each; a name the sheet lacks maps to -1 and reads as empty.
    for (const QString& name : columns) bound.columns.push_back(static_cast<int>(sheet.header().indexOf(name)));

    std::vector<BoundCondition> conditions;
    for (const Condition& c : query.conditions) {
      const QString value = c.value.trimmed();
      std::optional<double> date;
      if (const auto parsed = parseDate(value)) date = parsed->serial;
      conditions.push_back(
          {c.join, c.op, static_cast<int>(sheet.header().indexOf(c.column)), value, parseNumber(value), date});
    }

    const auto sourceIndex = static_cast<std::uint32_t>(result.m_sources.size());
    result.m_sources.push_back(std::move(bound));
    const int rows = sheet.rowCount();
    // Evaluates left to right: group holds the current And-chain, and each Or folds it into any
    // and starts a new chain. With a true, b false, c true, d true, group is false after b, the Or
    // moves false into any, then group ends true and the row is kept. With no conditions group
    // stays true, so every row is kept. Once group is false, matches is no longer called for the
    // rest of that chain.
    for (int row = 0; row < rows; ++row) {
      bool any = false;
      bool group = true;
      for (std::size_t i = 0; i < conditions.size(); ++i) {
        if (i > 0 && conditions[i].join == Join::Or) {
          any = any || group;
          group = true;
        }
        group = group && matches(sheet, row, conditions[i]);
      }
      if (any || group) result.m_rows.push_back({sourceIndex, static_cast<std::uint32_t>(row)});
    }
  }
  return result;
}

bool sameHeader(const Sheet& a, const Sheet& b) {
  if (a.header().size() != b.header().size()) return false;
  for (const QString& name : a.header())
    if (!b.header().contains(name)) return false;
  return true;
}

}  // namespace tabvelo
