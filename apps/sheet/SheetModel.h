#pragma once

#include <QAbstractTableModel>
#include <functional>

#include "SheetData.h"

namespace tabvelo {

// A table view's window onto a sheet or a query result: cells are formatted when a row scrolls
// into view, nothing is copied.
class SheetModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using RowNumber = std::function<int(int row)>;

  explicit SheetModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  // `rowNumber` gives the number shown at the left of a row (the sheet's own row number).
  void setTable(const TableData* table, RowNumber rowNumber = {});
  const TableData* table() const { return m_table; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const TableData* m_table = nullptr;
  RowNumber m_rowNumber;
};

}  // namespace tabvelo
