/*
 * Shows query results as a four-column table that stores only entry ids and reads each cell's
 * name, folder, size or time from the shared index when it is drawn. setResults swaps the whole id
 * list inside a model reset. The row accessors, data() and mimeData() check the row against that
 * list and check that an index is loaded, and return empty values otherwise. Sorting is not done
 * here: sort() only forwards the request as a signal, and the sorted ids come back through
 * setResults.
 */
#include "finder/ResultModel.h"

#include <QApplication>
#include <QDateTime>
#include <QFileIconProvider>
#include <QMimeData>
#include <QSet>
#include <QStyle>

namespace lz::finder {

QUrl urlFromPathBytes(const QByteArray& path) {
  return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"), QUrl::StrictMode);
}

ResultModel::ResultModel(IndexHolder& holder, QObject* parent) : QAbstractTableModel(parent), m_holder(holder) {}

// The reset makes attached views drop every row and selection before the new ids appear; the
// vector is moved in, not copied.
void ResultModel::setResults(std::vector<std::uint32_t> ids) {
  beginResetModel();
  m_ids = std::move(ids);
  endResetModel();
}

// Raw bytes from the index, not decoded text, so callers can open files whose names are not valid
// UTF-8; empty for a row outside the list or when no index is loaded.
QByteArray ResultModel::pathBytes(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= m_ids.size() || !m_holder.index) return {};
  return QByteArray::fromStdString(m_holder.index->fullPath(m_ids[row]));
}

QByteArray ResultModel::nameBytes(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= m_ids.size() || !m_holder.index) return {};
  const auto name = m_holder.index->name(m_ids[row]);
  // Copies with an explicit length, so the bytes are kept exactly as the index holds them.
  return QByteArray(name.data(), static_cast<qsizetype>(name.size()));
}

bool ResultModel::isDirectory(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= m_ids.size() || !m_holder.index) return false;
  return m_holder.index->isDirectory(m_ids[row]);
}

int ResultModel::rowCount(const QModelIndex& parent) const {
  // A flat table: items below the top level have no rows, and the top level has one row per id.
  return parent.isValid() ? 0 : static_cast<int>(m_ids.size());
}

int ResultModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 4;
}

QVariant ResultModel::data(const QModelIndex& index, int role) const {
  const FileIndex* files = m_holder.index.get();
  if (!files || !index.isValid() || static_cast<std::size_t>(index.row()) >= m_ids.size()) return {};
  const std::uint32_t id = m_ids[index.row()];
  // An id that the current index does not hold gives an empty cell rather than a read past the
  // index's end.
  if (id >= files->size()) return {};
  switch (role) {
    case Qt::DisplayRole:
      switch (index.column()) {
        case 0: {
          // Invalid UTF-8 becomes U+FFFD here; opening uses the bytes.
          const auto name = files->name(id);
          return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        }
        case 1:
          return QString::fromStdString(files->folderPath(id));
        case 2:
          if (files->isDirectory(id) || files->statPending(id)) return {};
          // Size in KB, rounded up: 1 byte shows 1 KB, 1024 shows 1 and 1025 shows 2. Directories
          // and entries whose stat is still pending show nothing.
          return QLocale().toString(static_cast<qulonglong>((files->fileSize(id) + 1023) / 1024)) +
                 QStringLiteral(" KB");
        case 3:
          if (files->statPending(id)) return {};
          // mtime is seconds since the epoch, shown in local time.
          return QDateTime::fromSecsSinceEpoch(files->mtime(id)).toString(QStringLiteral("yyyy/MM/dd HH:mm"));
        default:
          return {};
      }
    case Qt::ToolTipRole:
      return QString::fromStdString(files->fullPath(id));
    case Qt::DecorationRole:
      if (index.column() != 0) return {};
      // The style's generic folder or file icon needs no lookup of the file itself.
      return QApplication::style()->standardIcon(files->isDirectory(id) ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    case Qt::TextAlignmentRole:
      if (index.column() == 2) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    default:
      return {};
  }
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const kTitles[] = {"名称", "路径", "大小", "修改时间"};
  if (section < 0 || section > 3) return {};
  return QString::fromUtf8(kTitles[section]);
}

Qt::ItemFlags ResultModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList ResultModel::mimeTypes() const {
  return {QStringLiteral("text/uri-list")};
}

// A selected row arrives once per column, and the set keeps one URL per row. Ownership of the
// returned QMimeData passes to Qt's drag code.
QMimeData* ResultModel::mimeData(const QModelIndexList& indexes) const {
  QList<QUrl> urls;
  QStringList paths;
  QSet<int> rows;
  for (const auto& index : indexes) {
    if (rows.contains(index.row())) continue;
    rows.insert(index.row());
    const QByteArray path = pathBytes(index.row());
    urls.append(urlFromPathBytes(path));
    paths.append(QString::fromUtf8(path));
  }
  auto* mime = new QMimeData;
  mime->setUrls(urls);
  mime->setText(paths.join(QLatin1Char('\n')));
  return mime;
}

void ResultModel::sort(int column, Qt::SortOrder order) {
  // The query runner re-sorts the list, and the sorted ids come back through setResults.
  emit sortRequested(column, order);
}

}  // namespace lz::finder
