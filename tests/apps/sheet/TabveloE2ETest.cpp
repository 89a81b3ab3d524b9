// Tabvelo as a person uses it: started with a file, a condition set with the pointer and the
// keyboard, the result exported through the file dialog, a second start handing its files over.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/ProbeClient.h"
#include "support/ProcessRunner.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using lz::testing::runCapture;
using lz::testing::waitUntil;

// Upper bound in milliseconds for each wait on the program's state; single probe requests have
// their own 5000 ms limit, and retype allows 3000 ms per attempt.
constexpr int kWaitMs = 30000;

using lz::testing::ProbeReply;

// Each test gets a fresh temporary root and its own Xvfb display. Tabvelo is started with an
// environment that points into that root, driven with xdotool, and inspected through the probe
// socket. Helpers return AssertionResult so a test can wrap them in ASSERT_TRUE and stop at the
// first step that fails.
class TabveloE2E : public ::testing::Test {
 protected:
  // Xvfb is started last, after the folders exist, because environment() later hands these paths
  // to every start.
  void SetUp() override {
    m_root = lz::test::makeTempFolder("tabvelo-e2e");
    fs::create_directories(m_root / "runtime");
    // The runtime folder is made owner-only because XDG_RUNTIME_DIR is expected to be private to
    // its user.
    fs::permissions(m_root / "runtime", fs::perms::owner_all);
    fs::create_directories(m_root / "home");
    startXvfb();
  }

  // When a test has failed, the probe's window and focus records are printed while Tabvelo is
  // still alive. The processes are then killed in order, second start, Tabvelo, Xvfb, so the
  // display outlives its clients. remove_all takes an error_code so a failed cleanup cannot throw
  // out of teardown.
  void TearDown() override {
    if (HasFailure() && m_tabvelo.pid > 0) {
      std::cerr << "windows: " << probe("windows").line() << "\nfocus: " << probe("focus").line() << "\n";
    }
    for (auto* process : {&m_second, &m_tabvelo, &m_xvfb}) lz::testing::killProgram(*process);
    std::error_code ec;
    fs::remove_all(m_root, ec);
  }

  // With -displayfd, Xvfb picks a free display itself and writes its number and a newline to the
  // given descriptor. The parent reads that number one byte at a time from the pipe.
  void startXvfb() {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      // The child keeps only the write end; stderr goes to /dev/null to keep the server's chatter
      // out of test output.
      close(fds[0]);
      const int devNull = open("/dev/null", O_WRONLY);
      dup2(devNull, STDERR_FILENO);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
      // If exec fails, the child exits with 127 without writing, so the parent reads end of file
      // and the number stays empty.
      _exit(127);
    }
    // The parent must drop its copy of the write end, or a dead Xvfb would never produce end of
    // file and the read loop would block.
    close(fds[1]);
    m_xvfb.pid = pid;
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    // An empty number means Xvfb closed the pipe without reporting a display.
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    m_display = ":" + number;
    // xdotool and xclip run from this process.
    setenv("DISPLAY", m_display.c_str(), 1);
  }

  // Every start of Tabvelo gets the same variables: the test display, the probe socket, and
  // runtime and home folders inside the temporary root. LeakSanitizer reports are turned off for
  // builds with AddressSanitizer.
  std::vector<std::string> environment() const {
    return {"DISPLAY=" + m_display,
            "LZ_TEST_PROBE=" + (m_root / "probe.sock").string(),
            "XDG_RUNTIME_DIR=" + (m_root / "runtime").string(),
            "HOME=" + (m_root / "home").string(),
            "QT_QPA_PLATFORM=xcb",
            "ASAN_OPTIONS=detect_leaks=0"};
  }

  // The executable comes first in argv, then the files in the given order; the working directory
  // is the temporary root.
  lz::testing::Spawned start(const std::vector<std::string>& files) {
    std::vector<std::string> argv{TABVELO_EXE};
    argv.insert(argv.end(), files.begin(), files.end());
    return lz::testing::spawnProgram(argv, environment(), m_root.string());
  }

  // waitpid with WNOHANG returns 0 only while the child is alive. Once the child has exited and is
  // reaped, it returns the pid or -1, so running() stays false from then on.
  bool running() { return m_tabvelo.pid > 0 && waitpid(m_tabvelo.pid, nullptr, WNOHANG) == 0; }

  // Each request opens the probe socket in the temporary root and gives up after 5000 ms.
  ProbeReply probe(const std::string& request) { return lz::testing::askProbe(m_root / "probe.sock", request, 5000); }

  ::testing::AssertionResult waitFor(const std::string& what, const std::function<bool()>& condition) {
    // The wait also ends early when Tabvelo exits. Success needs both the condition and a live
    // process, so a crash fails at once with "but Tabvelo ended" instead of after the full 30
    // seconds.
    if (waitUntil([&] { return condition() || !running(); }, kWaitMs) && running())
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited for " << what << (running() ? "" : " but Tabvelo ended");
  }

  // Returns the "text" field of the widget named `name`.
  std::string text(const std::string& name) { return probe("text " + name).get("text"); }
  // Reads the "count" field of the probe's rows request for the view.
  int rowCount(const std::string& view) { return probe("rows " + view).number("count"); }
  // The row count alone, for views too long to list.
  int rowTotal(const std::string& view) { return probe("row " + view + " 0").number("count"); }

  // The centre of a shown widget, as the probe reports it.
  std::optional<std::pair<int, int>> centre(const std::string& name) {
    // Returns nothing when the probe does not know the widget or reports it as not visible. The
    // centre uses integer division; for example, x 100 and w 51 give 125.
    const ProbeReply w = probe("widget " + name);
    if (!w.ok() || w.get("visible") != "1") return std::nullopt;
    return std::make_pair(w.number("x") + w.number("w") / 2, w.number("y") + w.number("h") / 2);
  }

  ::testing::AssertionResult click(const std::string& name) {
    std::optional<std::pair<int, int>> at;
    // The click waits until the widget is shown, then uses the last centre it saw.
    if (!waitUntil([&] { return (at = centre(name)).has_value(); }, kWaitMs))
      return ::testing::AssertionFailure() << name << " is not shown";
    // With --sync, xdotool waits until the pointer has reached the point, so the click cannot land
    // at the old position.
    xdotool({"mousemove", "--sync", std::to_string(at->first), std::to_string(at->second)});
    xdotool({"click", "1"});
    return ::testing::AssertionSuccess();
  }

  // args is taken by value so the program name can be put in front; the captured output is
  // discarded.
  void xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    runCapture(args);
  }
  // --delay is the pause in milliseconds between keystrokes, which gives the program time to
  // handle each one.
  void key(const std::string& keys) { xdotool({"key", "--delay", "40", keys}); }
  void type(const std::string& ascii) { xdotool({"type", "--delay", "30", ascii}); }
  // Types into the focused line edit `name` until it shows `ascii`: on a busy machine a key of a
  // long text is now and then lost to the file dialog's completer.
  ::testing::AssertionResult retype(const std::string& name, const std::string& ascii) {
    // Each attempt selects all with ctrl+a so the new typing replaces what is there. It then waits
    // up to 3 s for the exact text, for at most three attempts.
    for (int attempt = 0; attempt < 3; ++attempt) {
      key("ctrl+a");
      type(ascii);
      if (waitUntil([&] { return text(name) == ascii; }, 3000)) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << name << " shows " << text(name) << " instead of " << ascii;
  }

  // Keyboard focus to a top-level window of the program (there is no window manager to give it).
  ::testing::AssertionResult focusWindow(const std::string& className) {
    // If several windows share the class, the last one in the probe's list wins. The outer wait
    // retries until at least one appears.
    std::string xid;
    waitUntil(
        [&] {
          for (const ProbeReply& window : probe("windows").records("window"))
            if (window.get("class") == className) xid = window.get("xid");
          return !xid.empty();
        },
        kWaitMs);
    if (xid.empty()) return ::testing::AssertionFailure() << "no window " << className;
    // --sync makes xdotool wait until the focus has actually moved before the next key is sent.
    xdotool({"windowfocus", "--sync", xid});
    return ::testing::AssertionSuccess();
  }

  // Opens a combo box with a click and picks the entry `steps` below the first with the keys.
  ::testing::AssertionResult choose(const std::string& combo, int steps, const std::string& expected) {
    // Keys are sent only after the probe reports an open popup; otherwise Home and Down would go
    // to the closed combo box. Home goes to the first entry, so steps 2 picks the third, then
    // Return confirms.
    if (auto clicked = click(combo); !clicked) return clicked;
    if (auto popup = waitFor("the list of " + combo, [&] { return !probe("focus").get("popup").empty(); }); !popup)
      return popup;
    key("Home");
    for (int i = 0; i < steps; ++i) key("Down");
    key("Return");
    return waitFor(combo + " showing " + expected, [&] { return text(combo) == expected; });
  }

  // A nonzero exit code is reported without stopping the test, and the captured output is returned
  // in any case.
  std::string python(const std::string& script, const std::vector<std::string>& args) {
    std::vector<std::string> argv{LZ_PYTHON, "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    int code = -1;
    std::string out = runCapture(argv, &code);
    EXPECT_EQ(code, 0) << script;
    return out;
  }

  // Temporary root holding the sockets, home, runtime folder and test files; it is removed in
  // TearDown.
  fs::path m_root;
  std::string m_display;
  // A pid of 0 or less marks a process that was never started; running() and TearDown check this.
  lz::testing::Spawned m_xvfb, m_tabvelo, m_second;
};

// One sheet with a header and four data rows; 金额 is the third column, and two of its values, 1200
// and 1500, are above 1000.
const char* const kWriteSales = R"(
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "销售"
ws.append(["姓名", "城市", "金额", "日期"])
ws.append(["张三", "北京", 1200, datetime.date(2024, 1, 31)])
ws.append(["李四", "上海", 99, datetime.date(2024, 2, 1)])
ws.append(["王五", "北京", 300, datetime.date(2024, 2, 2)])
ws.append(["赵六", "广州", 1500, datetime.date(2024, 2, 3)])
wb.save(sys.argv[1])
)";

// Prints each row as type:value cells joined by "|", so the check below covers both values and
// cell types.
const char* const kReadRows = R"(
import sys, openpyxl
for row in openpyxl.load_workbook(sys.argv[1]).active.iter_rows(values_only=True):
    print("|".join(type(v).__name__ + ":" + str(v) for v in row))
)";

// Loads a workbook, filters with combo boxes and a typed value, exports through the file dialog,
// and compares the written cells.
TEST_F(TabveloE2E, FiltersAnXlsxAndExportsTheRows) {
  const std::string source = (m_root / "sales.xlsx").string();
  const std::string exported = (m_root / "out" / "big.xlsx").string();
  fs::create_directories(m_root / "out");
  python(kWriteSales, {source});

  m_tabvelo = start({source});
  ASSERT_TRUE(waitFor("the sheet's four rows", [&] { return rowCount("SheetView") == 4; }));
  // There is no window manager, so keyboard focus has to be given to the main window explicitly
  // before keys are sent.
  ASSERT_TRUE(focusWindow("tabvelo::MainWindow"));

  // 金额 大于 1000
  ASSERT_TRUE(choose("ColumnBox0", 2, "金额"));
  // Three steps below the first entry of the operator list is 大于.
  ASSERT_TRUE(choose("OperatorBox0", 3, "大于"));
  ASSERT_TRUE(click("ValueEdit0"));
  // Typing begins only once the probe reports the focus in the value box, since xdotool sends keys
  // to whatever holds focus.
  ASSERT_TRUE(waitFor("the value box's focus", [&] { return probe("focus").get("focus") == "ValueEdit0"; }));
  type("1000");
  ASSERT_TRUE(waitFor("the typed value", [&] { return text("ValueEdit0") == "1000"; }));
  ASSERT_TRUE(click("RunButton"));
  ASSERT_TRUE(waitFor("two result rows", [&] { return rowCount("ResultView") == 2; }));
  EXPECT_EQ(probe("row ResultView 0").get("text"), "张三");

  ASSERT_TRUE(click("ExportXlsxButton"));
  // The file dialog is a separate top-level window and needs focus of its own.
  ASSERT_TRUE(focusWindow("QFileDialog"));
  ASSERT_TRUE(click("fileNameEdit"));
  ASSERT_TRUE(waitFor("the file name box's focus", [&] { return probe("focus").get("focus") == "fileNameEdit"; }));
  // Selecting all first makes the typed absolute path replace any name the dialog suggests.
  key("ctrl+a");
  type(exported);
  ASSERT_TRUE(waitFor("the typed path", [&] { return text("fileNameEdit") == exported; }));
  key("Return");
  // rfind with position 0 tests only for a prefix, so the status may carry more text after the row
  // count.
  ASSERT_TRUE(waitFor("the export to finish", [&] { return text("StatusLabel").rfind("已导出 2 行", 0) == 0; }))
      << text("StatusLabel");
  // Only the two matching rows follow the header, in source order, and their integers and dates
  // keep their types.
  EXPECT_EQ(python(kReadRows, {exported}),
            "str:姓名|str:城市|str:金额|str:日期\n"
            "str:张三|str:北京|int:1200|datetime:2024-01-31 00:00:00\n"
            "str:赵六|str:广州|int:1500|datetime:2024-02-03 00:00:00\n");
}

// A second start given files must end with exit code 0 after they open in the first window. A
// damaged file only raises a message.
TEST_F(TabveloE2E, SecondStartOpensItsFilesInTheRunningWindow) {
  const fs::path good = m_root / "一月.csv";
  std::ofstream(good) << "姓名,金额\n甲,1\n乙,2\n";
  const fs::path damaged = m_root / "坏.xlsx";
  // The zip local header signature followed by junk, so the file starts like an xlsx but cannot be
  // read as one.
  std::ofstream(damaged) << "PK\x03\x04 this is not a workbook";

  m_tabvelo = start({});
  // Started without files; the shown WorkbookTree tells that the window is up.
  ASSERT_TRUE(waitFor("the window", [&] { return centre("WorkbookTree").has_value(); }));
  m_second = start({good.string(), damaged.string()});
  // waitForExit returning 0 means the second start ended cleanly instead of opening a window of
  // its own.
  EXPECT_EQ(lz::testing::waitForExit(m_second, kWaitMs), 0) << "the second start hands over and ends";

  ASSERT_TRUE(waitFor("the CSV in the running window", [&] { return rowCount("SheetView") == 2; }));
  std::string message;
  // The message window is found by its text naming the damaged file, since the probe lists every
  // top-level window.
  ASSERT_TRUE(waitFor("the message about the damaged file", [&] {
    for (const ProbeReply& window : probe("windows").records("window"))
      if (window.get("text").find("坏.xlsx") != std::string::npos) message = window.get("text");
    return !message.empty();
  }));
  EXPECT_NE(message.find("损坏"), std::string::npos) << message;
  // Return closes the message only once the message box holds the keyboard focus.
  ASSERT_TRUE(focusWindow("QMessageBox"));
  key("Return");
  ASSERT_TRUE(waitFor("the message to close",
                      [&] { return probe("windows").line().find("QMessageBox") == std::string::npos; }));
  EXPECT_EQ(rowCount("WorkbookTree"), 1) << "only the good file is listed";
}

// SIGTERM arrives while a modal message box is open, and the program must still exit with code 0.
TEST_F(TabveloE2E, TerminationQuitsCleanlyEvenWithAMessageOpen) {
  const fs::path damaged = m_root / "坏.xlsx";
  std::ofstream(damaged) << "PK\x03\x04 this is not a workbook";

  m_tabvelo = start({damaged.string()});
  ASSERT_TRUE(waitFor("the message about the damaged file",
                      [&] { return probe("windows").line().find("QMessageBox") != std::string::npos; }));
  ASSERT_EQ(kill(m_tabvelo.pid, SIGTERM), 0);
  EXPECT_EQ(lz::testing::waitForExit(m_tabvelo, kWaitMs), 0) << "SIGTERM ends Tabvelo through its event loop";
}

TEST_F(TabveloE2E, SummaryOverTwoFilesCopiedAndExportedAsCsv) {
  const fs::path january = m_root / "一月.csv";
  const fs::path february = m_root / "二月.csv";
  std::ofstream(january) << "姓名,金额\n甲,5\n乙,20\n";
  // The second file has the same columns in the opposite order, so the summary must match them by
  // name.
  std::ofstream(february) << "金额,姓名\n30,丙\n1,丁\n";
  const std::string exported = (m_root / "sum.csv").string();

  m_tabvelo = start({january.string(), february.string()});
  ASSERT_TRUE(waitFor("both files in the list", [&] { return rowCount("WorkbookTree") == 2; }));
  ASSERT_TRUE(waitFor("a sheet shown", [&] { return rowCount("SheetView") == 2; }));
  ASSERT_TRUE(focusWindow("tabvelo::MainWindow"));
  // 金额 大于 10 over every sheet with this header.
  const std::string amount = probe("row ResultColumns 0").get("text") == "金额" ? "0" : "1";
  ASSERT_TRUE(choose("ColumnBox0", amount == "0" ? 0 : 1, "金额"));
  ASSERT_TRUE(choose("OperatorBox0", 3, "大于"));
  ASSERT_TRUE(click("ValueEdit0"));
  ASSERT_TRUE(waitFor("the value box's focus", [&] { return probe("focus").get("focus") == "ValueEdit0"; }));
  // No wait for the text here; the next clicks follow only once the earlier keys have been sent.
  type("10");
  ASSERT_TRUE(click("SummaryBox"));
  ASSERT_TRUE(click("RunButton"));
  // Only 20 from the first file and 30 from the second are above 10.
  ASSERT_TRUE(waitFor("one row from each file", [&] { return rowCount("ResultView") == 2; }));

  ASSERT_TRUE(click("CopyButton"));
  std::string copied;
  ASSERT_TRUE(waitFor("the rows on the clipboard", [&] {
    // xclip reads the clipboard. The copied rows are tab-separated and start with the 来源 column,
    // which names each row's file and sheet.
    copied = runCapture({"xclip", "-o", "-selection", "clipboard"});
    return copied.find("来源\t") == 0;
  })) << copied;
  EXPECT_NE(copied.find("一月.csv / 一月\t"), std::string::npos) << copied;
  EXPECT_NE(copied.find("二月.csv / 二月\t"), std::string::npos) << copied;

  ASSERT_TRUE(click("ExportCsvButton"));
  ASSERT_TRUE(focusWindow("QFileDialog"));
  ASSERT_TRUE(click("fileNameEdit"));
  ASSERT_TRUE(waitFor("the file name box's focus", [&] { return probe("focus").get("focus") == "fileNameEdit"; }));
  key("ctrl+a");
  type(exported);
  ASSERT_TRUE(waitFor("the typed path", [&] { return text("fileNameEdit") == exported; }));
  key("Return");
  ASSERT_TRUE(waitFor("the export to finish", [&] { return text("StatusLabel").rfind("已导出 2 行", 0) == 0; }));
  std::ifstream in(exported, std::ios::binary);
  const std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The CSV starts with the UTF-8 byte order mark, then a comma-separated header led by 来源.
  EXPECT_EQ(csv.rfind("\xEF\xBB\xBF来源,", 0), 0u) << csv;
  // The columns follow the shown sheet's header.
  EXPECT_NE(csv.find(amount == "0" ? ",20,乙\r\n" : ",乙,20\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find(amount == "0" ? ",30,丙\r\n" : ",丙,30\r\n"), std::string::npos) << csv;
}

// A workbook whose first worksheet holds the rows `sys.argv[2]`.
const char* const kCraftSheet = R"(
import sys, zipfile, openpyxl
wb = openpyxl.Workbook()
wb.active.append(["x"])
wb.save(sys.argv[1] + ".base")
sheet = ('<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
         + sys.argv[2] + '</sheetData></worksheet>')
with zipfile.ZipFile(sys.argv[1] + ".base") as src, zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as dst:
    for item in src.infolist():
        dst.writestr(item, sheet if item.filename == "xl/worksheets/sheet1.xml" else src.read(item.filename))
)";

// Crafted workbooks test the size limits. The refused file must not remove the workbook already
// open, and the accepted ones are added beside it.
TEST_F(TabveloE2E, HostileFilesOpenOrAreRefusedWhileTheOtherWorkbookStays) {
  const fs::path good = m_root / "一月.csv";
  std::ofstream(good) << "姓名,金额\n甲,1\n乙,2\n";
  const fs::path farRow = m_root / "远行.xlsx";
  // Row 1073741824 lies far beyond the 1048576 rows a worksheet can hold, so this file is expected
  // to be refused with that limit in the message.
  python(kCraftSheet, {farRow.string(), R"(<row r="1073741824"><c r="A1073741824"><v>1</v></c></row>)"});
  const fs::path corner = m_root / "角落.xlsx";
  // Cells at the last column, XFD, and the last row, 1048576, are exactly at the limits and must
  // still open.
  python(kCraftSheet,
         {corner.string(),
          R"(<row r="1"><c r="XFD1"><v>1</v></c></row><row r="1048576"><c r="A1048576"><v>2</v></c></row>)"});
  const fs::path names = m_root / "表头.csv";
  {
    std::ofstream out(names);
    // A header of 4000 identical names over a single data row.
    for (int i = 0; i < 4000; ++i) out << (i ? ",名称" : "名称");
    out << "\n1\n";
  }

  m_tabvelo = start({good.string()});
  ASSERT_TRUE(waitFor("the first workbook", [&] { return rowCount("SheetView") == 2; }));
  m_second = start({farRow.string(), corner.string(), names.string()});
  EXPECT_EQ(lz::testing::waitForExit(m_second, kWaitMs), 0);

  std::string message;
  ASSERT_TRUE(waitFor("the message about the file beyond the limits", [&] {
    for (const ProbeReply& window : probe("windows").records("window"))
      if (window.get("text").find("远行.xlsx") != std::string::npos) message = window.get("text");
    return !message.empty();
  }));
  // The refusal message has to name the row limit.
  EXPECT_NE(message.find("1048576"), std::string::npos) << message;
  ASSERT_TRUE(focusWindow("QMessageBox"));
  key("Return");
  // After the message closes, the list holds three entries: the first CSV plus the two workbooks
  // within the limits.
  ASSERT_TRUE(waitFor("the other two files in the list beside the first", [&] {
    return probe("windows").line().find("QMessageBox") == std::string::npos && rowCount("WorkbookTree") == 3;
  })) << probe("windows").line();
  // The workbook opened first stays at the top of the list.
  EXPECT_EQ(probe("row WorkbookTree 0").get("text"), "一月.csv");
}

TEST_F(TabveloE2E, CancelStopsALoadUnderWay) {
  const fs::path big = m_root / "大.csv";
  {
    std::ofstream out(big);
    out << "编号,名称,金额,日期\n";
    // 1.2 million rows make the load long enough for the cancel button to be clicked while it
    // runs.
    for (int i = 0; i < 1200000; ++i)
      out << i << ",名称" << i % 977 << "," << i * 3 << ",2024-01-" << 1 + i % 28 << "\n";
  }
  m_tabvelo = start({big.string()});
  ASSERT_TRUE(click("CancelLoadButton"));
  ASSERT_TRUE(waitFor("the load to end as cancelled", [&] { return text("StatusLabel").find("已取消打开") == 0; }))
      << text("StatusLabel");
  // A cancelled load leaves nothing in the list, and the cancel button is hidden again.
  EXPECT_EQ(rowCount("WorkbookTree"), 0);
  EXPECT_FALSE(centre("CancelLoadButton").has_value());
}

TEST_F(TabveloE2E, TerminationDuringAnExportLeavesNoTemporaryFile) {
  const fs::path source = m_root / "行.csv";
  {
    std::ofstream out(source);
    out << "编号,名称,金额\n";
    // 200000 rows make the export slow enough for the signal to arrive while it is often still
    // running.
    for (int i = 0; i < 200000; ++i) out << i << ",名称" << i % 977 << "," << i * 3 << "\n";
  }
  const fs::path folder = m_root / "out";
  fs::create_directories(folder);
  const std::string exported = (folder / "全部.xlsx").string();

  m_tabvelo = start({source.string()});
  // rowTotal reads only the count, since listing 200000 rows through the probe would be too long.
  ASSERT_TRUE(waitFor("the sheet", [&] { return rowTotal("SheetView") == 200000; }));
  ASSERT_TRUE(focusWindow("tabvelo::MainWindow"));
  // Running with no condition set must give every row as the result.
  ASSERT_TRUE(click("RunButton"));
  ASSERT_TRUE(waitFor("every row as the result", [&] { return rowTotal("ResultView") == 200000; }));
  ASSERT_TRUE(click("ExportXlsxButton"));
  ASSERT_TRUE(focusWindow("QFileDialog"));
  ASSERT_TRUE(click("fileNameEdit"));
  ASSERT_TRUE(waitFor("the file name box's focus", [&] { return probe("focus").get("focus") == "fileNameEdit"; }));
  // retype is used here instead of a single type, because the long path may lose a key to the
  // dialog's completer.
  ASSERT_TRUE(retype("fileNameEdit", exported));
  key("Return");
  // The signal comes while the export runs, or just after it on a fast machine.
  ASSERT_TRUE(waitFor("the export under way", [&] {
    const std::string status = text("StatusLabel");
    return status.find("正在导出") == 0 || status.find("已导出") == 0;
  }));
  ASSERT_EQ(kill(m_tabvelo.pid, SIGTERM), 0);
  // The program has to exit with code 0 on SIGTERM even in the middle of an export.
  EXPECT_EQ(lz::testing::waitForExit(m_tabvelo, kWaitMs), 0);
  // Either the export was complete before the signal or nothing of it is left.
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_EQ(entry.path().string(), exported) << "a leftover beside the export";
}

}  // namespace
