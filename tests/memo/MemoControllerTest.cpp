/*
 * Tests drive MemoController against a MainWindowFixture whose list, menu and labels carry the
 * object names the controller finds them by, with fake ui, clock, sound and system-info objects
 * plugged into a Platform. The fixture builds the controller on the first controller() call and
 * calls start() there, so a test can change the table, settings or ui port before that call. Tests
 * then act through menu actions found by their text, mouse events on the list viewport and direct
 * tick() calls. They read the results back from widget text, icons, the fake ui's message log and
 * the table, and they queue message box answers on the fake ui before the action that asks.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "MemoTestTable.h"
#include "TempDir.h"
#include "memo/MemoController.h"
#include "platform/Platform.h"
#include "platform/TextCodec.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSoundPlayer.h"
#include "platform/fake/FakeSystemInfo.h"
#include "platform/fake/FakeUi.h"
#include "platform/linux/LinuxSoundPlayer.h"
#include "platform/linux/QtUi.h"
#include "settings/StartupSettings.h"
#include "shell/MenuBuilder.h"

// Lets gtest print a QString as quoted UTF-8 text when an EXPECT_EQ on two QStrings fails.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace lz {
namespace {

// The memo controls of the main window, with the names and types the main window gives them.
class MainWindowFixture : public QWidget {
 public:
  // The controller finds these widgets by object name, so the names must match. The column widths,
  // list size and window size fix the layout that the click and tooltip tests rely on, and show()
  // lets the list lay out its rows so visualItemRect gives real positions.
  MainWindowFixture() {
    setObjectName("MainWindow");
    list = new QTreeWidget(this);
    list->setObjectName("MemoList");
    list->setHeaderLabels({QStringLiteral("发表日期"), QStringLiteral("标题")});
    list->setColumnWidth(0, 120);
    list->setColumnWidth(1, 60);
    list->resize(300, 300);
    menu = new QMenu(this);
    menu->setObjectName("MemoMenu");
    // fillMenu builds the items of MemoMenu, and action() later finds them by their exact texts,
    // mnemonics included.
    fillMenu(*menu, MenuId::MemoMenu);
    for (const char* name : {"HeaderLabel", "HeaderLabel1", "HeaderLabel2"}) {
      auto* label = new QLabel(this);
      label->setObjectName(name);
    }
    resize(441, 454);
    show();
  }
  // Returns the first menu action whose text equals the given UTF-8 text, ampersand mnemonic
  // included, or nullptr when none matches.
  QAction* action(const char* text) const {
    for (QAction* a : menu->actions())
      if (a->text() == QString::fromUtf8(text)) return a;
    return nullptr;
  }
  // Assumes the label exists, and each of the three names is created in the constructor.
  QString label(const char* name) const { return findChild<QLabel*>(name)->text(); }

  QTreeWidget* list;
  QMenu* menu;
};

class MemoControllerTest : public ::testing::Test {
 protected:
  // Record A is the only memo with an alarm, set for 9:06 on 5 March, and the clock starts one
  // minute earlier at 9:05:00 that day. Uptime is 1 h 47 min 57 s in milliseconds: (3600 + 2820 +
  // 57) × 1000 = 6,477,000.
  MemoControllerTest() {
    platform.ui = &ui;
    platform.clock = &clock;
    platform.soundPlayer = &sound;
    platform.systemInfo = &systemInfo;
    systemInfo.addresses = {"10.0.0.5", "192.168.1.20"};
    clock.now = {2024, 3, 5, 9, 5, 0};
    clock.uptime = (1 * 3600 + 47 * 60 + 57) * 1000LL;
    test::addMemo(table, "A", MemoAlarm{3, 5, 9, 6});
    test::addMemo(table, "B");
    test::addMemo(table, "C");
    test::addMemo(table, "D");
    // The topmost switch records into onTop, which the menu test samples while the menu is open.
    autoHide.setTopmostSwitch([this](bool on) { onTop = on; });
  }

  // Created once, on first use. The hooks count the main window show requests in shows.
  MemoController& controller() {
    if (!m_controller) {
      MemoControllerHooks hooks;
      hooks.mainWindow = {[this] { ++shows; }};
      m_controller =
          new MemoController(window, platform, autoHide, settings, &table, dir.path() / "memo-password", hooks);
      m_controller->start();
    }
    return *m_controller;
  }
  // Reads column 1, the title column, of each top-level row in list order.
  QStringList rowTitles() const {
    QStringList titles;
    for (int i = 0; i < window.list->topLevelItemCount(); ++i) titles << window.list->topLevelItem(i)->text(1);
    return titles;
  }
  void selectRow(int row) { window.list->setCurrentItem(window.list->topLevelItem(row)); }
  // Clicks and then double-clicks the centre of the row's rectangle on the viewport, which is
  // where the list receives mouse input.
  void doubleClickRow(int row) {
    QRect rect = window.list->visualItemRect(window.list->topLevelItem(row));
    // A widget double click arrives after the press of the first click.
    QTest::mouseClick(window.list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(window.list->viewport(), Qt::LeftButton, {}, rect.center());
  }
  // Treats the last of the controller's open editors as the one just opened, and gives nullptr
  // when none is open.
  MemoWindow* newestEditor() {
    auto editors = controller().openEditors();
    return editors.isEmpty() ? nullptr : editors.back();
  }
  // The enabled states of MemoMenu's five items while it is popped up.
  std::vector<bool> menuStatesWhenShown() {
    std::vector<bool> states;
    // The test relies on showContextMenu running the menu's event loop until the menu closes. The
    // zero-delay timer then fires inside that loop while the menu is up, samples the action states
    // and the auto-hide and topmost flags, and closes the menu so the call returns.
    QTimer::singleShot(0, window.menu, [&] {
      for (QAction* a : window.menu->actions())
        if (!a->isSeparator()) states.push_back(a->isEnabled());
      autoHideUnderMenu = autoHide.enabled();
      onTopUnderMenu = onTop;
      window.menu->close();
    });
    controller().showContextMenu(QPoint(10, 10));
    return states;
  }

  FakeMemoryRecordTable table{memoTableLayout()};
  FakeUi ui;
  FakeClock clock;
  FakeSoundPlayer sound;
  FakeSystemInfo systemInfo;
  Platform platform;
  AutoHide autoHide;
  LoadedSettings settings;
  test::TempDir dir;
  // Members are destroyed in reverse order, so window, which owns the controller, goes before the
  // table, fakes, settings and directory the controller was given.
  MainWindowFixture window;
  // onTop and autoHideUnderMenu start true and onTopUnderMenu starts false, so the menu test
  // passes only if the sampling lambda really overwrote them.
  bool onTop = true;
  bool autoHideUnderMenu = true;
  bool onTopUnderMenu = false;
  int shows = 0;

 private:
  MemoController* m_controller = nullptr;  // owned by the window
};

TEST_F(MemoControllerTest, StartFillsHeaderAndListAndRunsTheAlarmTimer) {
  controller();
  // At 9:05:00 the header shows the date and weekday with the literal 时分 and no digits yet. The
  // second label starts with the uptime prefix and ends with the second of the two fake addresses.
  EXPECT_EQ(window.label("HeaderLabel"), QStringLiteral("2024年3月5日 星期二 时分"));
  EXPECT_EQ(window.label("HeaderLabel1").left(3), QStringLiteral("开机："));
  EXPECT_TRUE(window.label("HeaderLabel1").endsWith(QStringLiteral("  本机IP：192.168.1.20")));
  EXPECT_EQ(window.label("HeaderLabel2"),
            QStringLiteral("鼠标中键或F1～快速显示  F2～打开截图  F3～打开识字  F4～打开搜索"));
  EXPECT_EQ(rowTitles(), (QStringList{"A", "B", "C", "D"}));
  // Row A shows its stored save time and the alarm marker icon, and B has no marker because it has
  // no alarm.
  EXPECT_EQ(window.list->topLevelItem(0)->text(0), QStringLiteral("2026年1月2日3时4分5秒"));
  EXPECT_EQ(window.list->topLevelItem(0)->icon(0).cacheKey(), MemoController::alarmMarker().cacheKey());
  EXPECT_NE(window.list->topLevelItem(1)->icon(0).cacheKey(), MemoController::alarmMarker().cacheKey());

  auto* timer = window.findChild<QTimer*>("AlarmTimer");
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 1000);

  // Then one tick at each new minute, and one at once when the wall clock jumps.
  clock.now = {2024, 3, 5, 9, 6, 45};
  controller().tick();
  EXPECT_TRUE(timer->isSingleShot());
  // At 9:06:45 the next minute is 15 s away, so the expected single-shot interval is 15,000 ms
  // plus 20. After the jump to 21:40:59 it is 1,000 + 20.
  EXPECT_EQ(timer->interval(), 15'020);
  clock.now = {2024, 3, 5, 21, 40, 59};
  // onJump re-arms the timer at once and refreshes the header without waiting for the 15 s shot.
  clock.onJump();
  EXPECT_EQ(timer->interval(), 1'020);
  EXPECT_EQ(window.label("HeaderLabel"), QStringLiteral("2024年3月5日 星期二 21时40分"));
}

TEST_F(MemoControllerTest, MenuStatesFollowTheSelection) {
  controller();
  EXPECT_EQ(menuStatesWhenShown(), (std::vector<bool>{true, false, true, false, false}));
  EXPECT_FALSE(autoHideUnderMenu) << "the panel must not hide under its menu";
  EXPECT_TRUE(onTopUnderMenu);
  EXPECT_TRUE(autoHide.enabled()) << "auto-hide comes back when the menu closes";
  // With nothing selected only the first and third items are enabled, and with row 2 selected all
  // five are.
  selectRow(2);
  EXPECT_EQ(menuStatesWhenShown(), (std::vector<bool>{true, true, true, true, true}));
}

TEST_F(MemoControllerTest, DoubleClickNeedsARow) {
  controller();
  // The point is meant to lie below the four rows of the 300-pixel list, so no item is hit and no
  // editor opens.
  QTest::mouseClick(window.list->viewport(), Qt::LeftButton, {}, QPoint(150, 280));
  QTest::mouseDClick(window.list->viewport(), Qt::LeftButton, {}, QPoint(150, 280));
  EXPECT_TRUE(controller().openEditors().isEmpty());
}

TEST_F(MemoControllerTest, DeletingRowTwoOfFourKeepsEveryRowOnItsMemo) {
  controller();
  selectRow(1);
  // kAnswerOk answers the delete confirmation box.
  ui.messageAnswers = {kAnswerOk};
  window.action("删除该备忘录(&D)")->trigger();
  EXPECT_EQ(rowTitles(), (QStringList{"A", "C", "D"}));
  EXPECT_EQ(test::titlesOf(table), (std::vector<std::string>{"A", "C", "D"}));

  // Double-clicking each remaining row must open that row's own memo, which would fail if a row
  // still pointed at the record number it had before B was removed.
  for (int row = 0; row < 3; ++row) {
    doubleClickRow(row);
    MemoWindow* editor = newestEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->findChild<QLineEdit*>("MemoTitleEdit")->text(), rowTitles()[row]);
    EXPECT_EQ(editor->parentWidget(), &window) << "an opened memo's editor belongs to the main window";
    editor->close();
  }
}

TEST_F(MemoControllerTest, DeleteAllEmptiesListAndTable) {
  controller();
  selectRow(0);
  // The confirmation is answered OK, and both the list and the table must end up empty.
  ui.messageAnswers = {kAnswerOk};
  window.action("删除全部记录")->trigger();
  EXPECT_EQ(window.list->topLevelItemCount(), 0);
  EXPECT_EQ(table.recordCount(), 0);
}

TEST_F(MemoControllerTest, NewMemoEditorSavesAndRefillsTheList) {
  controller();
  // On 10 February at 00:07 the new editor opens armed at the present minute, and February lists
  // 29 days.
  clock.now = {2024, 2, 10, 0, 7, 0};
  window.action("添加备忘录(&N)")->trigger();
  MemoWindow* editor = newestEditor();
  ASSERT_NE(editor, nullptr);
  // A new memo's editor is a top-level window with no parent, unlike the editor of an opened memo.
  EXPECT_EQ(editor->parentWidget(), nullptr);
  EXPECT_EQ(editor->windowTitle(), QStringLiteral("备忘录："));
  EXPECT_EQ(editor->size(), QSize(358, 252));
  auto* month = editor->findChild<QComboBox*>("AlarmMonthCombo");
  auto* day = editor->findChild<QComboBox*>("AlarmDayCombo");
  auto* hour = editor->findChild<QComboBox*>("AlarmHourCombo");
  auto* minute = editor->findChild<QComboBox*>("AlarmMinuteCombo");
  EXPECT_EQ(month->count(), 12);
  EXPECT_EQ(hour->count(), 24);
  EXPECT_EQ(minute->count(), 60);
  EXPECT_EQ(day->count(), 29);
  EXPECT_EQ((QStringList{month->currentText(), day->currentText(), hour->currentText(), minute->currentText()}),
            (QStringList{"2", "10", "0", "7"}));

  month->setCurrentIndex(3);  // April
  // April has 30 days, and day 10 is kept because April has it.
  EXPECT_EQ(day->count(), 30);
  EXPECT_EQ(day->currentText(), QStringLiteral("10"));

  auto* check = editor->findChild<QCheckBox*>("AlarmCheck");
  // Unticking disables the date boxes. Re-ticking fills them from the clock, so the month goes
  // back from April to February.
  QTest::mouseClick(check, Qt::LeftButton);
  EXPECT_FALSE(month->isEnabled());
  QTest::mouseClick(check, Qt::LeftButton);
  EXPECT_TRUE(month->isEnabled());
  EXPECT_EQ(month->currentText(), QStringLiteral("2")) << "re-ticking takes the present moment";

  editor->findChild<QLineEdit*>("MemoTitleEdit")->setText(QStringLiteral("新备忘录"));
  editor->findChild<QPlainTextEdit*>("MemoBodyEdit")->setPlainText(QStringLiteral("第一行\n第二行"));
  QTest::mouseClick(editor->findChild<QPushButton*>("MemoSaveButton"), Qt::LeftButton);
  // The fake ui logs the success box. The new armed memo becomes the fifth list row and record 5
  // of the table, after A to D.
  EXPECT_EQ(ui.messages().back(), "保存成功！");
  EXPECT_EQ(rowTitles(), (QStringList{"A", "B", "C", "D", QStringLiteral("新备忘录")}));
  EXPECT_EQ(window.list->topLevelItem(4)->icon(0).cacheKey(), MemoController::alarmMarker().cacheKey());
  EXPECT_TRUE(editor->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  table.goTo(5);
  EXPECT_EQ(readCurrentMemo(table).body, "第一行\n第二行");
}

TEST_F(MemoControllerTest, TitleIsLimitedToFiftyBytesWhileTyping) {
  controller();
  window.action("添加备忘录(&N)")->trigger();
  auto* title = newestEditor()->findChild<QLineEdit*>("MemoTitleEdit");
  // Each commit is one character that counts two bytes, so 25 of the 30 fill the 50-byte limit and
  // the last 5 are refused.
  for (int i = 0; i < 30; ++i) {
    // Chinese arrives from the input method, one committed character at a time.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("岚"));
    QApplication::sendEvent(title, &commit);
  }
  EXPECT_EQ(title->text(), QString(25, QChar(0x5C9A))) << "two bytes each";
  // Two single-byte letters are refused too, because the title is already at 50 bytes.
  QTest::keyClicks(title, QStringLiteral("ab"));
  EXPECT_EQ(title->text(), QString(25, QChar(0x5C9A)));

  // Pasting a long text in the middle keeps what was there before and after it.
  title->setText(QStringLiteral("开头结尾"));
  title->setCursorPosition(2);
  QGuiApplication::clipboard()->setText(QString(60, QLatin1Char('z')));
  title->paste();
  // 开头结尾 is 4 characters of 2 bytes each, 8 bytes in all, which leaves 42 bytes. So 42 of the 60
  // pasted letters go in at the cursor between 开头 and 结尾.
  QString expected = QStringLiteral("开头") + QString(42, QLatin1Char('z')) + QStringLiteral("结尾");
  EXPECT_EQ(title->text(), expected);
  EXPECT_EQ(gb18030Length(title->text().toStdString()), 50u);
}

TEST_F(MemoControllerTest, AlarmRingsWhileTheSelectionStays) {
  controller();
  selectRow(2);
  // 9:06:30 falls in record A's alarm minute, 9:06 on 5 March.
  clock.now = {2024, 3, 5, 9, 6, 30};
  controller().tick();
  // A single-digit hour is padded with a space and the minutes with a zero.
  EXPECT_EQ(window.label("HeaderLabel"), QStringLiteral("2024年3月5日 星期二  9时06分"));
  EXPECT_TRUE(ui.messages().empty()) << "the box opens after the tick has returned";
  // qWaitFor spins the event loop until the deferred box shows.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.messages().empty(); }));
  EXPECT_EQ(ui.messages(), std::vector<std::string>{"闹铃响了！点击确定关闭"});
  // The alarm asks once for the main window to be shown, through the hooks' mainWindow callback.
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(window.list->topLevelItem(0)->icon(0).cacheKey(), MemoController::alarmMarker().cacheKey())
      << "the marker stays until the list is rebuilt";

  // Row 2 is still selected after the box, so opening it opens C.
  window.action("打开该备忘录(&O)")->trigger();
  ASSERT_NE(newestEditor(), nullptr);
  EXPECT_EQ(newestEditor()->findChild<QLineEdit*>("MemoTitleEdit")->text(), QStringLiteral("C"));
}

// The alarm boxes visible now, the newest last.
QList<QMessageBox*> alarmBoxes() {
  // Collects the visible top-level message boxes and sorts the active modal one after the rest, so
  // back() is the box currently in front.
  QList<QMessageBox*> boxes;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) boxes.append(box);
  std::sort(boxes.begin(), boxes.end(), [](QMessageBox* a, QMessageBox* b) {
    return QApplication::activeModalWidget() != a && QApplication::activeModalWidget() == b;
  });
  return boxes;
}

TEST_F(MemoControllerTest, RealBoxesLeaveTheTimerRunningAndTheNextMinuteRingsInItsOwnBox) {
  // E rings at 9:07, the minute after A.
  test::addMemo(table, "E", MemoAlarm{3, 5, 9, 7});
  QtUi realUi;
  realUi.setFallbackOwner(&window);
  platform.ui = &realUi;
  controller();
  // Shortens the alarm timer so that ticks come quickly while the boxes' event loops run.
  window.findChild<QTimer*>("AlarmTimer")->setInterval(20);

  // A box runs its own event loop, so the steps run from a timer inside whichever loop is
  // current; each step waits for the state the one before it brought about.
  enum class Step { FirstBox, SecondBox, CloseNewest, CloseFirst, Done };
  Step step = Step::FirstBox;
  QString headerUnderBoxes;
  std::size_t playedUnderBoxes = 0;
  QTimer driver;
  QElapsedTimer elapsed;
  elapsed.start();
  QObject::connect(&driver, &QTimer::timeout, [&] {
    const QList<QMessageBox*> boxes = alarmBoxes();
    // Ten seconds in, every visible box is rejected and the driver stops. The qWaitFor below then
    // returns with step short of Done.
    if (elapsed.elapsed() > 10'000) {
      for (QMessageBox* box : boxes) box->reject();  // a failing test must not hang
      driver.stop();
      return;
    }
    switch (step) {
      case Step::FirstBox:
        // Waits for A's box, then jumps the clock to 9:07:00 so that E's minute arrives while that
        // box is still open.
        if (boxes.size() != 1) return;
        EXPECT_EQ(boxes.front()->text(), QStringLiteral("闹铃响了！点击确定关闭"));
        clock.now = {2024, 3, 5, 9, 7, 0};
        clock.onJump();  // as the wall clock's port reports a jump
        step = Step::SecondBox;
        return;
      case Step::SecondBox:
        if (boxes.size() != 2) return;
        // With both boxes up, the test captures the header and the play count to show that the
        // clock and the alarm kept running beneath the first box.
        headerUnderBoxes = window.label("HeaderLabel");
        playedUnderBoxes = sound.played.size();
        step = Step::CloseNewest;
        QTest::mouseClick(boxes.back()->button(QMessageBox::Ok), Qt::LeftButton);
        return;
      case Step::CloseNewest:
        if (boxes.size() != 1) return;
        step = Step::CloseFirst;
        QTest::mouseClick(boxes.back()->button(QMessageBox::Ok), Qt::LeftButton);
        return;
      case Step::CloseFirst:
        if (!boxes.isEmpty()) return;
        step = Step::Done;
        driver.stop();
        return;
      case Step::Done:
        return;
    }
  });
  // The driver starts before the clock moves into A's minute, so it is already polling when the
  // first box opens.
  driver.start(10);
  clock.now = {2024, 3, 5, 9, 6, 30};
  ASSERT_TRUE(QTest::qWaitFor([&] { return step == Step::Done || !driver.isActive(); }, 15'000));
  EXPECT_EQ(step, Step::Done);
  EXPECT_EQ(headerUnderBoxes, QStringLiteral("2024年3月5日 星期二  9时07分")) << "the header clock goes on under a box";
  EXPECT_EQ(playedUnderBoxes, 2u) << "the next minute rang in its own box";
  // No sound is still playing once both boxes are closed.
  EXPECT_FALSE(sound.playing);
  QTest::qWait(100);  // more ticks in the same minute
  EXPECT_TRUE(alarmBoxes().isEmpty()) << "nothing rings twice";
  EXPECT_EQ(sound.played.size(), 2u);
  delete &controller();  // it holds the box port, which ends here
}

TEST_F(MemoControllerTest, ADateCutShortByItsColumnShowsInFullAsATooltip) {
  // E's date text is cut short at 120 px but fits at 400 px, and its tooltip follows the column
  // width each time the width changes.
  test::addMemo(table, "E", std::nullopt, {2026, 12, 13, 14, 30, 59});
  controller();
  QTreeWidgetItem* row = window.list->topLevelItem(4);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->text(0), QStringLiteral("2026年12月13日14时30分59秒"));
  EXPECT_EQ(row->toolTip(0), QStringLiteral("2026年12月13日14时30分59秒"));
  EXPECT_EQ(row->toolTip(1), QString()) << "a title that fits needs no tooltip";
  window.list->setColumnWidth(0, 400);
  EXPECT_EQ(row->toolTip(0), QString()) << "a column wide enough shows it all";
  window.list->setColumnWidth(0, 120);
  EXPECT_EQ(row->toolTip(0), QStringLiteral("2026年12月13日14时30分59秒"));
}

TEST_F(MemoControllerTest, PasswordSettingsGuardTheCommands) {
  controller();
  // After pw is set, typing PW fails, so the comparison keeps case, and no editor opens.
  ui.inputAnswers = {std::string("pw")};
  window.action("备忘录密码设置(&S)")->trigger();
  EXPECT_EQ(ui.messages().back(), "设置密码成功！");
  ui.inputAnswers = {std::string("PW")};
  window.action("添加备忘录(&N)")->trigger();
  EXPECT_EQ(ui.messages().back(), "密码错误！");
  EXPECT_TRUE(controller().openEditors().isEmpty());
}

TEST_F(MemoControllerTest, EditorsCloseWithTheController) {
  controller();
  window.action("添加备忘录(&N)")->trigger();
  // A QPointer becomes null when its object is destroyed, so this shows that deleting the
  // controller destroys its editors.
  QPointer<MemoWindow> editor = newestEditor();
  ASSERT_FALSE(editor.isNull());
  delete &controller();
  EXPECT_TRUE(editor.isNull());
}

TEST_F(MemoControllerTest, EditorTakesTheColourStyleAndTransparency) {
  // The editor and its alarm checkbox must both carry the style's window colour, and the opacity
  // is compared within 0.01.
  settings.styleIndex = 0;
  settings.transparencyLevel = 2;
  controller();
  window.action("添加备忘录(&N)")->trigger();
  MemoWindow* editor = newestEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->palette().color(QPalette::Window), QColor(0xF9, 0x52, 0x52));
  EXPECT_EQ(editor->findChild<QCheckBox*>("AlarmCheck")->palette().color(QPalette::Window), QColor(0xF9, 0x52, 0x52));
  EXPECT_NEAR(editor->windowOpacity(), 195 / 255.0, 0.01);
}

TEST(MemoControllerWithoutTable, KeepsTheClockAndThePasswordGoing) {
  MainWindowFixture window;
  FakeUi ui;
  FakeClock clock;
  FakeSoundPlayer sound;
  Platform platform{&ui, &clock, nullptr, nullptr, &sound, nullptr};
  AutoHide autoHide;
  LoadedSettings settings;
  test::TempDir dir;
  // Built with a null table: the header clock still updates, the address part reads 无, adding a
  // memo opens no editor, and only the third menu item is enabled.
  auto* controller = new MemoController(window, platform, autoHide, settings, nullptr, dir.path() / "memo-password");
  controller->start();
  clock.now = {2024, 3, 5, 10, 0, 0};
  controller->tick();
  EXPECT_EQ(window.label("HeaderLabel"), QStringLiteral("2024年3月5日 星期二 10时00分"));
  EXPECT_TRUE(window.label("HeaderLabel1").endsWith(QStringLiteral("本机IP：无")));

  std::vector<bool> states;
  QTimer::singleShot(0, window.menu, [&] {
    for (QAction* a : window.menu->actions())
      if (!a->isSeparator()) states.push_back(a->isEnabled());
    window.menu->close();
  });
  controller->showContextMenu(QPoint(10, 10));
  EXPECT_EQ(states, (std::vector<bool>{false, false, true, false, false}));
  window.action("添加备忘录(&N)")->trigger();
  EXPECT_TRUE(controller->openEditors().isEmpty());
}

TEST(LinuxSoundPlayer, StaysQuietWithoutAFileOrADevice) {
  // Playing a missing file or an empty path, then stopping, must return without throwing or
  // crashing; SUCCEED records that the test got that far.
  LinuxSoundPlayer player;
  player.playOnce("/nonexistent/clock.wav");
  player.playOnce("");
  player.stop();
  SUCCEED();
}

}  // namespace
}  // namespace lz
