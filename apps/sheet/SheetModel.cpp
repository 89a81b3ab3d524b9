/*
 * Adapts a TableData to Qt's table model interface without copying cells. Each count or data call
 * asks the table directly and formats one cell on demand. setTable wraps the switch in a model
 * reset, so views drop everything they cached from the previous table. Only a pointer is kept, so
 * the table must stay alive while the model shows it.
 */
#include "SheetModel.h"

namespace tabvelo {

void SheetModel::setTable(const TableData* table, RowNumber rowNumber) {
  beginResetModel();
  m_table = table;
  m_rowNumber = std::move(rowNumber);
  endResetModel();
}

int SheetModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !m_table ? 0 : m_table->rowCount();
}

int SheetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !m_table ? 0 : m_table->columnCount();
}

QVariant SheetModel::data(const QModelIndex& index, int role) const {
  if (!m_table || !index.isValid()) return {};
  // Display and tooltip both return the same formatted text, so a cut-off cell can be read in full
  // from its tooltip.
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return m_table->displayText(index.row(), index.column());
  if (role == Qt::TextAlignmentRole) {
    const CellKind kind = m_table->kind(index.row(), index.column());
    // Numbers and every date kind are right-aligned; text, booleans and errors are left-aligned.
    const bool right = kind == CellKind::Number || isDateKind(kind);
    return QVariant::fromValue(Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft));
  }
  return {};
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (!m_table || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (orientation == Qt::Horizontal) return m_table->headerText(section);
  // Without a row number function, rows are numbered from 1.
  return m_rowNumber ? m_rowNumber(section) : section + 1;
}

}  // namespace tabvelo
