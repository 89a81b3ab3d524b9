#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "SheetData.h"

namespace tabvelo {

enum class Operator { Contains, Equals, NotEquals, Greater, Less, IsEmpty, IsNotEmpty };
enum class Join { And, Or };

// The names the query panel shows, in the order of the enum.
QStringList operatorNames();  // 包含, 等于, 不等于, 大于, 小于, 为空, 不为空
QStringList joinNames();      // 并且, 或者
bool operatorTakesValue(Operator op);

struct Condition {
  Join join = Join::And;  // how it joins the conditions before it (ignored for the first)
  QString column;         // header name
  Operator op = Operator::Contains;
  QString value;
};

// "并且" binds tighter than "或者": a 并且 b 或者 c 并且 d = (a and b) or (c and d).
struct Query {
  std::vector<Condition> conditions;
  QStringList resultColumns;  // empty: every column of the first sheet, in its order
};

// A sheet to query and the label of its source ("文件 / 工作表").
struct QuerySource {
  const Sheet* sheet = nullptr;
  QString label;
};

// The rows a query found: references into the sheets, which must outlive the table.
class ResultTable : public TableData {
 public:
  static constexpr const char16_t* kSourceHeader = u"来源";

  int rowCount() const override { return static_cast<int>(m_rows.size()); }
  int columnCount() const override { return static_cast<int>(m_header.size()); }
  QString headerText(int column) const override { return m_header.value(column); }
  CellKind kind(int row, int column) const override;
  double number(int row, int column) const override;
  QStringView text(int row, int column) const override;
  bool hasSourceColumn() const { return m_withSource; }
  // The sheet row number (as a spreadsheet program counts) a result row came from.
  int sheetRowNumber(int row) const;

 private:
  friend ResultTable runQuery(const Query&, const std::vector<QuerySource>&, bool);
  struct Source {
    const Sheet* sheet;
    QString label;
    std::vector<int> columns;  // result column → sheet column, -1 when the sheet lacks it
  };
  struct Row {
    std::uint32_t source;
    std::uint32_t row;
  };
  bool cell(int row, int column, const Source*& source, int& sheetColumn) const;

  QStringList m_header;
  bool m_withSource = false;
  std::vector<Source> m_sources;
  std::vector<Row> m_rows;
};

// Runs the query over every source in order. `withSource` adds the 来源 column first.
ResultTable runQuery(const Query& query, const std::vector<QuerySource>& sources, bool withSource);

// Sheets answer the same query when their headers hold the same names (in any order).
bool sameHeader(const Sheet& a, const Sheet& b);

}  // namespace tabvelo
