#pragma once

#include <QAbstractListModel>
#include <string>
#include <vector>

#include "search/ResultRows.h"

namespace lz {

// SearchResultList's rows: the paths as found, in ResultRows; the text shown for a row is made
// when the view asks for it (only the rows on screen), never stored.
class SearchResultModel : public QAbstractListModel {
  Q_OBJECT
 public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  void append(const std::vector<std::string>& paths);
  void clear();
  // The path of a row as raw bytes, as it goes to the desktop and the clipboard.
  std::string path(int row) const;
  const ResultRows& rows() const { return m_rows; }

  // The readable text of a path: the file-name encoding's decoding, control characters shown
  // as U+FFFD.
  static QString readableText(const std::string& path);

 private:
  ResultRows m_rows;
};

}  // namespace lz
