#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QPointer>
#include <functional>
#include <unordered_map>

#include "workspace/ItemListData.h"

class QAbstractItemView;

namespace lz {

// Qt's side of ItemListData: rows, texts of every column and the pictures of column 0.
class ItemListModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // Shows `data` (kept by pointer until the next call; nullptr shows nothing).
  void show(const ItemListData* data);
  // The shown data changed by these rows only (the data has already changed).
  void edit(const ListEdit& edit);
  // Called for a row whose details are still pending when a view asks for its texts; it
  // completes the row in the shown data.
  void setRowCompleter(std::function<void(int row)> complete) { m_completeRow = std::move(complete); }

  // Views ask for an index and the flags of every row at each layout; both are answered
  // without further virtual calls.
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QIcon iconFor(int picture) const;

  const ItemListData* m_data = nullptr;
  std::function<void(int row)> m_completeRow;
  int m_rowCount = 0;  // the rows the views know of; edit() moves it with the data
  struct CachedIcon {
    Picture keepAlive;  // so the address that keys the cache is never reused
    QIcon icon;
  };
  mutable std::unordered_map<const void*, CachedIcon> m_icons;
};

class ItemListView;

// Binds the main window's `ItemList` (an ItemListView: an icon-mode list view and a detail
// tree view over one model) to the workspace: it shows the workspace's ItemListData through
// its own model and reports the user's gestures; the workspace decides what they do.
class ItemListBinding final : public QObject {
  Q_OBJECT
 public:
  explicit ItemListBinding(ItemListView& list, QObject* parent = nullptr);
  ~ItemListBinding() override;

  void render(const ItemListData& list);
  // A few rows of the shown list changed; cheaper than render() after a new revision.
  void renderEdit(const ItemListData& list, const ListEdit& edit);
  // Forgets the shown data (its owner is going away); the list shows nothing until render().
  void detach();
  // See ItemListModel::setRowCompleter.
  void setRowCompleter(std::function<void(int row)> complete) { m_model->setRowCompleter(std::move(complete)); }
  ItemListView* widget() const { return m_list; }
  QAbstractItemView* currentView() const;
  ItemListModel* model() const { return m_model; }
  // The row at a point of the current view's viewport, -1 for empty space.
  int rowAt(const QPoint& viewportPos) const;

 signals:
  void rowSelected(int row);
  void doubleClicked();  // anywhere on the list, empty space included
  void rightClicked(const QPoint& globalPos);
  void headerClicked(int column);
  void leftPressed();
  void mouseMoved(bool leftButtonDown, int hitRow);
  void leftReleased();
  void pathDropped(const QString& path);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setUpView(QAbstractItemView* view);
  void applyColumns(const ItemListData& list);
  void applySelection(int row);

  QPointer<ItemListView> m_list;
  ItemListModel* m_model;
  std::uint64_t m_shownRevision = 0;
  bool m_shownOnce = false;
  bool m_applyingSelection = false;
};

}  // namespace lz
