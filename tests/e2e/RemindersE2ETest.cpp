// Alarms, the web search box, the volume keys, the hints and the final shutdown countdown,
// used through the real program with real pointer and key events.
//
// The time of day the program sees comes from a clock file (LZ_TEST_CLOCK_FILE, read only by
// the program's clock): writing it sets the time, which then runs on by itself.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "e2e/DesktopSession.h"
#include "memo/MemoRecord.h"
#include "platform/RecordTable.h"
#include "platform/SqliteRecordTable.h"
#include "support/ProcessRunner.h"

namespace lz::e2e {
namespace {

constexpr const char* kAlarmMessage = "闹铃响了！点击确定关闭";

class RemindersE2E : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    clockFile = session.root() / "clock";
    session.setEnvironment("LZ_TEST_CLOCK_FILE", clockFile.string());
  }
  // Sets the program's time of day; it runs on from there.
  void setClock(const std::string& moment) {
    const fs::path next = clockFile.string() + ".new";
    std::ofstream(next) << moment << "\n";
    fs::rename(next, clockFile);
  }
  // Memos in the program's memo table before it starts.
  void seedMemos(const std::vector<std::pair<std::string, MemoAlarm>>& memos) {
    session.createFolder("run/file");
    auto table = SqliteRecordTable::open(session.runDir() / "file" / "db.edb", memoTableLayout());
    ASSERT_TRUE(table);
    for (const auto& [title, alarm] : memos) {
      MemoRecord memo;
      memo.title = title;
      memo.savedAt = {2026, 3, 1, 9, 0, 0};
      memo.alarmArmed = true;
      memo.alarm = alarm;
      ASSERT_TRUE(saveMemo(*table, 0, memo));
    }
  }
  std::vector<WindowInfo> alarmBoxes() {
    std::vector<WindowInfo> boxes;
    for (const WindowInfo& w : session.windows())
      if (w.text == kAlarmMessage) boxes.push_back(w);
    return boxes;
  }
  // Clicks 确定 in the alarm box that takes input: the newest, modal over the others and on
  // top of them (boxes of one program share their place, so a click on an older one would
  // land on a box that waits under the newest).
  ::testing::AssertionResult dismissNewestAlarm() {
    const auto boxes = alarmBoxes();
    if (boxes.empty()) return ::testing::AssertionFailure() << "no alarm box";
    const auto newest = std::max_element(boxes.begin(), boxes.end(),
                                         [](const WindowInfo& a, const WindowInfo& b) { return a.xid < b.xid; });
    auto clicked = session.clickButton("确定", newest->xid);
    if (!clicked) return clicked;
    return session.waitFor("one alarm box fewer", [&] { return alarmBoxes().size() == boxes.size() - 1; });
  }
  std::string header() { return session.text("HeaderLabel"); }

  fs::path clockFile;
};

// What a web server reads from a form-encoded query value.
std::string formDecoded(const std::string& value) {
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '+') {
      text += ' ';
    } else if (value[i] == '%' && i + 2 < value.size()) {
      text += static_cast<char>(std::stoi(value.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      text += value[i];
    }
  }
  return text;
}

struct Pixel {
  int r = 255, g = 255, b = 255;
};

// The darkest pixel inside `area` of a screenshot (ImageMagick's text dump).
Pixel darkestPixel(const std::string& picture, const Rect& area) {
  char crop[64];
  std::snprintf(crop, sizeof crop, "%dx%d+%d+%d", area.w, area.h, area.x, area.y);
  const std::string dump = lz::testing::runCapture({"convert", picture, "-crop", crop, "-depth", "8", "txt:-"});
  std::istringstream lines(dump);
  Pixel darkest;
  for (std::string line; std::getline(lines, line);) {
    Pixel p;
    if (std::sscanf(line.c_str(), "%*d,%*d: (%d,%d,%d", &p.r, &p.g, &p.b) != 3) continue;
    if (p.r + p.g + p.b < darkest.r + darkest.g + darkest.b) darkest = p;
  }
  return darkest;
}

TEST_F(RemindersE2E, AlarmsRingWhileABoxIsOpenAndAfterAMissedMinute) {
  seedMemos({{"half past", {3, 5, 14, 30}}, {"a minute later", {3, 5, 14, 31}}, {"while asleep", {3, 5, 14, 50}}});
  setClock("2026-03-05 14:29:57");
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(session.waitMessageBox(kAlarmMessage));

  // The first box stays open; the clock goes on and the next minute rings in a box of its own.
  setClock("2026-03-05 14:30:58");
  ASSERT_TRUE(session.waitFor("the header clock to show 14:31 under the box",
                              [&] { return header().find("14时31分") != std::string::npos; }));
  ASSERT_TRUE(session.waitFor("a second alarm box", [&] { return alarmBoxes().size() == 2; }));
  ASSERT_TRUE(dismissNewestAlarm());
  ASSERT_TRUE(dismissNewestAlarm());
  EXPECT_TRUE(session.staysFalse([&] { return !alarmBoxes().empty(); }, 2500)) << "a memo rang twice";

  // Twenty minutes pass without a check (as in a sleep): the 14:50 memo rings once on waking.
  setClock("2026-03-05 15:10:00");
  ASSERT_TRUE(session.waitFor("the missed memo to ring", [&] { return alarmBoxes().size() == 1; }));
  ASSERT_TRUE(dismissNewestAlarm());
  EXPECT_TRUE(session.staysFalse([&] { return !alarmBoxes().empty(); }, 2500)) << "a memo rang twice";
  EXPECT_TRUE(session.running()) << session.endState();
}

TEST_F(RemindersE2E, EnterInTheWebSearchBoxSendsWhatWasTyped) {
  ASSERT_TRUE(session.start());
  const std::string typed = "C# a&b 1+1=2 50%";
  ASSERT_TRUE(session.typeInto("WebSearchEdit", typed));
  ASSERT_TRUE(session.waitFor("the typed text in the box", [&] { return session.text("WebSearchEdit") == typed; }));
  session.key("Return");
  std::string query;
  ASSERT_TRUE(session.waitFor("the browser to be asked for the search", [&] {
    for (const auto& launch : session.launches())
      for (const std::string& argument : launch)
        if (const auto at = argument.find("/s?wd="); at != std::string::npos) query = argument.substr(at + 6);
    return !query.empty();
  }));
  EXPECT_EQ(query.find_first_of("#& "), std::string::npos) << query;
  EXPECT_EQ(formDecoded(query), typed) << query;
}

TEST_F(RemindersE2E, ControlArrowsMoveByWordsInTheMemoTitleWithoutASoundDevice) {
  // These machines have no sound device, so the volume keys must not be taken.
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(session.clickTab("备忘录"));
  ASSERT_TRUE(session.clickViewportAt("MemoList", 0.5, 0.8, 3));
  ASSERT_TRUE(session.waitMenu("MemoMenu"));
  ASSERT_TRUE(session.chooseMenuItem("添加备忘录(&N)"));
  ASSERT_TRUE(session.waitWindow("MemoWindow"));
  ASSERT_TRUE(session.typeInto("MemoTitleEdit", "abc def"));
  session.key("ctrl+Left");
  session.typeAscii("X");
  EXPECT_TRUE(session.waitFor("Ctrl+Left to jump a word", [&] { return session.text("MemoTitleEdit") == "abc Xdef"; }))
      << session.text("MemoTitleEdit");
}

TEST_F(RemindersE2E, SearchHintIsGreyOnTheFirstScreenshot) {
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(session.clickTab("搜索"));
  ASSERT_TRUE(session.waitFor("the search box", [&] {
    const auto box = session.widget("SearchNameEdit");
    return box && box->visible;
  }));
  const auto box = session.widget("SearchNameEdit");
  ASSERT_TRUE(box);
  ASSERT_EQ(box->text, "请输入要搜索的部分文件名");
  const std::string picture = session.screenshot("search-hint");
  ASSERT_FALSE(picture.empty());
  // Inside the frame: the letters' cores are the hint colour, their edges blend into white.
  const Rect inside{box->rect.x + 3, box->rect.y + 3, box->rect.w - 6, box->rect.h - 6};
  const Pixel p = darkestPixel(picture, inside);
  EXPECT_NEAR(p.r, 192, 12) << "darkest " << p.r << "," << p.g << "," << p.b << " in " << inside;
  EXPECT_EQ(p.r, p.g);
  EXPECT_EQ(p.g, p.b);
}

bool operator==(const Pixel& a, const Pixel& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

std::ostream& operator<<(std::ostream& out, const Pixel& p) {
  return out << p.r << "," << p.g << "," << p.b;
}

// One pixel of a screenshot; no colour at all when there is no picture.
Pixel pixelAt(const std::string& picture, Point at) {
  if (picture.empty()) return {-1, -1, -1};
  return darkestPixel(picture, Rect{at.x, at.y, 1, 1});
}

// A point on a tab's face beside its caption.
Point besideCaption(const TabInfo& tab) {
  return {tab.rect.x + 2, tab.rect.centre().y};
}

// The default colour style: frame 7B9EBD, light tabs EEF4FA, the current or pointed-at tab
// white, and menus on F4F8FC once they open.
TEST_F(RemindersE2E, TabsBoxesAndMenusKeepTheirLookAfterSwitchingTabsAndPointing) {
  const Pixel frame{0x7B, 0x9E, 0xBD}, lightTab{0xEE, 0xF4, 0xFA}, white{255, 255, 255}, menu{0xF4, 0xF8, 0xFC};
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(session.clickTab("备忘录"));
  ASSERT_TRUE(session.waitFor("the memo tab to be current", [&] { return session.tab("备忘录")->current; }));
  ASSERT_TRUE(session.clickTab("工具栏"));
  ASSERT_TRUE(session.waitFor("the tools tab to be current", [&] { return session.tab("工具栏")->current; }));
  const auto tools = session.tab("工具栏"), memos = session.tab("备忘录"), search = session.tab("搜索");
  const auto box = session.widget("WebSearchEdit");
  ASSERT_TRUE(tools && memos && search && box);
  session.moveTo({box->rect.centre().x, box->rect.bottom() + 40});  // the pointer on no tab

  std::string picture;
  ASSERT_TRUE(session.waitFor("the tools tab painted as current", [&] {
    picture = session.screenshot("look-tabs");
    return !picture.empty() && pixelAt(picture, besideCaption(*tools)) == white;
  }));
  EXPECT_EQ(pixelAt(picture, besideCaption(*memos)), lightTab);
  EXPECT_EQ(pixelAt(picture, {tools->rect.centre().x, tools->rect.y}), frame);
  EXPECT_EQ(pixelAt(picture, {box->rect.centre().x, box->rect.y}), frame);
  EXPECT_EQ(pixelAt(picture, {box->rect.x + 2, box->rect.bottom() - 3}), white);

  // The tab under the pointer lights up and goes back when the pointer leaves.
  session.moveTo(besideCaption(*search));
  EXPECT_TRUE(session.waitFor("the pointed-at tab to light up", [&] {
    return pixelAt(session.screenshot("look-hover"), besideCaption(*search)) == white;
  }));
  session.moveTo({box->rect.centre().x, box->rect.bottom() + 40});
  EXPECT_TRUE(session.waitFor("the tab to go back", [&] {
    return pixelAt(session.screenshot("look-left"), besideCaption(*search)) == lightTab;
  }));

  // A menu takes its colours when it first opens.
  ASSERT_TRUE(session.clickViewportAt("ItemList", 0.5, 0.8, 3));
  ASSERT_TRUE(session.waitMenu("ItemMenu"));
  Rect shown;
  for (const MenuInfo& m : session.menus())
    if (m.name == "ItemMenu") shown = m.rect;
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(session.waitFor("the menu in its colours", [&] {
    return pixelAt(session.screenshot("look-menu"), {shown.x + 4, shown.y + 2}) == menu;
  }));
  session.key("Escape");
}

TEST_F(RemindersE2E, FinalCountdownAppearsAndIsCancelledWithoutEndingTheProgram) {
  setClock("2026-03-05 14:20:00");
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(session.clickControl("ShutdownButton"));
  ASSERT_TRUE(session.waitWindow("ShutdownWindow"));
  ASSERT_TRUE(session.typeInto("ShutdownHourEdit", "14"));
  ASSERT_TRUE(session.typeInto("ShutdownMinuteEdit", "30"));
  ASSERT_TRUE(session.typeInto("ShutdownSecondEdit", "0"));
  setClock("2026-03-05 14:29:56");  // the target comes a few seconds after the click
  ASSERT_TRUE(session.clickControl("ShutdownSetButton"));
  ASSERT_TRUE(session.waitNoWindow("ShutdownWindow"));
  // The target, a five-second pause, then the last window counts down from ten.
  ASSERT_TRUE(session.waitWindow("CountdownWindow"));
  ASSERT_TRUE(session.waitFor("the countdown text",
                              [&] { return session.text("CountdownLabel").find("秒后关机") != std::string::npos; }));
  ASSERT_TRUE(session.clickControl("CountdownCancelButton"));
  ASSERT_TRUE(session.waitNoWindow("CountdownWindow"));
  ASSERT_TRUE(session.waitFor("the panel's countdown to go", [&] {
    const auto label = session.widget("ShutdownCountdownLabel");
    return label && !label->visible;
  }));
  EXPECT_EQ(session.text("ShutdownButton"), "关");
  EXPECT_TRUE(session.staysFalse([&] { return !session.running(); }, 12000))
      << "the program ended: " << session.endState();
  for (const auto& launch : session.launches())
    EXPECT_TRUE(launch[0] != "systemctl" && launch[0] != "shutdown") << "the machine was asked to power off";
}

}  // namespace
}  // namespace lz::e2e
