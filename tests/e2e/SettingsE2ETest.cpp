// The settings window as a person uses it: opened by 设置, a style and a transparency
// previewed and taken back, choices saved and still there after a restart.
#include <sstream>

#include "e2e/PanelSteps.h"
#include "support/ProcessRunner.h"

namespace lz::e2e {
namespace {

class SettingsE2E : public SessionTest {
 protected:
  ::testing::AssertionResult openSettings() {
    if (auto clicked = session.clickControl("SettingsButton"); !clicked) return clicked;
    return session.waitFor("系统设置 to open", [&] {
      const auto window = session.window("SettingsWindow");
      return window && window->title == "系统设置";
    });
  }
  // Opens a drop-down list by a click and takes its last item with the keyboard.
  ::testing::AssertionResult chooseLastItem(const std::string& combo, const std::string& expected) {
    if (auto clicked = session.clickControl(combo); !clicked) return clicked;
    session.key("End");
    session.key("Return");
    return session.waitFor(combo + " to show " + expected, [&] { return session.text(combo) == expected; });
  }
  // The window is gone and the panel, no longer held by it, is shown on top again. The panel's
  // X window is looked up by its title: its native window is re-created when its stacking
  // changes, and the probe's window id can lag behind that.
  std::vector<unsigned long> panelWindows() {
    std::vector<unsigned long> ids;
    std::istringstream in(
        lz::testing::runCapture({"xdotool", "search", "--all", "--onlyvisible", "--name", "^岚舟文件工具箱"}));
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) ids.push_back(std::stoul(line));
    return ids;
  }
  // Alpha of a window as the desktop sees it: 255 without the property.
  static int alphaOf(unsigned long xid) {
    const std::string out = lz::testing::runCapture({"xprop", "-id", std::to_string(xid), "_NET_WM_WINDOW_OPACITY"});
    const auto at = out.find("= ");
    return at == std::string::npos ? 255 : static_cast<int>(std::stoull(out.substr(at + 2)) * 255 / 0xFFFFFFFFull);
  }
  ::testing::AssertionResult waitPanelAlpha(int alpha) {
    return session.waitFor("the panel's alpha " + std::to_string(alpha), [&] {
      const auto ids = panelWindows();
      return ids.size() == 1 && alphaOf(ids.front()) == alpha;
    });
  }
  ::testing::AssertionResult waitClosed() {
    if (auto gone = session.waitNoWindow("SettingsWindow"); !gone) return gone;
    return session.waitFor("the panel shown and on top again", [&] {
      const auto panel = session.widget("MainWindow");
      if (!panel || !panel->visible) return false;
      for (unsigned long id : panelWindows())
        if (session.windowState(id).hasNetWmState("_NET_WM_STATE_ABOVE")) return true;
      return false;
    });
  }
  std::optional<bool> tabVisible(int index) {
    for (const TabInfo& tab : session.tabs())
      if (tab.index == index) return tab.visible;
    return std::nullopt;
  }
};

TEST_F(SettingsE2E, PreviewGoesBackOnEscAndSavedChoicesOutliveARestart) {
  const fs::path docs = session.createFolder("home/docs");
  session.createFile("home/docs/note.txt", "note\n");
  session.writeConfig(folderTabConfig("docs", docs));
  ASSERT_TRUE(session.start());

  // 紫色风格 previewed, then Esc: the next opening shows the style that was live before.
  ASSERT_TRUE(openSettings());
  EXPECT_EQ(session.text("StyleCombo"), "蓝色风格");
  const auto settings = session.window("SettingsWindow");
  ASSERT_TRUE(settings);
  EXPECT_GE(settings->rect.x, session.panelGeometry().right()) << "not beside the panel";
  ASSERT_TRUE(chooseLastItem("StyleCombo", "紫色风格"));
  ASSERT_TRUE(chooseLastItem("TransparencyCombo", "55%"));
  EXPECT_TRUE(waitPanelAlpha(105)) << "no live preview on the panel";
  EXPECT_EQ(alphaOf(settings->xid), 105);
  session.activate(settings->xid);
  session.key("Escape");
  ASSERT_TRUE(waitClosed());
  EXPECT_TRUE(waitPanelAlpha(255)) << "the previewed transparency stayed";
  ASSERT_TRUE(openSettings());
  EXPECT_EQ(session.text("StyleCombo"), "蓝色风格");
  EXPECT_EQ(session.text("TransparencyCombo"), "0%");

  // Saved: style, transparency, and both extra tabs switched off.
  ASSERT_TRUE(chooseLastItem("StyleCombo", "紫色风格"));
  ASSERT_TRUE(chooseLastItem("TransparencyCombo", "55%"));
  ASSERT_TRUE(session.clickControl("MemoTabCheck"));
  ASSERT_TRUE(session.clickControl("SearchTabCheck"));
  ASSERT_TRUE(session.clickControl("SaveSettingsButton"));
  ASSERT_TRUE(waitClosed()) << "the click on 保存设置 hid the panel or left it held";
  EXPECT_TRUE(waitPanelAlpha(105)) << "the saved transparency was taken back";
  ASSERT_TRUE(session.waitFor("the memo and search tabs to hide",
                              [&] { return tabVisible(1) == false && tabVisible(2) == false; }));
  // The folder tab behind them keeps its place and its folder.
  ASSERT_TRUE(tabShows(session, "docs", "ItemList"));
  ASSERT_TRUE(
      session.waitFor("the folder's document", [&] { return session.row("ItemList", "note.txt").has_value(); }));

  ASSERT_TRUE(session.start());
  EXPECT_TRUE(waitPanelAlpha(105));
  EXPECT_EQ(tabVisible(1), false);
  EXPECT_EQ(tabVisible(2), false);
  ASSERT_TRUE(openSettings());
  EXPECT_EQ(session.text("StyleCombo"), "紫色风格");
  EXPECT_EQ(session.text("TransparencyCombo"), "55%");
}

TEST_F(SettingsE2E, AChangedShowKeyReplacesCtrlAltK) {
  session.writeConfig("[rejian]\r\nxianshi=F8\r\n");
  ASSERT_TRUE(session.start());
  session.key("F1");
  ASSERT_TRUE(session.waitPanelShown(false));
  session.key("ctrl+alt+k");  // no longer the panel's: it stays where it is
  EXPECT_TRUE(session.staysFalse([&] { return session.panelShown(); }, 1500)) << "Ctrl+Alt+K still shows the panel";
  session.key("F8");
  EXPECT_TRUE(session.waitPanelShown(true)) << "the chosen key does not show the panel";
}

// Put away after the settings window was open, the panel still comes back on every way in.
TEST_F(SettingsE2E, ThePanelComesBackAfterTheSettingsWindowWasOpen) {
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(openSettings());
  session.key("Escape");
  ASSERT_TRUE(waitClosed());
  session.key("F1");
  ASSERT_TRUE(session.waitPanelShown(false));
  session.key("F1");
  ASSERT_TRUE(session.waitPanelShown(true)) << "F1 does not bring the panel back";
  session.key("F1");
  ASSERT_TRUE(session.waitPanelShown(false));
  session.key("ctrl+alt+k");
  EXPECT_TRUE(session.waitPanelShown(true)) << "the show key does not bring the panel back";
}

}  // namespace
}  // namespace lz::e2e
