/*
 * Builds the settings dialog from fixed-position widgets in two group boxes and on the window
 * itself, each with an object name. The controller fills the window with showValues, reads it back
 * with values, recolours it with applyColours and sets its opacity. User actions leave the window
 * only as signals: style and transparency choices, browse, save, update check, hot keys and
 * closing; all logic stays with their receivers. Signals are blocked while showValues fills the
 * controls, so filling never looks like a user choice. The window deletes itself once closed, and
 * Escape closes it the same way as the title bar button.
 */
#include "settings/SettingsWindow.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <initializer_list>

#include "shell/ColourStyle.h"
#include "shell/PictureButton.h"
#include "shell/StylePictures.h"

namespace lz {
namespace {

// Names and positions a widget and returns it with its own type, so callers keep typed pointers.
template <typename T>
T* place(T* widget, const char* id, int x, int y, int width, int height) {
  widget->setObjectName(QString::fromLatin1(id));
  widget->setGeometry(x, y, width, height);
  return widget;
}

QCheckBox* checkBox(QWidget* parent, const char* id, const char* text, int x, int y, int width, int height) {
  return place(new QCheckBox(QString::fromUtf8(text), parent), id, x, y, width, height);
}

QComboBox* comboBox(QWidget* parent, const char* id, std::initializer_list<const char*> items, int x, int y, int width,
                    int height) {
  auto* combo = place(new QComboBox(parent), id, x, y, width, height);
  for (const char* item : items) combo->addItem(QString::fromUtf8(item));
  // Six visible rows fit either list, since each box holds six items.
  combo->setMaxVisibleItems(6);
  return combo;
}

// The list of a box opens at least as wide as its longest item, whatever the box's width.
void fitListToItems(QComboBox& box) {
  QAbstractItemView* list = box.view();
  // Without eliding, long items show whole in the widened list.
  list->setTextElideMode(Qt::ElideNone);
  // The box's own delegate draws its rows as menu items in the box's white; this one follows
  // the list's selection colours below.
  if (!qobject_cast<QStyledItemDelegate*>(box.itemDelegate())) box.setItemDelegate(new QStyledItemDelegate(&box));
  const QFontMetrics metrics(list->font());
  int widest = 0;
  for (int i = 0; i < box.count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(box.itemText(i)));
  // For example, a widest item of 60 pixels gives a list at least 84 pixels wide.
  list->setMinimumWidth(widest + 24);  // the item's margins and room for a scroll bar
}

void setChecked(QCheckBox* box, bool on) {
  // Blocked so that filling the box fires neither toggled nor any slot connected to it.
  const QSignalBlocker block(box);
  box->setChecked(on);
}

}  // namespace

SettingsWindow::SettingsWindow(QWidget* owner) : QWidget(owner, Qt::Dialog) {
  setObjectName("SettingsWindow");
  setWindowTitle(QStringLiteral("系统设置"));
  // setWindowFlags replaces the flags given to QWidget; CustomizeWindowHint with only the title
  // and close hints leaves out the minimise and maximise buttons.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  // Closing deletes the window; the controller holds it through a QPointer that turns null then.
  setAttribute(Qt::WA_DeleteOnClose);
  // The controller also uses the fixed size to place the window beside the panel.
  setFixedSize(kWidth, kHeight);
  QFont small = font();
  // A pixel size keeps the text at 12 pixels whatever the screen's DPI, to match the fixed layout.
  small.setPixelSize(12);
  setFont(small);
  buildControls();
}

void SettingsWindow::buildControls() {
  m_browserGroup = place(new QGroupBox(QStringLiteral("选择浏览器："), this), "BrowserGroup", 4, 8, 197, 64);
  // A child's coordinates are relative to its group box, not to the window.
  m_browserPath = place(new QLineEdit(m_browserGroup), "BrowserPathEdit", 4, 15, 136, 20);
  m_browseBrowser =
      place(new QPushButton(QStringLiteral("浏览"), m_browserGroup), "BrowseBrowserButton", 140, 11, 54, 24);
  m_autorun = checkBox(m_browserGroup, "AutorunCheck", "随系统自启动", 8, 41, 93, 16);
  m_defaultBrowser = checkBox(m_browserGroup, "DefaultBrowserCheck", "默认浏览器", 113, 41, 80, 16);

  m_otherGroup = place(new QGroupBox(QStringLiteral("其它设置："), this), "OtherSettingsGroup", 3, 76, 198, 120);
  auto* ringLabel = place(new QLabel(QStringLiteral("铃声："), m_otherGroup), "RingLabel", 8, 42, 32, 16);
  ringLabel->setAttribute(Qt::WA_TranslucentBackground);
  m_ringFile = place(new QLineEdit(m_otherGroup), "RingFileEdit", 41, 40, 98, 20);
  // This must stay a PictureButton: applyColours casts it, m_save and m_updateCheck to
  // PictureButton.
  m_browseRing = place(new PictureButton(QStringLiteral("浏览"), m_otherGroup), "BrowseRingButton", 140, 37, 54, 24);
  auto* transparencyLabel =
      place(new QLabel(QStringLiteral("透明度："), m_otherGroup), "TransparencyLabel", 96, 69, 43, 12);
  transparencyLabel->setAttribute(Qt::WA_TranslucentBackground);
  m_transparency =
      comboBox(m_otherGroup, "TransparencyCombo", {"0%", "15%", "25%", "35%", "45%", "55%"}, 142, 64, 45, 20);
  m_memoTab = checkBox(m_otherGroup, "MemoTabCheck", "启用备忘录夹", 9, 96, 92, 16);
  m_searchTab = checkBox(m_otherGroup, "SearchTabCheck", "启用搜索夹", 109, 96, 80, 16);

  // These three lie over the second group box but belong to the window itself.
  m_defaultRing = checkBox(this, "DefaultRingCheck", "默认铃声", 11, 97, 86, 16);
  m_playMusic = checkBox(this, "PlayMusicCheck", "播放音乐", 118, 96, 69, 16);
  m_style = comboBox(this, "StyleCombo", {"红色风格", "黄色风格", "蓝色风格", "绿色风格", "天蓝风格", "紫色风格"}, 9,
                     144, 85, 20);

  m_updateCheck = place(new PictureButton(QStringLiteral("检测更新"), this), "UpdateCheckButton", 16, 198, 55, 20);
  // Between the two buttons, so the other controls keep their places.
  m_hotkeys = place(new QPushButton(QStringLiteral("快捷键…"), this), "HotkeysButton", 75, 198, 55, 20);
  m_hotkeys->setToolTip(QStringLiteral("更改全局快捷键"));
  m_save = place(new PictureButton(QStringLiteral("保存设置"), this), "SaveSettingsButton", 134, 198, 55, 20);
  m_save->setDefault(false);

  // The index signals carry combo item numbers; the controller and the form turn them into style
  // and transparency values.
  connect(m_style, &QComboBox::currentIndexChanged, this, &SettingsWindow::styleSelected);
  connect(m_transparency, &QComboBox::currentIndexChanged, this, &SettingsWindow::transparencySelected);
  // Ticking the default browser disables the path box and its browse button.
  connect(m_defaultBrowser, &QCheckBox::toggled, this, &SettingsWindow::followDefaultBrowserCheck);
  connect(m_browseBrowser, &QPushButton::clicked, this, &SettingsWindow::browseBrowserClicked);
  connect(m_browseRing, &QPushButton::clicked, this, &SettingsWindow::browseRingClicked);
  connect(m_save, &QPushButton::clicked, this, &SettingsWindow::saveClicked);
  connect(m_updateCheck, &QPushButton::clicked, this, &SettingsWindow::updateCheckClicked);
  connect(m_hotkeys, &QPushButton::clicked, this, &SettingsWindow::hotkeysClicked);
}

void SettingsWindow::followDefaultBrowserCheck() {
  const bool own = !m_defaultBrowser->isChecked();
  m_browserPath->setEnabled(own);
  m_browseBrowser->setEnabled(own);
}

void SettingsWindow::showValues(const SettingsFormValues& v) {
  setChecked(m_defaultRing, v.defaultRing);
  setChecked(m_defaultBrowser, v.defaultBrowser);
  // Called by hand because the blocked toggled signal did not run it.
  followDefaultBrowserCheck();
  m_browserPath->setText(QString::fromStdString(v.browserPath));
  setChecked(m_memoTab, v.memoTab);
  setChecked(m_searchTab, v.searchTab);
  setChecked(m_playMusic, v.playMusic);
  setChecked(m_autorun, v.autorun);
  {
    // Blocked so that setting the opening item does not count as a preview choice and change the
    // live style.
    const QSignalBlocker block(m_style);
    m_style->setCurrentIndex(v.styleItem);
  }
  {
    const QSignalBlocker block(m_transparency);
    m_transparency->setCurrentIndex(v.transparencyItem);
  }
  m_ringFile->setText(QString::fromStdString(v.ringFile));
}

SettingsFormValues SettingsWindow::values() const {
  SettingsFormValues v;
  v.defaultRing = m_defaultRing->isChecked();
  v.defaultBrowser = m_defaultBrowser->isChecked();
  v.browserPath = m_browserPath->text().toStdString();
  v.memoTab = m_memoTab->isChecked();
  v.searchTab = m_searchTab->isChecked();
  v.playMusic = m_playMusic->isChecked();
  v.autorun = m_autorun->isChecked();
  // Item numbers are returned as shown. SettingsForm::save takes style and transparency from the
  // live settings instead.
  v.styleItem = m_style->currentIndex();
  v.transparencyItem = m_transparency->currentIndex();
  v.ringFile = m_ringFile->text().toStdString();
  return v;
}

void SettingsWindow::applyColours(int styleIndex) {
  const ColourStyle style = colourStyle(styleIndex);
  const QColor background = pictures::toQColor(style.background);
  for (QWidget* widget :
       std::initializer_list<QWidget*>{this, m_browserGroup, m_otherGroup, m_memoTab, m_searchTab, m_defaultRing,
                                       m_playMusic, m_autorun, m_defaultBrowser, m_save, m_updateCheck, m_browseRing}) {
    // The Window and Button roles both take the background, and autoFill makes each widget paint
    // it.
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::Button, background);
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
  }
  for (QPushButton* button : {m_save, m_updateCheck, m_browseRing}) {
    // The static_cast relies on these three being built as PictureButton in buildControls.
    static_cast<PictureButton*>(button)->setPictures(pictures::tabPicture(style.tabPicture),
                                                     pictures::tabPicture(style.tabPictureHot));
    button->setProperty("stylePicture", style.tabPicture);
  }
  // The control skin: frames of the boxes in the theme's colour. A sheet on a box reaches its
  // list too, so the list gets its colours and its highlight here as well, and the closed box
  // a narrow arrow, or "55%" would not fit beside it.
  const QString skin = QStringLiteral(
                           "QLineEdit, QComboBox { border: 1px solid %1; background: white; color: black; }"
                           "QComboBox { padding: 0px 1px 0px 3px; }"
                           "QComboBox::drop-down { width: 12px; border: none; }"
                           "QComboBox QAbstractItemView { background: white; color: black; border: 1px solid %1;"
                           " selection-background-color: %2; selection-color: %3; outline: none; }"
                           "QComboBox QAbstractItemView::item { min-height: 16px; padding: 0px 4px; }"
                           "QComboBox QAbstractItemView::item:selected { background: %2; color: %3; }")
                           .arg(pictures::toQColor(style.skinFrame).name(),
                                palette().color(QPalette::Active, QPalette::Highlight).name(),
                                palette().color(QPalette::Active, QPalette::HighlightedText).name());
  // The sheet goes on the boxes one by one, not on the window, so group boxes and check boxes keep
  // their palette colours.
  for (QWidget* box : std::initializer_list<QWidget*>{m_browserPath, m_ringFile, m_transparency, m_style})
    box->setStyleSheet(skin);
  // The lists are measured after the sheet is set, with each list's own font.
  for (QComboBox* box : {m_transparency, m_style}) fitListToItems(*box);
}

void SettingsWindow::setTransparencyStep(int step) {
  // The window follows the same transparency step as the main window, turned into an opacity by
  // windowOpacityForStep.
  setWindowOpacity(windowOpacityForStep(step));
}

void SettingsWindow::setBrowserPath(const QString& path) {
  m_browserPath->setText(path);
}

void SettingsWindow::setRingFile(const QString& path) {
  m_ringFile->setText(path);
}

void SettingsWindow::closeEvent(QCloseEvent* event) {
  // Emitted before the close goes on, so receivers still find the window alive; the controller
  // reverts the preview and drops its hold here.
  emit closing();
  QWidget::closeEvent(event);
}

void SettingsWindow::keyPressEvent(QKeyEvent* event) {
  // Escape goes through close(), so it emits closing just like the title bar button.
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace lz
