// The settings window on the real main window (offscreen), opened by a click on 设置.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "TestFiles.h"
#include "memo/MemoController.h"
#include "net/VersionCheck.h"
#include "platform/Platform.h"
#include "platform/RecordTable.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeMemoryRecordTable.h"
#include "platform/fake/FakeProcesses.h"
#include "platform/fake/FakeSoundPlayer.h"
#include "platform/fake/FakeUi.h"
#include "settings/GlobalKeysDialog.h"
#include "settings/IniFile.h"
#include "settings/SettingsController.h"
#include "settings/SettingsWindow.h"
#include "settings/StartupSettings.h"
#include "shell/AutoHide.h"
#include "shell/ColourStyle.h"
#include "shell/ItemListView.h"
#include "shell/MainWindow.h"
#include "shell/StylePictures.h"
#include "version.h"

namespace lz {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The colour that colourStyle gives a style index as its background, converted to a QColor, so
// palettes can be compared with what a style should paint.
QColor backgroundOf(int styleIndex) {
  return pictures::toQColor(colourStyle(styleIndex).background);
}

// The fixture shows a real MainWindow in style 4 and points a Platform at fakes for dialogs,
// processes, the clock and sound. The controller is built on first use, so a test can install
// hooks on it before the first click.
class SettingsWindowTest : public ::testing::Test {
 protected:
  // The ring is the built-in clock.wav path, so the default ring box opens ticked. Autorun starts
  // enabled, so unticking it is a change.
  SettingsWindowTest() {
    platform.ui = &ui;
    platform.processes = &processes;
    platform.clock = &clock;
    platform.soundPlayer = &sound;
    current.styleIndex = 4;
    current.transparencyLevel = 0;
    current.ringFile = (dir / "file" / "clock.wav").string();
    current.browserPath = "/usr/bin/firefox";
    current.useDefaultBrowser = "false";
    current.autorunEnabled = true;
    mainWindow = std::make_unique<MainWindow>();
    mainWindow->applyColourStyle(4);
    mainWindow->show();
  }
  // The main window goes first, and with it the controller that is its child, while the fakes,
  // settings and hold counter it refers to still exist.
  ~SettingsWindowTest() override { mainWindow.reset(); }

  SettingsController& controller() {
    // Built once. The setup holds the run folder, the program path that the autostart entry points
    // at, and the config home, under whose autostart folder the entry is written. The last
    // callback counts requests to end the program.
    if (!m_controller) {
      SettingsSetup setup{dir.path(), dir / "lanzhou-toolbox", dir / "config-home"};
      m_controller = new SettingsController(*mainWindow, platform, current, ini, setup, holdPanel, [this] { ++ended; });
    }
    return *m_controller;
  }
  // A click on 设置, as the user does it.
  SettingsWindow* clickSettings() {
    // The controller is made before the click so that something answers the 设置 button. Without
    // this the click would open nothing.
    controller();
    QTest::mouseClick(mainWindow->control<QPushButton>("SettingsButton"), Qt::LeftButton);
    return controller().settingsWindow();
  }
  template <typename T>
  T* control(const char* id) {
    // Looks a control up by object name among the open settings window's descendants. This is
    // valid only while the window is open, since settingsWindow() is dereferenced.
    return controller().settingsWindow()->findChild<T*>(QString::fromLatin1(id));
  }
  void click(const char* id) { QTest::mouseClick(control<QAbstractButton>(id), Qt::LeftButton); }
  void untick(const char* id) {
    // tick and untick click only when the box differs from the wanted state, so calling them twice
    // changes nothing.
    if (control<QCheckBox>(id)->isChecked()) click(id);
  }
  void tick(const char* id) {
    if (!control<QCheckBox>(id)->isChecked()) click(id);
  }
  bool windowClosed() { return controller().settingsWindow() == nullptr; }

  TempDir dir;
  IniFile ini{dir / "config.ini"};
  FakeUi ui;
  FakeProcesses processes;
  FakeClock clock;
  FakeSoundPlayer sound;
  Platform platform;
  LoadedSettings current;
  AutoHide autoHide;
  // holds counts the panel holds still alive, and 0 means the panel is released.
  int holds = 0;
  int ended = 0;
  // Each hold raises the count, and the returned token's deleter lowers it again when the last
  // copy is dropped.
  DialogScopeFactory holdPanel = [this] {
    ++holds;
    return std::shared_ptr<void>(new int(0), [this](void* p) {
      delete static_cast<int*>(p);
      --holds;
    });
  };
  std::unique_ptr<MainWindow> mainWindow;

 private:
  SettingsController* m_controller = nullptr;  // a child of the main window
};

TEST_F(SettingsWindowTest, OneWindowBesideThePanelWithEveryControl) {
  SettingsWindow* window = clickSettings();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("系统设置"));
  // The window is beside the panel: its left edge is at or past the main window's frame right
  // edge. It holds the panel once while open.
  EXPECT_EQ(window->size(), QSize(209, 249));
  EXPECT_EQ(window->parentWidget(), mainWindow.get());
  EXPECT_FALSE(window->isModal());
  EXPECT_GE(window->x(), mainWindow->frameGeometry().right());
  EXPECT_EQ(holds, 1);

  // Each geometry is relative to the parent named beside it. DefaultRingCheck and PlayMusicCheck
  // sit on the window itself, over the group's area, and not inside the group.
  const struct {
    const char* id;
    const char* parent;
    QRect geometry;
    const char* text;
  } controls[] = {
      {"BrowserGroup", "SettingsWindow", {4, 8, 197, 64}, "选择浏览器："},
      {"BrowserPathEdit", "BrowserGroup", {4, 15, 136, 20}, nullptr},
      {"BrowseBrowserButton", "BrowserGroup", {140, 11, 54, 24}, "浏览"},
      {"AutorunCheck", "BrowserGroup", {8, 41, 93, 16}, "随系统自启动"},
      {"DefaultBrowserCheck", "BrowserGroup", {113, 41, 80, 16}, "默认浏览器"},
      {"OtherSettingsGroup", "SettingsWindow", {3, 76, 198, 120}, "其它设置："},
      {"RingLabel", "OtherSettingsGroup", {8, 42, 32, 16}, "铃声："},
      {"RingFileEdit", "OtherSettingsGroup", {41, 40, 98, 20}, nullptr},
      {"BrowseRingButton", "OtherSettingsGroup", {140, 37, 54, 24}, "浏览"},
      {"TransparencyLabel", "OtherSettingsGroup", {96, 69, 43, 12}, "透明度："},
      {"TransparencyCombo", "OtherSettingsGroup", {142, 64, 45, 20}, nullptr},
      {"MemoTabCheck", "OtherSettingsGroup", {9, 96, 92, 16}, "启用备忘录夹"},
      {"SearchTabCheck", "OtherSettingsGroup", {109, 96, 80, 16}, "启用搜索夹"},
      {"DefaultRingCheck", "SettingsWindow", {11, 97, 86, 16}, "默认铃声"},
      {"PlayMusicCheck", "SettingsWindow", {118, 96, 69, 16}, "播放音乐"},
      {"StyleCombo", "SettingsWindow", {9, 144, 85, 20}, nullptr},
      {"UpdateCheckButton", "SettingsWindow", {16, 198, 55, 20}, "检测更新"},
      {"SaveSettingsButton", "SettingsWindow", {134, 198, 55, 20}, "保存设置"},
  };
  // The expected text is read as a button's text, a group's title or a label's text, depending on
  // which kind the control is. A null text skips the check.
  for (const auto& c : controls) {
    QWidget* widget = control<QWidget>(c.id);
    ASSERT_NE(widget, nullptr) << c.id;
    EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromLatin1(c.parent)) << c.id;
    EXPECT_EQ(widget->geometry(), c.geometry) << c.id;
    if (!c.text) continue;
    QString text;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget)) text = group->title();
    if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
    EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.id;
  }
  auto items = [](QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    return texts;
  };
  EXPECT_EQ(items(control<QComboBox>("StyleCombo")),
            (QStringList{"红色风格", "黄色风格", "蓝色风格", "绿色风格", "天蓝风格", "紫色风格"}));
  // Six levels, so item 5 is "55%", the one the previews below choose.
  EXPECT_EQ(items(control<QComboBox>("TransparencyCombo")), (QStringList{"0%", "15%", "25%", "35%", "45%", "55%"}));
  // The added key button sits in the free space between the two bottom buttons.
  const QRect keys = control<QWidget>("HotkeysButton")->geometry();
  // The update button ends at 16+55=71 and the save button starts at 134. The key button has to
  // fit strictly between them.
  EXPECT_GT(keys.left(), 16 + 55);
  EXPECT_LT(keys.right(), 134);

  // The opening steps.
  EXPECT_TRUE(control<QCheckBox>("DefaultRingCheck")->isChecked());
  EXPECT_EQ(control<QLineEdit>("BrowserPathEdit")->text(), QStringLiteral("/usr/bin/firefox"));
  // Style 4 shows as item 2, because the list holds every second style index (item i is style 2i).
  EXPECT_EQ(control<QComboBox>("StyleCombo")->currentIndex(), 2);
  EXPECT_EQ(control<QLineEdit>("RingFileEdit")->text(), QString::fromStdString(current.ringFile));
  EXPECT_EQ(window->palette().color(QPalette::Window), backgroundOf(4));
  // Buttons carry the style index as a stylePicture property, which the preview test checks
  // changing too.
  EXPECT_EQ(control<QWidget>("SaveSettingsButton")->property("stylePicture").toInt(), 4);

  // A second click raises the same window.
  EXPECT_EQ(clickSettings(), window);
  // A second click returns the same window and takes no second hold.
  EXPECT_EQ(holds, 1);
  window->close();
  QTRY_VERIFY(windowClosed());
  // Opened again at once, the panel stays held without a gap.
  clickSettings();
  // Reopened right after the close, the new window's hold is taken before the old one's is
  // released, so the count never reaches 0 in between. It reaches 0 only after the last close,
  // asynchronously, which is why QTRY is used.
  EXPECT_EQ(holds, 1);
  controller().settingsWindow()->close();
  QTRY_VERIFY(windowClosed());
  QTRY_COMPARE(holds, 0);
}

TEST_F(SettingsWindowTest, PreviewedStyleAndTransparencyGoBackOnCloseBoxOrEsc) {
  ASSERT_TRUE(ini.writeSetting("style", "style", "4"));
  FakeMemoryRecordTable memos(memoTableLayout());
  // An open memo editor shows that a previewed style reaches windows other than the panel and the
  // settings window.
  auto* memoController = new MemoController(*mainWindow, platform, autoHide, current, &memos, dir / "memo-password");
  mainWindow->menuItem(MenuItemId::MemoAdd)->trigger();
  ASSERT_EQ(memoController->openEditors().size(), 1);
  QWidget* editor = memoController->openEditors().front();
  // Snapshot of the config.ini written above. Closing without saving must leave it byte for byte
  // the same.
  const std::string before = test::readFile(dir / "config.ini");

  // The same preview and take-back run twice: once through close() and once through the Esc key.
  for (bool byEsc : {false, true}) {
    SettingsWindow* window = clickSettings();
    control<QComboBox>("StyleCombo")->setCurrentIndex(5);  // 紫色风格
    control<QComboBox>("TransparencyCombo")->setCurrentIndex(5);
    EXPECT_EQ(mainWindow->styleIndex(), 10);
    EXPECT_EQ(current.styleIndex, 10);
    EXPECT_EQ(mainWindow->palette().color(QPalette::Window), backgroundOf(10));
    EXPECT_EQ(editor->palette().color(QPalette::Window), backgroundOf(10));
    EXPECT_EQ(window->palette().color(QPalette::Window), backgroundOf(10));
    EXPECT_EQ(control<QGroupBox>("OtherSettingsGroup")->palette().color(QPalette::Window), backgroundOf(10));
    EXPECT_EQ(control<QWidget>("UpdateCheckButton")->property("stylePicture").toInt(), 10);
    // Transparency item 5 gives an opacity of 105/255 on both the panel and the settings window.
    // The tolerance allows for Qt storing opacity inexactly.
    EXPECT_NEAR(mainWindow->windowOpacity(), 105 / 255.0, 0.01);
    EXPECT_NEAR(window->windowOpacity(), 105 / 255.0, 0.01);

    if (byEsc)
      QTest::keyClick(window, Qt::Key_Escape);
    else
      window->close();
    QTRY_VERIFY(windowClosed());
    EXPECT_EQ(mainWindow->styleIndex(), 4);
    EXPECT_EQ(current.styleIndex, 4);
    EXPECT_EQ(current.transparencyLevel, 0);
    EXPECT_EQ(editor->palette().color(QPalette::Window), backgroundOf(4));
    EXPECT_NEAR(mainWindow->windowOpacity(), 1.0, 0.01);
    // Neither the close box nor Esc writes anything.
    EXPECT_EQ(test::readFile(dir / "config.ini"), before);
    QTRY_COMPARE(holds, 0);
  }
}

TEST_F(SettingsWindowTest, SaveKeepsTheUntouchedBrowserAndStoresTheTransparency) {
  clickSettings();
  control<QComboBox>("TransparencyCombo")->setCurrentIndex(5);  // 55%
  click("SaveSettingsButton");
  QTRY_VERIFY(windowClosed());
  // An untouched browser field still writes the stored path and ine "false". The saved
  // transparency stays applied instead of being taken back.
  EXPECT_EQ(ini.readSetting("toum", "toum"), "5");
  EXPECT_EQ(ini.readSetting("inte", "inein"), "/usr/bin/firefox");
  EXPECT_EQ(ini.readSetting("inte", "ine"), "false");
  EXPECT_NEAR(mainWindow->windowOpacity(), 105 / 255.0, 0.01);  // saved: not taken back
  EXPECT_EQ(current.transparencyLevel, 5);
  EXPECT_THAT(ui.messages(), IsEmpty());
}

TEST_F(SettingsWindowTest, BrowserBoxAndBrowseButtons) {
  const std::string bell = (dir / "bell.wav").string();
  test::writeFile(bell, test::raw("RIFF\x24\0\0\0WAVEfmt "));
  clickSettings();
  tick("DefaultBrowserCheck");
  EXPECT_FALSE(control<QWidget>("BrowserPathEdit")->isEnabled());
  EXPECT_FALSE(control<QWidget>("BrowseBrowserButton")->isEnabled());
  untick("DefaultBrowserCheck");
  EXPECT_TRUE(control<QWidget>("BrowserPathEdit")->isEnabled());

  // FakeUi answers the three file dialogs in order, and the empty answer stands for a cancelled
  // dialog. ui.shown records each dialog with its filter text.
  ui.fileAnswers = {"/opt/other/browser", "", bell};
  click("BrowseBrowserButton");
  EXPECT_EQ(control<QLineEdit>("BrowserPathEdit")->text(), QStringLiteral("/opt/other/browser"));
  click("BrowseRingButton");  // cancelled: the box keeps its text
  EXPECT_EQ(control<QLineEdit>("RingFileEdit")->text(), QString::fromStdString(current.ringFile));
  click("BrowseRingButton");
  EXPECT_EQ(control<QLineEdit>("RingFileEdit")->text(), QString::fromStdString(bell));
  ASSERT_EQ(ui.shown.size(), 3u);
  EXPECT_EQ(ui.shown[0].text, "");  // the browser dialog has no filter
  EXPECT_THAT(ui.shown[1].text, ::testing::StartsWith("声音文件("));

  // Unticking the default ring box makes save take the chosen bell. While it is ticked, the
  // built-in clock.wav wins.
  untick("DefaultRingCheck");
  click("SaveSettingsButton");
  QTRY_VERIFY(windowClosed());
  EXPECT_EQ(current.ringFile, bell);
  EXPECT_EQ(ini.readSetting("clock", "clock"), bell);
  EXPECT_EQ(ini.readSetting("inte", "inein"), "/opt/other/browser");
}

TEST_F(SettingsWindowTest, HiddenTabsKeepEveryIndexAndStayHiddenAfterARestart) {
  // A folder tab inserted at kFirstFolderTab lands at index 3. Hiding the memo and search tabs
  // must not shift it, because hidden tabs keep their places.
  const int folderTab = mainWindow->insertFolderTab(kFirstFolderTab, "A", "/tmp/a");
  clickSettings();
  untick("MemoTabCheck");
  untick("SearchTabCheck");
  click("SaveSettingsButton");
  QTRY_VERIFY(windowClosed());
  QTabWidget* tabs = mainWindow->workspaceTabs();
  EXPECT_TRUE(tabs->isTabVisible(kToolsTab));
  EXPECT_FALSE(tabs->isTabVisible(kMemoTab));
  EXPECT_FALSE(tabs->isTabVisible(kSearchTab));
  EXPECT_EQ(tabs->tabText(folderTab), QStringLiteral("A"));
  EXPECT_EQ(folderTab, 3);
  tabs->setCurrentIndex(folderTab);
  EXPECT_EQ(tabs->currentIndex(), 3);
  EXPECT_TRUE(mainWindow->itemList()->isVisible());
  EXPECT_EQ(ini.readSetting("beiwanglu", "beiwanglu"), "false");
  EXPECT_EQ(ini.readSetting("sousuo", "sousuo"), "false");

  // The last visible tab stays.
  tabs->setTabVisible(3, false);
  tabs->setTabVisible(4, false);
  controller().setTabVisible(kToolsTab, false);
  EXPECT_TRUE(tabs->isTabVisible(kToolsTab));
  tabs->setTabVisible(3, true);
  tabs->setTabVisible(4, true);

  // A restart reads the stored choice at once.
  MainWindow restarted;
  // A controller built on a second main window reads the stored tab choice during construction. It
  // needs neither a hold factory nor an end callback.
  new SettingsController(restarted, platform, current, ini, {dir.path(), dir / "x", dir / "c"}, {}, {});
  EXPECT_FALSE(restarted.workspaceTabs()->isTabVisible(kMemoTab));
  EXPECT_FALSE(restarted.workspaceTabs()->isTabVisible(kSearchTab));

  // Ticked again, they come back.
  clickSettings();
  // The reopened window reads the stored "false" back into its box.
  EXPECT_FALSE(control<QCheckBox>("MemoTabCheck")->isChecked());
  tick("MemoTabCheck");
  tick("SearchTabCheck");
  click("SaveSettingsButton");
  QTRY_VERIFY(windowClosed());
  EXPECT_TRUE(tabs->isTabVisible(kMemoTab));
  EXPECT_TRUE(tabs->isTabVisible(kSearchTab));
}

TEST_F(SettingsWindowTest, AutostartEntryFollowsTheBox) {
  // The entry path comes from the config home given in the fixture's SettingsSetup.
  const fs::path entry = dir / "config-home" / "autostart" / "lanzhou-toolbox.desktop";
  clickSettings();
  untick("AutorunCheck");
  click("SaveSettingsButton");
  QTRY_VERIFY(windowClosed());
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_EQ(ini.readSetting("autorun", "autorun"), "false");

  clickSettings();
  tick("AutorunCheck");
  click("SaveSettingsButton");
  QTRY_VERIFY(windowClosed());
  ASSERT_TRUE(fs::exists(entry));
  struct stat st {};
  ASSERT_EQ(stat(entry.c_str(), &st), 0);
  // The entry must be executable by its owner and must name the program path from the setup.
  EXPECT_TRUE(st.st_mode & S_IXUSR);
  EXPECT_NE(test::readFile(entry).find((dir / "lanzhou-toolbox").string()), std::string::npos);
  EXPECT_EQ(ini.readSetting("autorun", "autorun"), "ture");
}

TEST_F(SettingsWindowTest, FailedSaveOrRefusedRingKeepsTheWindowOpenWithTheChoices) {
  clickSettings();
  untick("DefaultRingCheck");
  // The named file does not exist, so the missing-file message comes before any check of its kind.
  // Nothing is written and the window stays open.
  control<QLineEdit>("RingFileEdit")->setText(QString::fromStdString((dir / "nothing.mid").string()));
  click("SaveSettingsButton");
  EXPECT_THAT(ui.messages(), ElementsAre("铃声文件不存在：" + (dir / "nothing.mid").string()));
  EXPECT_FALSE(windowClosed());
  EXPECT_FALSE(fs::exists(dir / "config.ini"));
  controller().settingsWindow()->close();
  QTRY_VERIFY(windowClosed());
  QTRY_COMPARE(holds, 0);

  // config.ini can not be replaced: its folder is gone.
  IniFile unwritable(dir / "gone" / "config.ini");
  // A separate controller whose IniFile's folder does not exist, so every write fails. It shares
  // holdPanel, so the hold count covers it too.
  SettingsController failing(*mainWindow, platform, current, unwritable, {dir.path(), dir / "x", dir / "c"}, holdPanel,
                             {});
  failing.openSettingsWindow();
  SettingsWindow* window = failing.settingsWindow();
  auto* music = window->findChild<QCheckBox*>("PlayMusicCheck");
  QTest::mouseClick(music, Qt::LeftButton);
  QTest::mouseClick(window->findChild<QPushButton*>("SaveSettingsButton"), Qt::LeftButton);
  EXPECT_EQ(ui.messages().back(), "保存设置失败！");
  EXPECT_EQ(failing.settingsWindow(), window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(music->isChecked());
  // The box keeps the user's choice while the live value stays unchanged, and the window still
  // holds the panel.
  EXPECT_TRUE(current.playMusic);
  EXPECT_EQ(holds, 1);
  window->close();
  QTRY_VERIFY(failing.settingsWindow() == nullptr);
  QTRY_COMPARE(holds, 0);
}

// Every item of the open lists reads in full: the list is as wide as its longest item, the
// highlighted row has the highlight behind a text of another colour, and the closed box has room
// for "55%" beside its arrow.
TEST_F(SettingsWindowTest, DropDownListsAreReadableAndTheirHighlightShows) {
  SettingsWindow* window = clickSettings();
  ASSERT_NE(window, nullptr);
  for (const char* id : {"TransparencyCombo", "StyleCombo"}) {
    SCOPED_TRACE(id);
    auto* combo = control<QComboBox>(id);
    QStyleOptionComboBox option;
    option.initFrom(combo);
    // The field rectangle is measured as for a non-editable combo box, the area left beside the
    // arrow for the current text.
    option.editable = false;
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
      widest = std::max(widest, combo->fontMetrics().horizontalAdvance(combo->itemText(i)));
    // Only the transparency box must show its widest item, "55%", uncut when closed. For the style
    // box, only its open list is checked.
    if (std::string(id) == "TransparencyCombo") {
      EXPECT_GE(field.width(), widest) << "the closed box cuts its text";
    }

    // Starting at item 1, one Down key press must move the current row to 2.
    combo->setCurrentIndex(1);
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    QTRY_VERIFY(list->isVisible());
    for (int i = 0; i < combo->count(); ++i)
      EXPECT_GE(list->visualRect(list->model()->index(i, 0)).width(),
                list->fontMetrics().horizontalAdvance(combo->itemText(i)))
          << combo->itemText(i).toStdString();
    // Pointing at an item or moving with the arrow keys highlights it.
    QTest::keyClick(list, Qt::Key_Down);
    QTRY_COMPARE(list->currentIndex().row(), 2);
    QTRY_VERIFY(list->selectionModel()->isSelected(list->currentIndex()));
    // A picture of the open list, used to check pixels: a highlighted ground that is not white,
    // and text visible on it.
    const QImage shot = list->viewport()->grab().toImage();
    // Counts the distinct RGB colours in a row, with alpha dropped. More than two is taken as text
    // drawn over the row's ground.
    const auto coloursIn = [&](int row) {
      const QRect r = list->visualRect(list->model()->index(row, 0)).intersected(shot.rect());
      QSet<QRgb> colours;
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) colours.insert(shot.pixel(x, y) & 0xFFFFFF);
      return colours;
    };
    const QRect highlighted = list->visualRect(list->currentIndex()).intersected(shot.rect());
    ASSERT_FALSE(highlighted.isEmpty());
    // The ground is sampled one pixel in from the row's left edge at its vertical middle, where no
    // text is expected.
    const QRgb ground = shot.pixel(highlighted.left() + 1, highlighted.center().y()) & 0xFFFFFF;
    EXPECT_NE(ground, 0xFFFFFFu) << "the highlighted row is white";
    EXPECT_GT(coloursIn(list->currentIndex().row()).size(), 2) << "no text on the highlighted row";
    EXPECT_GT(coloursIn(0).size(), 2) << "no text on an ordinary row";
    combo->hidePopup();
  }
  window->close();
  QTRY_VERIFY(windowClosed());
}

TEST_F(SettingsWindowTest, UpdateCheckComparesTheStoredVersion) {
  // The stored version equals the program's own, so a reachable feed must report no newer version.
  ASSERT_TRUE(ini.writeSetting("banbenxinxi", "num", kProgramVersion));
  clickSettings();
  click("UpdateCheckButton");
  // Without a feed address nothing was fetched, so nothing can be said about versions.
  if (builtInFeedUrl().empty()) {
    EXPECT_THAT(ui.messages(), ElementsAre(kNoFeedMessage));
  }

  ASSERT_TRUE(ini.writeSetting("gengxin", "feed", "https://updates.example.org/lanzhou.html"));
  click("UpdateCheckButton");
  EXPECT_EQ(ui.messages().back(), "已经是最新版本！");

  // A higher stored version plus a checksum entry lets the check offer an update. The queued OK
  // answer accepts it, so the updater under the run folder's file directory is started and the end
  // callback runs once.
  ASSERT_TRUE(ini.writeSetting("banbenxinxi", "num", "9.0.0.0"));
  ASSERT_TRUE(ini.writeSetting("jiaoyan", "program", std::string(64, 'a')));  // the feed vouches for it
  ui.messageAnswers = {kAnswerOk};
  click("UpdateCheckButton");
  EXPECT_EQ(ui.messages().back(), "发现【lanzhou-toolbox】有新版本9.0.0.0,是否更新？");
  ASSERT_EQ(processes.started.size(), 1u);
  EXPECT_EQ(processes.started[0], std::vector<std::string>{(dir / "file" / "更新.exe").string()});
  EXPECT_EQ(ended, 1);
}

TEST_F(SettingsWindowTest, GlobalKeysAreRecordedSwitchedOffStoredAndHandedOver) {
  std::vector<GlobalKeyTable> applied;
  // The first choice meets a key another program holds, the second one is taken.
  controller().setGlobalKeysApplier([&](const GlobalKeyTable& keys) {
    applied.push_back(keys);
    return applied.size() == 1 ? std::vector<std::string>{"Ctrl+Alt+J"} : std::vector<std::string>{};
  });
  std::vector<bool> recordingTold;
  controller().setKeyRecordingHook([&](bool on) { recordingTold.push_back(on); });
  clickSettings();
  QStringList shownBefore;
  // The key button opens a modal dialog whose event loop blocks the click, so this queued call
  // drives the dialog from inside that loop. The click returns only after the dialog closes.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<GlobalKeysDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* table = dialog->findChild<QTableWidget*>("GlobalKeyTable");
    for (int row = 0; row < table->rowCount(); ++row)
      shownBefore << table->item(row, 0)->text() + "=" + table->item(row, 1)->text();
    auto press = [&](const char* id) { QTest::mouseClick(dialog->findChild<QPushButton*>(id), Qt::LeftButton); };
    auto record = [&](int row, Qt::Key key, Qt::KeyboardModifiers mods) {
      table->selectRow(row);
      press("RecordKeyButton");
      EXPECT_TRUE(dialog->recording());
      QTest::keyClick(dialog, key, mods);
    };
    // Row 0 switched off is stored as "none".
    table->selectRow(0);
    press("KeyOffButton");
    record(1, Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    record(2, Qt::Key_A, Qt::NoModifier);  // refused: it would swallow the letter everywhere
    // After the refused plain letter, the row keeps its earlier F2.
    EXPECT_EQ(table->item(2, 1)->text(), QStringLiteral("F2"));
    record(2, Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    // Rows 1 and 2 now both hold Ctrl+Alt+J, so OK is refused before anything is applied.
    press("KeyOkButton");  // refused: two actions on one key
    EXPECT_TRUE(dialog->isVisible());
    table->selectRow(2);
    press("KeyOffButton");
    // This OK reaches the applier, which reports Ctrl+Alt+J as held, so nothing is stored and the
    // dialog stays open.
    press("KeyOkButton");  // refused: another program holds Ctrl+Alt+J; nothing is stored yet
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(ini.readSetting("rejian", "kuaisu"), "");
    // Recording ends however it ends: a press of 录制 and then 确定 gives the keys back too.
    table->selectRow(3);
    press("RecordKeyButton");
    // OK during a recording ends it. Row 3 keeps F3, and this second apply succeeds and closes the
    // dialog.
    press("KeyOkButton");
  });
  click("HotkeysButton");

  EXPECT_EQ(shownBefore.front(), QStringLiteral("显示主界面=Ctrl+Alt+K"));
  EXPECT_EQ(shownBefore.back(), QStringLiteral("静音=Ctrl+Alt+End"));
  const auto messages = ui.messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_THAT(messages[0], ::testing::StartsWith("A 会在其它程序里输入或编辑文字"));
  EXPECT_EQ(messages[1], "Ctrl+Alt+J 同时用于“快速显示/隐藏主界面”和“打开截图”。");
  EXPECT_EQ(messages[2], "以下快捷键已被其它程序占用：Ctrl+Alt+J。\n原来的快捷键仍然有效，请换一个组合键。");
  ASSERT_EQ(applied.size(), 2u);
  EXPECT_EQ(applied[1], readGlobalKeys(ini));
  // Four recordings, each told as on then off: row 1, the refused A, row 2's Ctrl+Alt+J, and row 3
  // ended by OK.
  EXPECT_EQ(recordingTold, (std::vector<bool>{true, false, true, false, true, false, true, false}));
  EXPECT_EQ(ini.readSetting("rejian", "xianshi"), "none");
  // Row 1 was recorded, rows 0 and 2 were switched off, and row 3 keeps its key.
  EXPECT_EQ(ini.readSetting("rejian", "kuaisu"), "Ctrl+Alt+J");
  EXPECT_EQ(ini.readSetting("rejian", "jietu"), "none");
  EXPECT_EQ(ini.readSetting("rejian", "shizi"), "F3");
  EXPECT_FALSE(windowClosed());  // the settings window stays open
}

}  // namespace
}  // namespace lz
