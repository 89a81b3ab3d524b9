#pragma once
// End-to-end tests: the real program under a real X server, used as a person uses it.
//
// How to write one
//   #include "e2e/DesktopSession.h"
//   using namespace lz::e2e;
//   class MyE2E : public SessionTest {};          // one fresh DesktopSession per test
//   TEST_F(MyE2E, PinnedPanelStaysOnF1) {
//     session.writeConfig("[style]\r\nstyle=1\r\n");  // optional: seed before start
//     ASSERT_TRUE(session.start());                 // waits until the panel is shown
//     ASSERT_TRUE(session.clickControl("PinIcon"));  // objectName of the control
//     session.key("F1");
//     EXPECT_FALSE(session.waitPanelShown(false, 1500)) << "the pinned panel hid";
//   }
// Add the file to tests/e2e/tests.cmake (lz_add_e2e_test); every TEST becomes its own ctest
// test with the label e2e. scripts/test.sh runs them once on a bare Xvfb and once with openbox
// (windowManagerRuns() tells which).
//
// What a session gives
// - A temporary run folder with a copy of the executable, its own HOME, XDG_CONFIG_HOME and
//   XDG_RUNTIME_DIR; writeConfig/createFile/createFolder seed it before start().
// - Stand-ins, first in PATH, for every desktop command the program may start (xdg-open,
//   terminals, calculators, systemctl, shutdown, …): nothing real is opened or powered off;
//   launches() lists what the program asked for, each as its argument vector.
// - Clicks on controls wait until their window is settled (Qt's geometry equals the X server's),
//   so a window that a window manager is still placing is not clicked beside its buttons.
// - Real input through xdotool: click/doubleClick/rightClick/middleClick/drag at screen points,
//   key("shift+k"), typeAscii("abc"), pasteText("中文") through the clipboard (xclip).
// - Where controls are: the program answers a read-only probe (src/app/WidgetProbe.h) when
//   LZ_TEST_PROBE is set; widget(), tab(), rows(), menus(), windows(), focus(), text() ask it,
//   clickControl/clickTab/clickRow/chooseMenuItem/clickButton click what it reports.
// - Window state from the X server: windowState() (xwininfo, xprop), panelShown().
// - Waits for states, never for fixed times: waitFor(what, condition[, ms]) returns an
//   AssertionResult that names what was awaited and, on a timeout, the program's state. A wait
//   gives up at once when the program has ended (a crash is reported with its signal).
// - On a failed test SessionTest saves a screenshot and the program's output under
//   LZ_E2E_ARTIFACT_DIR and prints where they are.
// Only processes the session started are ever ended.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/ProbeClient.h"

namespace lz::e2e {

namespace fs = std::filesystem;

// Generous: under the sanitizers on a busy machine a start takes several seconds.
inline constexpr int kWaitMs = 20000;
inline constexpr int kStartMs = 60000;

using lz::testing::Point;
using lz::testing::ProbeReply;
using lz::testing::Rect;

struct WidgetInfo {
  std::string name, className, text, tooltip, window;
  bool visible = false, enabled = false, focus = false;
  Rect rect;
  unsigned long xid = 0;  // X window of its top-level window
};

struct TabInfo {
  int index = -1;
  std::string caption;
  bool current = false, visible = false;
  Rect rect;
  Rect clickable;  // the part not hidden by the end of the bar or its scroll buttons
};

struct RowInfo {
  int row = -1;
  std::string text;
  bool selected = false, visible = false;
  Rect rect;
};

struct MenuItemInfo {
  std::string menu, name, text, submenu;
  bool enabled = false, separator = false;
  Rect rect;
};

struct MenuInfo {
  std::string name;
  Rect rect;
  std::vector<MenuItemInfo> items;
};

struct WindowInfo {
  std::string name, className, title, text;
  bool modal = false, active = false, minimized = false;
  unsigned long xid = 0;
  Rect rect;
};

// What the X server says about a window.
struct XWindowState {
  bool exists = false;
  bool viewable = false;                // mapped, and every ancestor mapped
  Rect geometry;                        // absolute, without frame
  std::vector<std::string> netWmState;  // _NET_WM_STATE_ABOVE, _NET_WM_STATE_HIDDEN, …
  std::string name;                     // WM_NAME
  bool hasNetWmState(const std::string& atom) const;
};

// A run of the program, from an empty run folder to its end.
class DesktopSession {
 public:
  DesktopSession();
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  // ---- the run folder, before start() ----
  const fs::path& root() const { return m_root; }  // holds run/, home/, runtime/, bin/
  fs::path runDir() const { return m_root / "run"; }
  fs::path homeDir() const { return m_root / "home"; }
  // config.ini in the run folder, written as given (ASCII, or GB18030 bytes).
  void writeConfig(std::string_view text);
  fs::path createFolder(const fs::path& relativeToRoot);
  fs::path createFile(const fs::path& relativeToRoot, std::string_view content = {});
  // An extra variable for the program's environment (replacing the session's own value).
  void setEnvironment(const std::string& name, const std::string& value);
  // The program's whole environment, for starting a second copy by hand.
  std::vector<std::string> programEnvironment() const { return environment(); }

  // ---- the program ----
  // Starts the copy and waits until its main window is shown and the probe answers.
  ::testing::AssertionResult start(int timeoutMs = kStartMs);
  // Only starts it; windowMapped() then tells, with one quick query, when its window is up.
  bool launch();
  bool windowMapped();
  bool running();
  // "running", "exited with code N" or "ended by signal N (SIGSEGV)".
  std::string endState();
  // Waits for the program to end by itself; false on a timeout (it is left running).
  bool waitForExit(int timeoutMs = kWaitMs);
  int exitCode() const { return m_exitCode; }  // -1 unless it exited normally
  // Ends the program (SIGTERM, then SIGKILL) and then every program still running from the
  // session's own folder: the tools the panel unpacked into run/file and started.
  void stop();
  // Sends `signal` to the program alone (SIGKILL: a crash or a power cut in the middle of work).
  void sendSignal(int signal);
  // Processes whose executable lies in the session's folder, the panel aside.
  std::vector<pid_t> toolProcesses() const;
  // The panel's process (for signals a test sends as a service manager or `kill` would).
  pid_t pid() const { return m_pid; }
  std::string programOutput(std::size_t lastBytes = 6000) const;

  // ---- waiting ----
  // Polls `condition` until it holds; fails at once when the program has ended (unless
  // `whileRunning` is false).
  ::testing::AssertionResult waitFor(const std::string& what, const std::function<bool()>& condition,
                                     int timeoutMs = kWaitMs, bool whileRunning = true);
  // True when `condition` stays false for the whole time (for "nothing happens" checks).
  bool staysFalse(const std::function<bool()>& condition, int ms);

  // ---- the probe ----
  ProbeReply probe(const std::string& request);
  std::optional<WidgetInfo> widget(const std::string& objectName);
  std::string text(const std::string& objectName);
  std::vector<TabInfo> tabs();
  std::optional<TabInfo> tab(const std::string& caption);
  int currentTab();
  std::vector<RowInfo> rows(const std::string& view);
  std::optional<RowInfo> row(const std::string& view, const std::string& text);
  // The area of an item view where its rows are drawn (without header and scroll bars).
  Rect viewport(const std::string& view);
  std::vector<MenuInfo> menus();
  // A visible menu item by objectName, exact text, or text without "&" marks.
  std::optional<MenuItemInfo> menuItem(const std::string& nameOrText);
  std::vector<WindowInfo> windows();
  std::optional<WindowInfo> messageBox(const std::string& text);  // a shown box with that text
  // A shown top-level window by objectName or class name ("MemoWindow", "QFileDialog").
  std::optional<WindowInfo> window(const std::string& nameOrClass);
  ProbeReply focus();
  // Visible buttons and labels showing exactly this text.
  std::vector<WidgetInfo> find(const std::string& shownText);

  // ---- windows ----
  unsigned long mainWindowXid();
  XWindowState windowState(unsigned long xid);
  // Shown, and where Qt believes it is: a window manager may still be placing a new window,
  // and until Qt hears of the move its idea of where its controls are is out of date.
  bool windowSettled(unsigned long xid);
  // The panel is mapped on the X server and Qt shows it.
  bool panelShown();
  ::testing::AssertionResult waitPanelShown(bool shown, int timeoutMs = kWaitMs);
  Rect panelGeometry();  // X geometry of the main window
  Rect screen();
  // A point of the screen that none of the program's windows covers (the desktop).
  Point freeSpot();
  static bool windowManagerRuns();
  // Closes a window the way a window manager's close does: Alt+F4 on the active window when
  // one runs, else the WM_DELETE_WINDOW message a window manager would send.
  void closeFromWindowManager(unsigned long xid);
  // Iconifies from outside: the window manager's minimise when one runs; else the state a
  // window manager gives an iconified window (WM_STATE Iconic).
  void iconifyFromOutside(unsigned long xid);
  void activate(unsigned long xid);

  // ---- real input ----
  void moveTo(Point p);
  void click(Point p, int button = 1);       // pressed for about a tenth of a second
  void quickClick(Point p, int button = 1);  // press and release at once, as xdotool click does
  void doubleClick(Point p);
  void rightClick(Point p) { click(p, 3); }
  void middleClick(Point p) { click(p, 2); }
  void drag(Point from, Point to);
  void key(const std::string& keys);  // xdotool names: "F1", "shift+k", "Escape", "alt+F4"
  void typeAscii(const std::string& text);
  // Puts UTF-8 text on the clipboard and pastes it with Ctrl+V into the focused box.
  ::testing::AssertionResult pasteText(const std::string& utf8);

  // ---- controls, through the probe ----
  ::testing::AssertionResult clickControl(const std::string& objectName, int button = 1);
  // Clicks a spot inside a control given as fractions of its size (0.5, 0.5 = the centre).
  ::testing::AssertionResult clickControlAt(const std::string& objectName, double fx, double fy, int button = 1);
  // The same inside the viewport of an item view: a spot beside the rows, not on a scroll bar.
  ::testing::AssertionResult clickViewportAt(const std::string& view, double fx, double fy, int button = 1);
  // Clicks into a text box, waits for the focus, selects all and types ASCII over it.
  ::testing::AssertionResult typeInto(const std::string& objectName, const std::string& ascii);
  ::testing::AssertionResult waitFocus(const std::string& objectName);
  ::testing::AssertionResult clickTab(const std::string& caption, int button = 1);
  ::testing::AssertionResult clickRow(const std::string& view, const std::string& text, int button = 1);
  ::testing::AssertionResult doubleClickRow(const std::string& view, const std::string& text);
  ::testing::AssertionResult waitMenu(const std::string& menuName);
  ::testing::AssertionResult chooseMenuItem(const std::string& nameOrText);
  // Esc until no menu is shown.
  ::testing::AssertionResult closeMenusWithEscape();
  // A shown, enabled button with that caption; in the window `inWindow` when it is not 0.
  ::testing::AssertionResult clickButton(const std::string& shownText, unsigned long inWindow = 0);
  ::testing::AssertionResult waitWindow(const std::string& nameOrClass);
  ::testing::AssertionResult waitNoWindow(const std::string& nameOrClass);
  ::testing::AssertionResult waitMessageBox(const std::string& text);
  ::testing::AssertionResult waitNoMessageBox(const std::string& text);

  // ---- what the desktop was asked to start ----
  std::vector<std::vector<std::string>> launches() const;
  // A launch of `program` (basename) with `argument` among its arguments.
  ::testing::AssertionResult waitLaunch(const std::string& program, const std::string& argument);

  // ---- diagnostics ----
  std::string screenshot(const std::string& name);  // path of the picture, empty on failure
  std::string describe();                           // program, windows, menus, focus, launches

 private:
  void writeStandIns();
  std::vector<std::string> environment() const;
  void stopClipboardOwner();

  fs::path m_root;
  fs::path m_program;
  fs::path m_socket;
  fs::path m_launchLog;
  fs::path m_outputLog;
  std::vector<std::pair<std::string, std::string>> m_extraEnvironment;
  pid_t m_pid = -1;
  pid_t m_clipboardOwner = -1;
  int m_exitCode = -1;
  int m_signal = 0;
  bool m_ended = false;
};

// One session per test; a failed test leaves a screenshot and the program's state behind.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  DesktopSession session;
};

}  // namespace lz::e2e
