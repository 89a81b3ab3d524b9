#pragma once

#include <QStringList>
#include <QWidget>
#include <vector>

#include "QueryEngine.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QToolButton;
class QVBoxLayout;

namespace tabvelo {

// Conditions on columns, the result columns in their order, and the 汇总 switch.
class QueryPanel : public QWidget {
  Q_OBJECT
 public:
  explicit QueryPanel(QWidget* parent = nullptr);

  // The columns of the shown sheet; conditions and result columns keep what still exists.
  void setHeader(const QStringList& header);
  Query query() const;
  bool summary() const;

 signals:
  void runRequested();

 private:
  struct ConditionRow {
    QWidget* row;
    QComboBox* join;
    QComboBox* column;
    QComboBox* op;
    QLineEdit* value;
    QToolButton* remove;
  };
  void addCondition();
  void removeCondition(QWidget* row);
  void renameRows();
  void moveSelectedColumn(int step);
  void setAllColumns(bool checked);

  QStringList m_header;
  std::vector<ConditionRow> m_conditions;
  QVBoxLayout* m_conditionLayout;
  QListWidget* m_columns;
  QCheckBox* m_summary;
};

}  // namespace tabvelo
