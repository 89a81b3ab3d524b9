#pragma once

#include <QStandardItemModel>
#include <QWidget>

class QListView;
class QTreeView;
class QStackedLayout;

namespace lz {

// The shared list of the tools tab and the folder tabs: one model shown either as large
// icons (names only) or as a report with columns, like the list views the panel was built on.
class ItemListView : public QWidget {
  Q_OBJECT
 public:
  enum class Mode { Icon, Detail };

  explicit ItemListView(QWidget* parent = nullptr);

  QStandardItemModel* model() { return &m_model; }
  Mode mode() const { return m_mode; }
  void setMode(Mode mode);

  // Selected row, −1 when none.
  int currentRow() const;
  void setCurrentRow(int row);

  QListView* iconView() const { return m_iconView; }
  QTreeView* detailView() const { return m_detailView; }

 signals:
  void rowDoubleClicked(int row);
  void contextMenuRequested(const QPoint& globalPos);
  void headerClicked(int column);
  // One signal per drop; the paths are local files in the order they were dropped.
  void pathsDropped(const QStringList& paths);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QStandardItemModel m_model;
  QListView* m_iconView;
  QTreeView* m_detailView;
  QStackedLayout* m_stack;
  Mode m_mode = Mode::Icon;
};

}  // namespace lz
