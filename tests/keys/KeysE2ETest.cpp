// The global keys of the panel and its tools beside another program, with real key events:
// what is typed reaches that program, F2 and F3 reach the tools however their old keys are
// held, the key dialog records the panel's own keys, and a key held elsewhere at start is said.
#include <signal.h>

#include <fstream>
#include <sstream>

#include "e2e/DesktopSession.h"
#include "shell/HotkeyDispatch.h"
#include "support/ProcessRunner.h"

namespace lz::e2e {
namespace {

using lz::testing::runCapture;

bool packed(const std::string& archive) {
  std::stringstream list(LZ_PACKED_ARCHIVES);
  for (std::string item; std::getline(list, item, ',');)
    if (item == archive) return true;
  return false;
}

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// The capture overlays of the two tools, by their window titles.
const std::string kScreenshotOverlay = "doziz 截图";
const std::string kOcrOverlay = "选择识别区域";

class KeysE2E : public SessionTest {
 protected:
  void TearDown() override {
    if (m_witness.pid > 0) lz::testing::killProgram(m_witness);
    SessionTest::TearDown();
  }

  // The other program: a text box with the keyboard, holding `grabs` (xdotool-like names).
  ::testing::AssertionResult startWitness(const std::vector<std::string>& grabs = {}) {
    m_witnessDir = session.root() / "witness";
    fs::create_directories(m_witnessDir);
    std::vector<std::string> argv = {LZ_KEY_WITNESS, m_witnessDir.string()};
    for (const std::string& grab : grabs) argv.insert(argv.end(), {"--grab", grab});
    m_witness = lz::testing::spawnProgram(argv, {});
    if (!session.waitFor(
            "the text box to have the keyboard", [&] { return fs::exists(m_witnessDir / "ready"); }, kWaitMs, false))
      return ::testing::AssertionFailure() << "the text box did not come up";
    if (const std::string taken = readAll(m_witnessDir / "ready"); !taken.empty())
      return ::testing::AssertionFailure() << "the text box could not hold its keys: " << taken;
    return ::testing::AssertionSuccess();
  }
  std::string typed() { return readAll(m_witnessDir / "typed.txt"); }
  std::string grabbed() { return readAll(m_witnessDir / "grabbed.log"); }

  std::vector<pid_t> toolPids(const std::string& exe) {
    std::vector<pid_t> pids;
    for (pid_t pid : session.toolProcesses()) {
      std::error_code error;
      if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).filename() == exe) pids.push_back(pid);
    }
    return pids;
  }
  ::testing::AssertionResult waitToolsRunning() {
    return session.waitFor("both resident tools to run",
                           [&] { return !toolPids("doziz.exe").empty() && !toolPids("dedud.exe").empty(); });
  }
  bool overlayShown(const std::string& title) {
    return !runCapture({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}).empty();
  }
  ::testing::AssertionResult captureStartsAndCloses(const std::string& title) {
    if (auto shown = session.waitFor("the capture overlay " + title, [&] { return overlayShown(title); }); !shown)
      return shown;
    session.key("Escape");
    return session.waitFor("the overlay to close on Esc", [&] { return !overlayShown(title); });
  }

  // The key dialog over the settings window.
  ::testing::AssertionResult openKeyDialog() {
    if (!session.panelShown()) session.key("F1");
    if (auto shown = session.waitPanelShown(true); !shown) return shown;
    if (auto clicked = session.clickControl("SettingsButton"); !clicked) return clicked;
    if (auto settings = session.waitWindow("SettingsWindow"); !settings) return settings;
    // A window manager still busy with the new window may drop the first click, as a person
    // who clicks again would find.
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (auto clicked = session.clickControl("HotkeysButton"); !clicked) return clicked;
      if (session.waitFor(
              "the key dialog", [&] { return session.window("GlobalKeysDialog").has_value(); }, 5000))
        return ::testing::AssertionSuccess();
    }
    return session.waitWindow("GlobalKeysDialog");
  }
  // Selects the row of `action`, presses 录制 and then `key`; waits until the dialog shows it.
  ::testing::AssertionResult record(const std::string& action, const std::string& key, const std::string& shown) {
    if (auto clicked = session.clickRow("GlobalKeyTable", action); !clicked) return clicked;
    if (auto clicked = session.clickControl("RecordKeyButton"); !clicked) return clicked;
    if (auto waiting = session.waitFor("the dialog to wait for a key",
                                       [&] { return session.text("GlobalKeyHint").starts_with("请按下新的组合键"); });
        !waiting)
      return waiting;
    session.key(key);
    const std::string hint = "“" + action + "”改为 " + shown + "，点“确定”生效。";
    return session.waitFor("the dialog to show " + shown, [&] { return session.text("GlobalKeyHint") == hint; });
  }
  ::testing::AssertionResult closeDialogs() {
    if (auto clicked = session.clickControl("KeyOkButton"); !clicked) return clicked;
    if (auto closed = session.waitNoWindow("GlobalKeysDialog"); !closed) return closed;
    session.activate(session.window("SettingsWindow")->xid);
    session.key("Escape");
    return session.waitNoWindow("SettingsWindow");
  }

 private:
  fs::path m_witnessDir;
  lz::testing::Spawned m_witness;
};

TEST_F(KeysE2E, TextTypedIntoAnotherProgramArrivesWholeWhileThePanelAndItsToolsRun) {
  ASSERT_TRUE(packed("doziz.zip") && packed("dedud.zip")) << "this build's panel carries no doziz.zip or dedud.zip";
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(waitToolsRunning());
  ASSERT_TRUE(startWitness());
  // Capitals and punctuation, the letters of every old default key among them.
  const std::string text = "Hello Kindle, Jack! a K J H k j h? (1+2=3) [X/P/C] ~@#$%^&*_-;:'\"<>";
  session.typeAscii(text);
  EXPECT_TRUE(session.waitFor("the whole text in the text box", [&] { return typed() == text; }))
      << "typed: [" << typed() << "]";
  EXPECT_FALSE(overlayShown(kScreenshotOverlay));
  EXPECT_FALSE(overlayShown(kOcrOverlay));
}

// The old chords Shift+J and Shift+H belong to another program now: F2 and F3 still reach the
// tools, and that program hears nothing of them.
TEST_F(KeysE2E, F2AndF3ReachTheToolsWhileAnotherProgramHoldsTheirOldKeys) {
  ASSERT_TRUE(packed("doziz.zip") && packed("dedud.zip")) << "this build's panel carries no doziz.zip or dedud.zip";
  ASSERT_TRUE(startWitness({"shift+j", "shift+h"}));
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(waitToolsRunning());
  session.key("F2");
  ASSERT_TRUE(captureStartsAndCloses(kScreenshotOverlay));
  session.key("F3");
  ASSERT_TRUE(captureStartsAndCloses(kOcrOverlay));
  EXPECT_EQ(grabbed(), "");
  EXPECT_EQ(typed(), "");
}

TEST_F(KeysE2E, F2StartsTheScreenshotToolThatIsNotRunningAndTypesNothing) {
  ASSERT_TRUE(packed("doziz.zip")) << "this build's panel carries no doziz.zip";
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(waitToolsRunning());
  for (pid_t pid : toolPids("doziz.exe")) kill(pid, SIGTERM);
  ASSERT_TRUE(session.waitFor("the screenshot tool to end", [&] { return toolPids("doziz.exe").empty(); }));
  ASSERT_TRUE(startWitness());
  session.key("F2");
  ASSERT_TRUE(session.waitFor("the capture overlay", [&] { return overlayShown(kScreenshotOverlay); }));
  EXPECT_EQ(typed(), "") << "a key was pressed into the focused program";
  EXPECT_EQ(toolPids("doziz.exe").size(), 1u);
  session.key("Escape");
  ASSERT_TRUE(session.waitFor("the overlay to close", [&] { return !overlayShown(kScreenshotOverlay); }));
}

// F2 is the panel's own key, held while the dialog opens: recording must still receive it.
TEST_F(KeysE2E, TheKeyDialogRecordsF2IntoTheShowKeysRow) {
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(openKeyDialog());
  ASSERT_TRUE(session.clickRow("GlobalKeyTable", "打开截图"));
  ASSERT_TRUE(session.clickControl("KeyOffButton"));
  ASSERT_TRUE(record("显示主界面", "F2", "F2"));
  EXPECT_FALSE(overlayShown(kScreenshotOverlay)) << "F2 ran the screenshot instead of being recorded";
  ASSERT_TRUE(closeDialogs());

  EXPECT_EQ(session.text("HeaderLabel2"), "鼠标中键或F1～快速显示  F3～打开识字  F4～打开搜索");
  EXPECT_EQ(session.widget("ScreenshotButton")->tooltip, "启动截图功能(离线版)");

  // Stored, and in force at the next start (in this run a panel put away after the settings
  // window was open does not come back at all, whatever asks for it).
  ASSERT_TRUE(session.start());
  session.key("F1");
  ASSERT_TRUE(session.waitPanelShown(false));
  session.key("ctrl+alt+k");  // given back to the desktop
  EXPECT_TRUE(session.staysFalse([&] { return session.panelShown(); }, 1000)) << "Ctrl+Alt+K still shows the panel";
  session.key("F2");
  EXPECT_TRUE(session.waitPanelShown(true)) << "the recorded F2 does not show the panel";
}

TEST_F(KeysE2E, F2AndF3CanBeSwapped) {
  ASSERT_TRUE(packed("doziz.zip") && packed("dedud.zip")) << "this build's panel carries no doziz.zip or dedud.zip";
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(waitToolsRunning());
  ASSERT_TRUE(openKeyDialog());
  ASSERT_TRUE(record("打开截图", "F3", "F3"));
  ASSERT_TRUE(record("打开识字", "F2", "F2"));
  ASSERT_TRUE(closeDialogs());
  EXPECT_EQ(session.widget("OcrButton")->tooltip, "启动截图识字功能(OCR)-快捷键F2");

  session.key("F3");
  ASSERT_TRUE(captureStartsAndCloses(kScreenshotOverlay));
  session.key("F2");
  ASSERT_TRUE(captureStartsAndCloses(kOcrOverlay));
}

// Another program holds the show key and F1 before the panel starts, and there is no
// notification area: a box names both keys and says how the panel is reached.
TEST_F(KeysE2E, ShowKeysHeldElsewhereAtStartAreNamedAndTheMiddleButtonStillShowsThePanel) {
  ASSERT_TRUE(startWitness({"ctrl+alt+k", "F1"}));
  ASSERT_TRUE(session.start());
  const std::string report = startKeysReport({}, {"Ctrl+Alt+K", "F1"}, false, false);
  ASSERT_TRUE(session.waitMessageBox(report));
  const auto box = session.messageBox(report);
  ASSERT_TRUE(session.clickButton(session.find("确定").empty() ? "OK" : "确定", box->xid));
  ASSERT_TRUE(session.waitNoMessageBox(report));

  session.click(session.freeSpot());
  ASSERT_TRUE(session.waitPanelShown(false)) << "a click elsewhere did not put the panel away";
  session.middleClick(session.freeSpot());
  EXPECT_TRUE(session.waitPanelShown(true)) << "the middle button did not bring the panel back";
  EXPECT_EQ(grabbed(), "");
}

}  // namespace
}  // namespace lz::e2e
