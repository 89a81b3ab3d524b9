#pragma once

#include <QWidget>

class QLabel;
class QListView;
class QTreeView;
class QStackedLayout;

namespace lz {

// The shared list of the tools tab and the folder tabs: one model (set by the workspace)
// shown either as large icons (names only) or as a report with columns.
class ItemListView : public QWidget {
  Q_OBJECT
 public:
  enum class Mode { Icon, Detail };

  explicit ItemListView(QWidget* parent = nullptr);

  Mode mode() const { return m_mode; }
  void setMode(Mode mode);

  QListView* iconView() const { return m_iconView; }
  QTreeView* detailView() const { return m_detailView; }
  // A line over the empty list saying why it is empty; hidden when `text` is empty.
  void setNotice(const QString& text);

 signals:
  void contextMenuRequested(const QPoint& globalPos);
  void headerClicked(int column);
  // One signal per drop; the paths are local files in the order they were dropped.
  void pathsDropped(const QStringList& paths);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QListView* m_iconView;
  QTreeView* m_detailView;
  QStackedLayout* m_stack;
  QLabel* m_notice;
  Mode m_mode = Mode::Icon;
};

}  // namespace lz
