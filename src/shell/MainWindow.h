#pragma once

#include <QHash>
#include <QPoint>
#include <QWidget>

#include "shell/ColourStyle.h"
#include "shell/MenuItems.h"
#include "shell/TabLayout.h"

class QAction;
class QListWidget;
class QMenu;
class QTabWidget;
class QTreeWidget;

namespace lz {

class ItemListView;
class PanelLabel;
class PanelStyle;

// The panel: every control of the main window under its fixed identifier (also its
// objectName), the five pop-up menus, the size rules and the colour styles. Behaviour is
// attached from outside by the modules that own each control's events.
class MainWindow : public QWidget {
  Q_OBJECT
 public:
  // `styleIndex`: the colour style it is drawn in (see ColourStyle).
  explicit MainWindow(int styleIndex = kDefaultColourStyle, QWidget* parent = nullptr);

  // Any control by identifier, e.g. control<QLineEdit>("SearchNameEdit").
  template <typename T>
  T* control(const char* id) const {
    return findChild<T*>(QString::fromLatin1(id));
  }
  QTabWidget* workspaceTabs() const { return m_tabs; }
  ItemListView* itemList() const { return m_itemList; }
  PanelLabel* label(const char* id) const;

  // "ItemMenu", "TrayMenu", "SearchResultMenu", "MemoMenu", "FolderTabMenu".
  QMenu* menu(const char* id) const;
  QMenu* menu(MenuId id) const;
  // A menu item by its id (its caption may change while the program runs).
  QAction* menuItem(MenuItemId id) const;

  int styleIndex() const { return m_styleIndex; }
  void applyColourStyle(int styleIndex);
  // Window alpha 255 − 30 × step.
  void setTransparencyStep(int step);
  void setTopmost(bool topmost);
  bool isTopmost() const;
  // Tab pictures of the current style on every tab (call after adding a tab).
  void refreshTabPictures();
  // Inserts a folder tab before the last (add-folder) tab.
  int insertFolderTab(int index, const QString& caption, const QString& tooltip);
  bool isLastTab(int index) const;

 signals:
  // The window was minimised from outside, e.g. by a show-desktop command.
  void minimisedFromOutside();
  // The window manager asked to close the window (Alt+F4, its close button).
  void closeRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void createControls();
  void createTabs();
  void applyPanelLooks();
  void createMenus();
  void applyLayout();
  void showControlsOfTab(int index);

  QTabWidget* m_tabs = nullptr;
  ItemListView* m_itemList = nullptr;
  QTreeWidget* m_memoList = nullptr;
  QHash<QString, QMenu*> m_menus;
  QString m_menuSheet;            // the colour style's menu look, given to a menu when it opens
  PanelStyle* m_style = nullptr;  // owned by the application: widgets paint with it until they go
  int m_styleIndex = kDefaultColourStyle;
  // Logical pixels the pointer moves with the button held before the window follows it.
  static constexpr int kMoveThreshold = 2;
  QPoint m_dragOffset;
  QPoint m_pressPos;
  bool m_pressed = false;
  bool m_dragging = false;
};

}  // namespace lz
