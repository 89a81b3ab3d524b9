/*
 * Builds the query side panel, which holds a stack of condition rows, a checkable and reorderable
 * list of result columns, a summary switch and a run button, and turns their state into a Query.
 * setHeader supplies the shown sheet's columns; until it has, every column box is empty and
 * query() drops every condition. Each condition row is a small widget kept in m_conditions in
 * display order, and renameRows renumbers its children's object names after each add or remove.
 * The panel only emits runRequested and leaves running the query to its listener.
 */
#include "QueryPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tabvelo {

QueryPanel::QueryPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("QueryPanel"));
  auto* layout = new QVBoxLayout(this);

  layout->addWidget(new QLabel(QStringLiteral("筛选条件"), this));
  m_conditionLayout = new QVBoxLayout;
  layout->addLayout(m_conditionLayout);
  auto* add = new QPushButton(QStringLiteral("添加条件"), this);
  add->setObjectName(QStringLiteral("AddConditionButton"));
  connect(add, &QPushButton::clicked, this, &QueryPanel::addCondition);
  layout->addWidget(add, 0, Qt::AlignLeft);

  layout->addWidget(new QLabel(QStringLiteral("结果列（勾选要显示的列，拖动或用按钮排序）"), this));
  m_columns = new QListWidget(this);
  m_columns->setObjectName(QStringLiteral("ResultColumns"));
  m_columns->setDragDropMode(QAbstractItemView::InternalMove);
  layout->addWidget(m_columns, 1);
  auto* columnButtons = new QHBoxLayout;
  // The object name doubles as the button's identity in the click handler, so renaming one here
  // also changes which action it triggers.
  const std::pair<const char*, QString> buttons[] = {{"MoveUpButton", QStringLiteral("上移")},
                                                     {"MoveDownButton", QStringLiteral("下移")},
                                                     {"AllColumnsButton", QStringLiteral("全选")},
                                                     {"NoColumnsButton", QStringLiteral("全不选")}};
  for (const auto& [name, caption] : buttons) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    columnButtons->addWidget(button);
    const QString id = QLatin1String(name);
    connect(button, &QPushButton::clicked, this, [this, id] {
      // The all and none buttons both reach setAllColumns; only AllColumnsButton ticks the
      // columns.
      if (id == QLatin1String("MoveUpButton"))
        moveSelectedColumn(-1);
      else if (id == QLatin1String("MoveDownButton"))
        moveSelectedColumn(1);
      else
        setAllColumns(id == QLatin1String("AllColumnsButton"));
    });
  }
  layout->addLayout(columnButtons);

  m_summary = new QCheckBox(QStringLiteral("汇总：查询所有已打开的同表头工作表"), this);
  m_summary->setObjectName(QStringLiteral("SummaryBox"));
  layout->addWidget(m_summary);
  auto* run = new QPushButton(QStringLiteral("查询"), this);
  run->setObjectName(QStringLiteral("RunButton"));
  run->setDefault(true);
  connect(run, &QPushButton::clicked, this, &QueryPanel::runRequested);
  layout->addWidget(run);

  addCondition();
}

void QueryPanel::addCondition() {
  ConditionRow c{};
  c.row = new QWidget(this);
  auto* layout = new QHBoxLayout(c.row);
  layout->setContentsMargins(0, 0, 0, 0);
  c.join = new QComboBox(c.row);
  c.join->addItems(joinNames());
  c.column = new QComboBox(c.row);
  // Filled from the current header; with an empty header the box stays empty and query() skips
  // this row.
  c.column->addItems(m_header);
  c.column->setMinimumContentsLength(6);
  c.op = new QComboBox(c.row);
  c.op->addItems(operatorNames());
  c.value = new QLineEdit(c.row);
  c.value->setPlaceholderText(QStringLiteral("值"));
  c.remove = new QToolButton(c.row);
  c.remove->setText(QStringLiteral("删除"));
  layout->addWidget(c.join);
  layout->addWidget(c.column, 1);
  layout->addWidget(c.op);
  layout->addWidget(c.value, 1);
  layout->addWidget(c.remove);
  QLineEdit* value = c.value;
  // The combo index is cast straight to Operator, so operatorNames must list names in enum order;
  // IsEmpty and IsNotEmpty disable the value field.
  connect(c.op, &QComboBox::currentIndexChanged, value,
          [value](int index) { value->setEnabled(operatorTakesValue(static_cast<Operator>(index))); });
  connect(c.value, &QLineEdit::returnPressed, this, &QueryPanel::runRequested);
  QWidget* row = c.row;
  // The row widget, not an index, identifies the condition, since indices shift when earlier rows
  // are removed.
  connect(c.remove, &QToolButton::clicked, this, [this, row] { removeCondition(row); });
  m_conditionLayout->addWidget(c.row);
  m_conditions.push_back(c);
  renameRows();
}

void QueryPanel::removeCondition(QWidget* row) {
  const auto found =
      std::find_if(m_conditions.begin(), m_conditions.end(), [row](const ConditionRow& c) { return c.row == row; });
  if (found == m_conditions.end()) return;
  m_conditions.erase(found);
  // Deletion is deferred because this runs from the remove button's clicked signal, and that
  // button is a child of row, so deleting now would destroy the sender while its signal is still
  // being delivered.
  row->deleteLater();
  // At least one condition row always remains.
  if (m_conditions.empty()) addCondition();
  renameRows();
}

// Names follow the position so tests and people find the n-th condition the same way.
void QueryPanel::renameRows() {
  for (std::size_t i = 0; i < m_conditions.size(); ++i) {
    const QString n = QString::number(i);
    ConditionRow& c = m_conditions[i];
    c.join->setObjectName(QStringLiteral("JoinBox") + n);
    c.column->setObjectName(QStringLiteral("ColumnBox") + n);
    c.op->setObjectName(QStringLiteral("OperatorBox") + n);
    c.value->setObjectName(QStringLiteral("ValueEdit") + n);
    c.remove->setObjectName(QStringLiteral("RemoveCondition") + n);
    // The first condition has nothing before it to join.
    c.join->setVisible(i > 0);
  }
}

void QueryPanel::setHeader(const QStringList& header) {
  // An identical header returns early, so the user's ticks and column order survive picking the
  // same sheet again; any other header rebuilds the list with every column ticked in header order.
  if (header == m_header) return;
  m_header = header;
  for (ConditionRow& c : m_conditions) {
    const QString chosen = c.column->currentText();
    c.column->clear();
    c.column->addItems(header);
    // If the old choice is gone, the box keeps the header's first name.
    if (header.contains(chosen)) c.column->setCurrentText(chosen);
  }
  m_columns->clear();
  for (const QString& name : header) {
    auto* item = new QListWidgetItem(name, m_columns);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
    item->setCheckState(Qt::Checked);
  }
}

Query QueryPanel::query() const {
  Query query;
  for (const ConditionRow& c : m_conditions) {
    if (c.column->currentText().isEmpty()) continue;
    // Index 1 of the join box means Or, following the order of joinNames.
    query.conditions.push_back({c.join->currentIndex() == 1 ? Join::Or : Join::And, c.column->currentText(),
                                static_cast<Operator>(c.op->currentIndex()), c.value->text()});
  }
  for (int i = 0; i < m_columns->count(); ++i)
    if (m_columns->item(i)->checkState() == Qt::Checked) query.resultColumns.append(m_columns->item(i)->text());
  // With no column ticked the result would be empty rows; all columns are meant.
  if (query.resultColumns.isEmpty()) query.resultColumns = m_header;
  return query;
}

bool QueryPanel::summary() const {
  return m_summary->isChecked();
}

void QueryPanel::moveSelectedColumn(int step) {
  const int row = m_columns->currentRow();
  const int target = row + step;
  // Does nothing with no current row or when the move would leave the list.
  if (row < 0 || target < 0 || target >= m_columns->count()) return;
  // takeItem removes the item without deleting it, so the same item is reinserted with its check
  // state intact.
  QListWidgetItem* item = m_columns->takeItem(row);
  m_columns->insertItem(target, item);
  m_columns->setCurrentRow(target);
}

void QueryPanel::setAllColumns(bool checked) {
  for (int i = 0; i < m_columns->count(); ++i) m_columns->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

}  // namespace tabvelo
