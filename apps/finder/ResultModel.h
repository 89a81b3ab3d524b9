#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QUrl>
#include <cstdint>
#include <vector>

#include "finder/QueryRunner.h"

namespace lz::finder {

// A file path as a URL made from its bytes, so names that are not valid UTF-8 still open.
QUrl urlFromPathBytes(const QByteArray& path);

// The result list: a view of entry ids over the index, rendered only for the rows on screen.
// Columns 名称, 路径, 大小, 修改时间. Sorting is done by the query runner; sort() asks for it.
class ResultModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit ResultModel(IndexHolder& holder, QObject* parent = nullptr);

  void setResults(std::vector<std::uint32_t> ids);
  std::size_t resultCount() const { return m_ids.size(); }
  QByteArray pathBytes(int row) const;
  QByteArray nameBytes(int row) const;
  bool isDirectory(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::LinkAction; }
  void sort(int column, Qt::SortOrder order) override;

 signals:
  void sortRequested(int column, Qt::SortOrder order);

 private:
  IndexHolder& m_holder;
  std::vector<std::uint32_t> m_ids;
};

}  // namespace lz::finder
