#include "shell/MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSizeGrip>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QWindow>
#include <limits>
#include <vector>

#include "platform/linux/WindowStacking.h"
#include "shell/ColourStyle.h"
#include "shell/ItemListView.h"
#include "shell/MainWindowLayout.h"
#include "shell/MenuBuilder.h"
#include "shell/PanelLabel.h"
#include "shell/PanelStyle.h"
#include "shell/StylePictures.h"

namespace lz {
namespace {

enum class Kind { Label, Picture, Edit, PictureButton, Button, Combo, ListBox };

struct ControlSpec {
  const char* id;
  Kind kind;
  bool inTabs;
  const char* text;
  const char* tooltip;
};

// Creation order is stacking order: later controls lie above earlier ones.
const ControlSpec kControls[] = {
    {"SearchNameEdit", Kind::Edit, true, "请输入要搜索的部分文件名", nullptr},
    {"SearchStartButton", Kind::PictureButton, true, nullptr, "开始搜索"},
    {"SearchStopButton", Kind::PictureButton, true, nullptr, "停止搜索"},
    {"SearchScopeLabel", Kind::Label, true, "搜索范围：", nullptr},
    {"SearchScopeCombo", Kind::Combo, true, "所有分区", nullptr},
    {"SearchResultList", Kind::ListBox, true, nullptr, nullptr},
    {"FolderPathHintLabel", Kind::Label, true, "点击选择本机文件夹", nullptr},
    {"FolderPathEdit", Kind::Edit, true, nullptr, nullptr},
    {"FolderNameHintLabel", Kind::Label, true, "输入文件夹名", nullptr},
    {"FolderNameEdit", Kind::Edit, true, nullptr, nullptr},
    {"AddFolderButton", Kind::Button, true, "添 加", nullptr},
    {"StatusLabel", Kind::Label, false, nullptr, nullptr},
    {"BottomBar", Kind::Picture, false, nullptr, nullptr},
    {"AvatarFrame", Kind::Picture, false, nullptr, nullptr},
    {"AvatarPicture", Kind::Picture, false, nullptr, nullptr},
    {"HeaderLabel", Kind::Label, false, nullptr, nullptr},
    {"HeaderLabel1", Kind::Label, false, nullptr, nullptr},
    {"HeaderLabel2", Kind::Label, false, "鼠标中键或F1～快速显示  F2～打开截图  F3～打开识字  F4～打开搜索", nullptr},
    {"PinIcon", Kind::Picture, false, nullptr, "固定到桌面"},
    {"CloseIcon", Kind::Picture, false, nullptr, "退出软件"},
    {"WebSearchIcon", Kind::Picture, false, nullptr, nullptr},
    {"WebSearchEdit", Kind::Edit, false, "必应搜索···", nullptr},
    {"SettingsButton", Kind::Button, false, "设置", "系统配置设置"},
    {"CalculatorButton", Kind::PictureButton, false, nullptr, "打开计算器"},
    {"BrowserButton", Kind::PictureButton, false, nullptr, "打开浏览器"},
    {"CmdButton", Kind::PictureButton, false, nullptr, "打开CMD"},
    {"MyComputerButton", Kind::PictureButton, false, nullptr, "打开我的电脑"},
    {"ScreenshotButton", Kind::Button, false, "截F2", "启动截图功能(离线版)-快捷键F2"},
    {"OcrButton", Kind::Button, false, "识F3", "启动截图识字功能(OCR)-快捷键F3"},
    {"EverythingButton", Kind::Button, false, "搜F4", "启动搜索功能(Everything)-快捷键F4"},
    {"QqScreenshotButton", Kind::Button, false, "截 Q", "启动截图功能(QQ必须运行)"},
    {"QqOcrButton", Kind::Button, false, "识 Q", "启动截图识字功能(QQ必须运行)"},
    {"QqTranslateButton", Kind::Button, false, "译 Q", "启动翻译功能(QQ必须运行)"},
    {"QqRecordButton", Kind::Button, false, "录 Q", "启动录屏功能(QQ必须运行)"},
    {"ShutdownButton", Kind::Button, false, "关", "设置定时关机"},
    {"ShutdownCountdownLabel", Kind::Label, false, "11时11分后关机", nullptr},
};

// Buttons whose background follows the style so hover and focus show no colour change.
const char* const kStyledButtons[] = {"SettingsButton",   "CalculatorButton", "BrowserButton",    "CmdButton",
                                      "MyComputerButton", "ShutdownButton",   "ScreenshotButton", "QqScreenshotButton",
                                      "OcrButton",        "QqOcrButton",      "EverythingButton", "QqTranslateButton",
                                      "QqRecordButton"};

const char* const kSearchPage[] = {"SearchNameEdit",   "SearchStartButton", "SearchStopButton",
                                   "SearchScopeLabel", "SearchScopeCombo",  "SearchResultList"};
const char* const kAddFolderPage[] = {"FolderPathHintLabel", "FolderPathEdit", "FolderNameHintLabel", "FolderNameEdit",
                                      "AddFolderButton"};

// Menu colour schemes by number.
QString menuStyleSheet(int scheme) {
  struct Scheme {
    const char* background;
    const char* selected;
  };
  static const Scheme schemes[] = {{"#F4F8FC", "#64C9FF"}, {"#F4F8FC", "#64C9FF"}, {"#F4F8FC", "#64C9FF"},
                                   {"#F4FCEF", "#89F952"}, {"#FFF2F2", "#F95252"}, {"#FFF0FC", "#FF76E4"},
                                   {"#FFFAEA", "#FFD860"}};
  const Scheme& s = schemes[scheme >= 0 && scheme <= 6 ? scheme : 1];
  return QStringLiteral(
             "QMenu { background: %1; border: 1px solid %2; padding: 2px; }"
             "QMenu::item { padding: 4px 22px 4px 22px; color: #202020; }"
             "QMenu::item:selected { background: %2; color: #000000; }"
             "QMenu::item:disabled { color: #A0A0A0; }"
             "QMenu::separator { height: 1px; background: %2; margin: 3px 6px; }")
      .arg(QString::fromLatin1(s.background), QString::fromLatin1(s.selected));
}

QWidget* createControl(const ControlSpec& spec, QWidget* parent) {
  QWidget* widget = nullptr;
  const QString text = spec.text ? QString::fromUtf8(spec.text) : QString();
  switch (spec.kind) {
    case Kind::Label:
    case Kind::Picture: {
      auto* label = new PanelLabel(text, parent);
      if (spec.kind == Kind::Picture) label->setScaledContents(true);
      widget = label;
      break;
    }
    case Kind::Edit:
      widget = new QLineEdit(text, parent);
      break;
    case Kind::PictureButton: {
      auto* button = new QToolButton(parent);
      button->setAutoRaise(true);
      button->setIconSize(QSize(16, 16));
      widget = button;
      break;
    }
    case Kind::Button:
      widget = new QPushButton(text, parent);
      break;
    case Kind::Combo: {
      auto* combo = new QComboBox(parent);
      combo->addItem(text);
      widget = combo;
      break;
    }
    case Kind::ListBox:
      widget = new QListView(parent);
      break;
  }
  widget->setObjectName(QString::fromLatin1(spec.id));
  if (spec.tooltip) widget->setToolTip(QString::fromUtf8(spec.tooltip));
  return widget;
}

// The workspace tabs stand on the left of the list, 24 pixels wide, with captions written
// downwards. So that every folder tab stays one click away, captions shrink before the bar
// scrolls: first the folder captions are cut to the room they have (the whole name stays in
// the tooltip), then the three fixed tabs show two characters, and only when a folder
// caption would drop below two characters do the scroll arrows appear. The tabs leave out
// their style pictures, which would take the room of two characters; the add-folder tab,
// which has no caption, shows a "+".
class WorkspaceTabBar final : public QTabBar {
 public:
  using QTabBar::QTabBar;

  // Lays the tabs out again: the room for them changed.
  void relayout() {
    QEvent change(QEvent::FontChange);  // makes the bar forget its text sizes and lay out anew
    changeEvent(&change);
  }

 protected:
  QSize tabSizeHint(int index) const override { return hintFor(index, compaction()); }
  QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) m_textLengths.clear();
    QTabBar::changeEvent(event);
  }

  void initStyleOption(QStyleOptionTab* option, int index) const override {
    QTabBar::initStyleOption(option, index);
    option->text = shownCaption(index, compaction());
    if (!option->text.isEmpty()) option->icon = QIcon();
  }

  // The wheel scrolls the bar when it has more tabs than room; it never switches tabs.
  void wheelEvent(QWheelEvent* event) override {
    event->accept();
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (delta == 0) return;
    const Qt::ArrowType wanted = delta > 0 ? Qt::UpArrow : Qt::DownArrow;
    for (QToolButton* arrow : findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
      if (arrow->arrowType() == wanted && arrow->isVisible() && arrow->isEnabled()) arrow->click();
  }

 private:
  mutable QHash<QString, int> m_textLengths;

  struct Compaction {
    bool shortFixedCaptions = false;
    int folderTextRoom = std::numeric_limits<int>::max();  // pixels of caption per folder tab
  };

  bool isFolderTab(int index) const { return index >= kFirstFolderTab && index < count() - 1; }

  // Every tab's size is worked out from all captions, so the same texts are measured again and
  // again; each is shaped once.
  int textLength(const QString& text) const {
    auto known = m_textLengths.constFind(text);
    if (known == m_textLengths.cend())
      known = m_textLengths.insert(text, fontMetrics().size(Qt::TextShowMnemonic, text).width());
    return *known;
  }

  // The longest start of the caption that fits `room` pixels; never less than one character.
  QString cutToRoom(const QString& caption, int room) const {
    if (textLength(caption) <= room) return caption;
    QString shown;
    for (int i = 0; i < caption.size();) {
      const int next = caption.at(i).isHighSurrogate() && i + 1 < caption.size() ? i + 2 : i + 1;
      const QString longer = caption.left(next);
      if (!shown.isEmpty() && textLength(longer) > room) break;
      shown = longer;
      i = next;
    }
    return shown;
  }

  QString shownCaption(int index, const Compaction& c) const {
    const QString caption = tabText(index);
    if (index == count() - 1 && caption.isEmpty()) return QStringLiteral("+");  // the add-folder tab
    if (isFolderTab(index)) return cutToRoom(caption, c.folderTextRoom);
    return c.shortFixedCaptions && index < kFirstFolderTab ? caption.left(2) : caption;
  }

  // The tab's size for a caption, computed as QTabBar does for a tab without buttons, so
  // style sheets keep their say in paddings and borders.
  QSize sizeFor(int index, const QString& shown) const {
    QStyleOptionTab option;
    QTabBar::initStyleOption(&option, index);
    option.text = shown;
    if (!shown.isEmpty()) option.icon = QIcon();
    const QSize icon = option.icon.isNull() ? QSize(0, 0) : option.iconSize;
    const int hframe = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this);
    const int vframe = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this);
    const int padding = option.icon.isNull() ? 0 : 4;
    const int thickness = qMax(fontMetrics().height(), icon.height()) + vframe;
    const int length = textLength(shown) + icon.width() + hframe + padding;
    const bool vertical =
        shape() == RoundedWest || shape() == RoundedEast || shape() == TriangularWest || shape() == TriangularEast;
    const QSize contents = vertical ? QSize(thickness, length) : QSize(length, thickness);
    return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, this);
  }

  // The add-folder tab is as long as a character at least, so its "+" is easy to hit.
  QSize hintFor(int index, const Compaction& c) const {
    const QSize size = sizeFor(index, shownCaption(index, c));
    return index == count() - 1 ? size.expandedTo(sizeFor(index, QStringLiteral("文"))) : size;
  }

  int alongBar(const QSize& size) const {
    const bool vertical =
        shape() == RoundedWest || shape() == RoundedEast || shape() == TriangularWest || shape() == TriangularEast;
    return vertical ? size.height() : size.width();
  }

  Compaction compaction() const {
    const QWidget* host = parentWidget();
    const int room = host ? alongBar(host->contentsRect().size()) : alongBar(size());
    int folders = 0;
    for (int i = 0; i < count(); ++i) folders += isFolderTab(i) ? 1 : 0;
    const int twoCharacters = textLength(QStringLiteral("文件"));
    for (const bool shortFixed : {false, true}) {
      Compaction c;
      c.shortFixedCaptions = shortFixed;
      int fixed = 0;
      int frames = 0;  // what a folder tab takes besides its caption
      for (int i = 0; i < count(); ++i) {
        if (isFolderTab(i))
          frames += alongBar(sizeFor(i, QString(QChar(u'x')))) - textLength(QStringLiteral("x"));
        else
          fixed += alongBar(hintFor(i, c));
      }
      if (folders == 0) {
        if (fixed <= room || shortFixed) return c;
        continue;
      }
      const int perFolder = (room - fixed - frames) / folders;
      if (perFolder >= twoCharacters) {
        c.folderTextRoom = perFolder;
        return c;
      }
    }
    return {true, twoCharacters};  // the bar scrolls
  }
};

// The tab control with the bar above.
class WorkspaceTabWidget final : public QTabWidget {
 public:
  explicit WorkspaceTabWidget(QWidget* parent) : QTabWidget(parent), m_bar(new WorkspaceTabBar) { setTabBar(m_bar); }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QTabWidget::resizeEvent(event);
    m_bar->relayout();
  }

 private:
  WorkspaceTabBar* m_bar;
};

}  // namespace

MainWindow::MainWindow(int styleIndex, QWidget* parent) : QWidget(parent), m_styleIndex(styleIndex) {
  setObjectName("MainWindow");
  setWindowTitle(QStringLiteral("岚舟文件工具箱"));
  setWindowIcon(pictures::programIcon());
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setAutoFillBackground(true);
  setMinimumSize(kMinimumWindowWidth, kMinimumWindowHeight);

  createTabs();
  createControls();
  createMenus();
  applyPanelLooks();

  auto* grip = new QSizeGrip(this);
  grip->setObjectName("SizeGrip");
  grip->resize(12, 12);

  move(50, 50);
  resize(493, 403);
  applyColourStyle(m_styleIndex);
  showControlsOfTab(kToolsTab);
  applyLayout();
}

void MainWindow::applyPanelLooks() {
  m_style = new PanelStyle;                          // coloured by applyColourStyle
  m_style->setParent(QCoreApplication::instance());  // outlives every widget that paints with it
  m_style->apply(*m_tabs, PanelStyle::Look::TabControl);
  for (const char* id : kStyledButtons) {
    auto* button = findChild<QAbstractButton*>(QString::fromLatin1(id));
    m_style->apply(
        *button, qobject_cast<QToolButton*>(button) ? PanelStyle::Look::PictureButton : PanelStyle::Look::FramedButton);
  }
  for (const char* id : {"MemoList", "SearchResultList", "SearchNameEdit", "SearchScopeCombo", "FolderPathEdit",
                         "FolderNameEdit", "AddFolderButton", "WebSearchEdit"})
    m_style->apply(*findChild<QWidget*>(QString::fromLatin1(id)), PanelStyle::Look::WhiteBox);
  for (auto* view : m_itemList->findChildren<QAbstractItemView*>(QString(), Qt::FindDirectChildrenOnly))
    m_style->apply(*view, PanelStyle::Look::WhiteBox);
}

void MainWindow::createTabs() {
  m_tabs = new WorkspaceTabWidget(this);
  m_tabs->setObjectName("WorkspaceTabs");
  m_tabs->setTabPosition(QTabWidget::West);
  m_tabs->setDocumentMode(false);
  // The pages stay empty: the controls lie on the tab control itself, shown per tab, so the
  // tools tab and every folder tab share one ItemList.
  const struct {
    const char* caption;
    const char* tooltip;
  } fixedTabs[] = {{"工具栏", "常用的工具选择夹，可以拖拽添加应用，双击打开应用。"},
                   {"备忘录", "添加加密过的备忘录并且有闹钟提醒"},
                   {"搜索", "可以搜索本地硬盘内的文件"},
                   {"", "添加新的文档夹，"}};
  for (const auto& tab : fixedTabs) {
    int index = m_tabs->addTab(new QWidget, QString::fromUtf8(tab.caption));
    m_tabs->setTabToolTip(index, QString::fromUtf8(tab.tooltip));
  }
  connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
    showControlsOfTab(index);
    refreshTabPictures();
  });

  m_itemList = new ItemListView(m_tabs);
  m_itemList->setObjectName("ItemList");

  m_memoList = new QTreeWidget(m_tabs);
  m_memoList->setObjectName("MemoList");
  m_memoList->setColumnCount(2);
  m_memoList->setHeaderLabels({QStringLiteral("发表日期"), QStringLiteral("标题")});
  m_memoList->setColumnWidth(0, 120);
  m_memoList->setColumnWidth(1, 60);
  m_memoList->setRootIsDecorated(false);
  m_memoList->setContextMenuPolicy(Qt::CustomContextMenu);
}

void MainWindow::createControls() {
  const ControlGeometry& design = mainWindowDesignGeometry();
  for (const ControlSpec& spec : kControls) {
    QWidget* widget = createControl(spec, spec.inTabs ? static_cast<QWidget*>(m_tabs) : this);
    const Rect& r = design.at(spec.id);
    widget->setGeometry(r.x, r.y, r.width, r.height);
  }
  for (const char* id : {"WorkspaceTabs", "ItemList", "MemoList"}) {
    const Rect& r = design.at(id);
    findChild<QWidget*>(id)->setGeometry(r.x, r.y, r.width, r.height);
  }

  label("PinIcon")->setPixmap(pictures::pin(false));
  label("CloseIcon")->setPixmap(pictures::closeIcon());
  label("AvatarPicture")->setPixmap(pictures::defaultAvatar());
  label("WebSearchIcon")->setPixmap(pictures::glyph(pictures::Glyph::WebSearch, 16));
  label("ShutdownCountdownLabel")->hide();
  label("ShutdownCountdownLabel")->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  for (const char* id : {"HeaderLabel", "HeaderLabel1", "HeaderLabel2"}) {
    label(id)->setContentsMargins(4, 0, 0, 0);
    label(id)->setStyleSheet("color: white;");
  }
  const struct {
    const char* id;
    pictures::Glyph glyph;
  } glyphs[] = {{"CalculatorButton", pictures::Glyph::Calculator},
                {"BrowserButton", pictures::Glyph::Browser},
                {"CmdButton", pictures::Glyph::Cmd},
                {"MyComputerButton", pictures::Glyph::MyComputer},
                {"SearchStartButton", pictures::Glyph::SearchStart},
                {"SearchStopButton", pictures::Glyph::SearchStop}};
  for (const auto& g : glyphs) control<QToolButton>(g.id)->setIcon(pictures::glyph(g.glyph, 16));
  // The status frame lies under the web search box and the countdown.
  label("StatusLabel")->lower();
}

void MainWindow::createMenus() {
  for (MenuId id :
       {MenuId::ItemMenu, MenuId::TrayMenu, MenuId::SearchResultMenu, MenuId::MemoMenu, MenuId::FolderTabMenu}) {
    auto* built = new QMenu(this);
    built->setObjectName(QString::fromLatin1(menuName(id)));
    fillMenu(*built, id);
    // Styling a menu costs as much as building it; most menus open late or never.
    connect(built, &QMenu::aboutToShow, this, [this, built] {
      if (built->styleSheet() != m_menuSheet) built->setStyleSheet(m_menuSheet);
    });
    m_menus.insert(built->objectName(), built);
  }
  // The list starts in icon view.
  menuItem(MenuItemId::IconView)->setEnabled(false);
  menuItem(MenuItemId::DetailView)->setEnabled(true);
}

PanelLabel* MainWindow::label(const char* id) const {
  return control<PanelLabel>(id);
}

QMenu* MainWindow::menu(const char* id) const {
  return m_menus.value(QString::fromLatin1(id));
}

QMenu* MainWindow::menu(MenuId id) const {
  return menu(menuName(id));
}

QAction* MainWindow::menuItem(MenuItemId id) const {
  return findMenuItem(*this, id);
}

void MainWindow::applyColourStyle(int styleIndex) {
  m_styleIndex = styleIndex;
  const ColourStyle style = colourStyle(styleIndex);
  const QColor background = pictures::toQColor(style.background);

  QPalette pal = palette();
  pal.setColor(QPalette::Window, background);
  setPalette(pal);

  const QImage header = pictures::header(style);
  for (const char* id : {"HeaderLabel", "HeaderLabel1", "HeaderLabel2"}) {
    label(id)->setBackgroundImage(header);
    label(id)->setGradientBorder(background, pictures::toQColor(style.headerCentre));
  }
  label("StatusLabel")->setGradientBorder(background, Qt::white);
  label("BottomBar")->setPixmap(QPixmap::fromImage(pictures::bottomBar(style)));
  label("AvatarFrame")->setPixmap(pictures::avatarFrame(style));

  m_style->setColours(background, pictures::toQColor(style.skinFrame));
  for (QWidget* styled : findChildren<QWidget*>())
    if (styled->style() == m_style) styled->update();
  m_menuSheet = menuStyleSheet(style.menuScheme);
  for (QMenu* m : m_menus)
    if (!m->styleSheet().isEmpty()) m->setStyleSheet(m_menuSheet);
  refreshTabPictures();
}

void MainWindow::refreshTabPictures() {
  const ColourStyle style = colourStyle(m_styleIndex);
  const int current = m_tabs->currentIndex();
  for (int i = 0; i < m_tabs->count(); ++i)
    m_tabs->setTabIcon(i, pictures::tabPicture(i == current ? style.tabPictureHot : style.tabPicture));
}

void MainWindow::setTransparencyStep(int step) {
  setWindowOpacity(windowOpacityForStep(step));
}

void MainWindow::setTopmost(bool topmost) {
  setStaysOnTop(*this, topmost);
}

bool MainWindow::isTopmost() const {
  return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

int MainWindow::insertFolderTab(int index, const QString& caption, const QString& tooltip) {
  const int at = m_tabs->insertTab(index, new QWidget, caption);
  m_tabs->setTabToolTip(at, tooltip);
  return at;
}

bool MainWindow::isLastTab(int index) const {
  return index == m_tabs->count() - 1;
}

void MainWindow::showControlsOfTab(int index) {
  const bool last = isLastTab(index);
  const bool itemListTab = index == kToolsTab || (index >= kFirstFolderTab && !last);
  m_itemList->setVisible(itemListTab);
  m_memoList->setVisible(index == kMemoTab);
  std::vector<QWidget*> shown;
  if (itemListTab) shown.push_back(m_itemList);
  if (index == kMemoTab) shown.push_back(m_memoList);
  for (const char* id : kSearchPage) {
    auto* control = findChild<QWidget*>(QString::fromLatin1(id));
    control->setVisible(index == kSearchTab);
    if (index == kSearchTab) shown.push_back(control);
  }
  for (const char* id : kAddFolderPage) {
    auto* control = findChild<QWidget*>(QString::fromLatin1(id));
    control->setVisible(last);
    if (last) shown.push_back(control);
  }
  // The controls lie on the tab control beside its own page stack, which must stay beneath
  // them: raise only this tab's controls, never the stack, or the list stops taking clicks.
  for (QWidget* control : shown) control->raise();
}

void MainWindow::applyLayout() {
  ControlGeometry current;
  for (const auto& [id, design] : mainWindowDesignGeometry()) {
    const QWidget* w = findChild<QWidget*>(QString::fromStdString(id));
    current[id] = {w->x(), w->y(), w->width(), w->height()};
  }
  const WindowLayout layout = layoutMainWindow(width(), height(), current, 4);
  for (const auto& [id, r] : layout.controls)
    findChild<QWidget*>(QString::fromStdString(id))->setGeometry(r.x, r.y, r.width, r.height);
  QFont font = label("HeaderLabel2")->font();
  font.setPointSize(layout.headerLabel2FontPt);
  label("HeaderLabel2")->setFont(font);
  if (auto* grip = findChild<QSizeGrip*>("SizeGrip")) grip->move(width() - grip->width(), height() - grip->height());
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyLayout();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A close from the window manager (Alt+F4, its close button) asks like CloseIcon does; the
  // answer decides whether the program ends, so the window itself never just goes away.
  event->ignore();
  emit closeRequested();
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) emit minimisedFromOutside();
}

// The panel has no title bar: dragging any free spot of it moves the window, once the pointer
// moves with the button held. A window manager's move started on the press would outlive a
// click quicker than the manager's own grab, and never end.
void MainWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    m_pressed = true;
    m_dragging = false;
    m_pressPos = event->globalPosition().toPoint();
    m_dragOffset = m_pressPos - frameGeometry().topLeft();
  }
  QWidget::mousePressEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pointer = event->globalPosition().toPoint();
  if (m_pressed && !m_dragging && (event->buttons() & Qt::LeftButton) &&
      (pointer - m_pressPos).manhattanLength() >= kMoveThreshold) {
    // The panel moves itself while the button is held (the press gives it the pointer until
    // the release): a window manager's move started here would begin where the pointer is
    // now and lose the pixels travelled before the threshold.
    m_pressed = false;
    m_dragging = true;
  }
  if (m_dragging) move(pointer - m_dragOffset);
  QWidget::mouseMoveEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
  m_pressed = false;
  m_dragging = false;
  QWidget::mouseReleaseEvent(event);
}

}  // namespace lz
