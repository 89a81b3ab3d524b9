/*
 * Presents ResultRows as a flat Qt list model. Rows are appended in batches inside the insert
 * notifications and cleared with a model reset. A row's display and tooltip text is decoded from
 * the stored bytes only when the view asks for it.
 */
#include "search/SearchResultModel.h"

#include <QFile>
#include <limits>

namespace lz {

QString SearchResultModel::readableText(const std::string& path) {
  QString text = QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
  for (QChar& c : text)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = QChar::ReplacementCharacter;
  return text;
}

int SearchResultModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant SearchResultModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
    return readableText(m_rows.path(static_cast<std::size_t>(index.row())));
  return {};
}

void SearchResultModel::append(const std::vector<std::string>& paths) {
  // A view counts rows in an int.
  const std::size_t room = static_cast<std::size_t>(std::numeric_limits<int>::max()) - m_rows.size();
  const std::size_t count = std::min(paths.size(), room);
  if (count == 0) return;
  const int first = rowCount();
  // The range is inclusive: count rows starting at first end at first + count - 1.
  beginInsertRows({}, first, first + static_cast<int>(count) - 1);
  for (std::size_t i = 0; i < count; ++i) m_rows.append(paths[i]);
  endInsertRows();
}

void SearchResultModel::clear() {
  beginResetModel();
  m_rows.clear();
  endResetModel();
}

std::string SearchResultModel::path(int row) const {
  return row < 0 ? std::string() : m_rows.path(static_cast<std::size_t>(row));
}

}  // namespace lz
