// File operations on folder tabs through real input: copies that never leave a damaged file,
// names in any encoding, questions that keep what exists, and a list that follows the disk.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "e2e/PanelSteps.h"
#include "platform/TextCodec.h"
#include "support/ProcessRunner.h"

namespace lz::e2e {
namespace {

// 2 << 30 is 2 GiB, which is 2147483648 bytes.
constexpr off_t kBigFile = 2LL << 30;
// Four pieces of 8 MiB each make 32 MiB of real data.
constexpr off_t kDataPiece = 8 << 20;

class FileOperationsE2E : public SessionTest {
 protected:
  // Folder tabs (name, folder under the session root), as config.ini lines.
  void seedFolderTabs(const std::vector<std::pair<std::string, std::string>>& tabs) {
    // Each tab is a name=folder line under this section, with CRLF endings. The whole text is
    // converted to GB18030 before it is written.
    std::string config = "[wenjianjia]\r\n";
    for (const auto& [name, folder] : tabs) config += name + "=" + session.createFolder(folder).string() + "\r\n";
    session.writeConfig(utf8ToGb18030(config));
  }
  // A 2 GB disk image: four pieces of data, the rest holes.
  fs::path sparseImage(const std::string& relative) {
    const fs::path path = session.createFile(relative);
    const int fd = ::open(path.c_str(), O_WRONLY);
    const std::string piece(kDataPiece, 'd');
    // The offsets are 0, 512 MiB, 1 GiB and 2 GiB minus 8 MiB. The last piece ends exactly at
    // kBigFile, which makes that the file size, and the gaps stay holes.
    for (off_t at : {off_t{0}, kBigFile / 4, kBigFile / 2, kBigFile - kDataPiece})
      EXPECT_EQ(::pwrite(fd, piece.data(), piece.size(), at), static_cast<ssize_t>(piece.size()));
    ::close(fd);
    return path;
  }
  // Unsorted, because callers only test for emptiness or a single name.
  std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
  }
  ::testing::AssertionResult copyFromTab(const std::string& tab, const std::string& name) {
    // Each step returns the first failing AssertionResult, so a failure names the step that broke.
    if (auto shown = tabShows(session, tab, "ItemList"); !shown) return shown;
    if (auto clicked = session.clickRow("ItemList", name, 3); !clicked) return clicked;
    if (auto menu = session.waitMenu("ItemMenu"); !menu) return menu;
    return session.chooseMenuItem("复制文档");
  }
  ::testing::AssertionResult pasteInto(const std::string& tab) {
    if (auto shown = tabShows(session, tab, "ItemList"); !shown) return shown;
    if (auto menu = openItemMenu(session); !menu) return menu;
    return session.chooseMenuItem("粘贴");
  }
  ::testing::AssertionResult answer(const std::string& question, const std::string& button) {
    // Clicks the button inside the very message box that was waited for, found by its xid, then
    // waits until that box has closed.
    if (auto shown = session.waitMessageBox(question); !shown) return shown;
    if (auto clicked = session.clickButton(button, session.messageBox(question)->xid); !clicked) return clicked;
    return session.waitNoMessageBox(question);
  }
  // The longest wait for the panel's answer to a ping sent every 50 ms until `done` holds.
  std::chrono::milliseconds longestPingWhile(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
    std::chrono::milliseconds longest{0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Stops on done or at the timeout. A timeout is not a failure here, so the callers check done
    // again afterwards.
    while (!done() && std::chrono::steady_clock::now() < end) {
      const auto sent = std::chrono::steady_clock::now();
      EXPECT_TRUE(session.probe("ping").ok());
      const auto waited =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
      longest = std::max(longest, waited);
      // Pings are spaced 50 ms from each send time. A ping that takes longer than 50 ms is
      // followed by the next one straight away.
      std::this_thread::sleep_until(sent + std::chrono::milliseconds(50));
    }
    return longest;
  }
  bool progressShown() {
    const auto window = session.window("ProgressWindow");
    return window.has_value();
  }
};

TEST_F(FileOperationsE2E, ABigSparseFileIsPastedWhileThePanelAnswersAndStaysSparse) {
  seedFolderTabs({{"镜像", "images"}, {"备份", "backup"}});
  sparseImage("images/disk.img");
  // 32 MB of data at 24 MB a second: long enough to watch the progress.
  session.setEnvironment("LZ_TEST_COPY_BYTES_PER_SECOND", std::to_string(24 << 20));
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(copyFromTab("镜像", "disk.img"));
  ASSERT_TRUE(pasteInto("备份"));
  const fs::path copy = session.root() / "backup/disk.img";
  bool sawProgress = false;
  std::string progressName;
  // The condition also records the progress window's name the first time it is seen, since the
  // window closes once the copy is done.
  const auto longest = longestPingWhile([&] {
    if (!sawProgress && progressShown()) {
      sawProgress = true;
      progressName = session.text("ProgressName");
    }
    return fs::exists(copy);
  });
  EXPECT_TRUE(sawProgress) << "no progress window while copying";
  EXPECT_EQ(progressName, "disk.img");
  // A ping answered within 100 ms shows that the copy does not block the panel's event loop.
  EXPECT_LE(longest.count(), 100) << "the panel did not answer for " << longest.count() << " ms";
  // The ping loop may have ended on its timeout, so the copy is awaited again before stat.
  ASSERT_TRUE(session.waitFor("the copy", [&] { return fs::exists(copy); }));
  struct stat info {};
  ASSERT_EQ(::stat(copy.c_str(), &info), 0);
  EXPECT_EQ(info.st_size, kBigFile);
  // 64 MiB leaves room above the 32 MiB of data, far below the 2 GiB a filled copy would take.
  EXPECT_LT(info.st_blocks * 512, 64 << 20) << "the copy takes its full size on disk";
  EXPECT_TRUE(session.waitFor("the copy's row", [&] { return session.row("ItemList", "disk.img").has_value(); }));
  EXPECT_TRUE(session.waitNoWindow("ProgressWindow"));
}

TEST_F(FileOperationsE2E, ACancelledCopyLeavesNothingAndAKilledOneNothingUnderItsName) {
  seedFolderTabs({{"镜像", "images"}, {"备份", "backup"}});
  sparseImage("images/disk.img");
  // At 4 MiB a second the 32 MiB take about 8 s, which leaves time to cancel and later to kill in
  // mid-copy.
  session.setEnvironment("LZ_TEST_COPY_BYTES_PER_SECOND", std::to_string(4 << 20));
  ASSERT_TRUE(session.start());
  const fs::path backup = session.root() / "backup";

  ASSERT_TRUE(copyFromTab("镜像", "disk.img"));
  ASSERT_TRUE(pasteInto("备份"));
  ASSERT_TRUE(session.waitWindow("ProgressWindow"));
  ASSERT_TRUE(session.clickControl("ProgressCancel"));
  ASSERT_TRUE(session.waitNoWindow("ProgressWindow"));
  // gtest streams the message only on failure, so front() runs only when the list is not empty.
  EXPECT_TRUE(namesIn(backup).empty()) << "a cancelled copy left " << namesIn(backup).front();
  EXPECT_FALSE(session.row("ItemList", "disk.img"));

  // disk.img is still copied from before, so pasting again starts the same copy.
  ASSERT_TRUE(pasteInto("备份"));
  ASSERT_TRUE(session.waitWindow("ProgressWindow"));
  session.sendSignal(SIGKILL);
  ASSERT_TRUE(session.waitFor(
      "the panel to end", [&] { return !session.running(); }, kWaitMs, false));
  // The killed copy was still writing under another name, so the final name must not exist.
  EXPECT_FALSE(fs::exists(backup / "disk.img")) << "a killed copy left a file under the final name";
  // The next start clears what the killed copy left.
  ASSERT_TRUE(session.start());
  // Awaited rather than checked at once, since the cleanup may finish after start returns.
  EXPECT_TRUE(session.waitFor("the leftover to go", [&] { return namesIn(backup).empty(); }));
}

TEST_F(FileOperationsE2E, ADocumentWithAGbkNameOpensWithItsOwnBytes) {
  seedFolderTabs({{"光盘", "cd"}});
  // The name's bytes on disk are GB18030, not UTF-8.
  const std::string name = utf8ToGb18030("项目计划书") + ".txt";
  const fs::path document = session.createFile("cd/" + name, "plan");
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(tabShows(session, "光盘", "ItemList"));
  // The row must show the name decoded, in its UTF-8 form.
  ASSERT_TRUE(session.waitFor("the name shown readable",
                              [&] { return session.row("ItemList", "项目计划书.txt").has_value(); }));
  ASSERT_TRUE(session.doubleClickRow("ItemList", "项目计划书.txt"));
  // The launched URI percent-encodes the name's raw bytes on disk, not its UTF-8 form, so the
  // opener finds the file.
  std::string uri = "file://" + (session.root() / "cd").string() + "/%CF%EE%C4%BF%BC%C6%BB%AE%CA%E9.txt";
  EXPECT_TRUE(session.waitLaunch("xdg-open", uri));
}

TEST_F(FileOperationsE2E, FilesThatAShellCreatesAndRemovesComeAndGoWithinASecond) {
  seedFolderTabs({{"文档", "docs"}});
  session.createFile("docs/old.txt", "old");
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(tabShows(session, "文档", "ItemList"));
  ASSERT_TRUE(session.waitFor("the one row", [&] { return session.row("ItemList", "old.txt").has_value(); }));
  const fs::path docs = session.root() / "docs";
  int code = -1;
  // One shell command creates one file and removes the other, so both changes come together.
  lz::testing::runCapture(
      {"sh", "-c", "echo new > '" + (docs / "new.txt").string() + "' && rm '" + (docs / "old.txt").string() + "'"},
      &code);
  ASSERT_EQ(code, 0);
  // The 1000 ms limit is the "within a second" that the list must keep up with.
  EXPECT_TRUE(session.waitFor(
      "the new row and the old one gone",
      [&] { return session.row("ItemList", "new.txt").has_value() && !session.row("ItemList", "old.txt"); }, 1000));
  // A stale row never stays: the rows are exactly the folder's files.
  EXPECT_EQ(session.rows("ItemList").size(), 1u);
}

TEST_F(FileOperationsE2E, EnterOnTheReplaceQuestionKeepsTheOldFile) {
  seedFolderTabs({{"文档", "docs"}});
  const fs::path existing = session.createFile("docs/a.txt", "keep me");
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(tabShows(session, "文档", "ItemList"));
  ASSERT_TRUE(openItemMenu(session));
  ASSERT_TRUE(session.chooseMenuItem("新建"));
  ASSERT_TRUE(session.chooseMenuItem("Txt文本文档"));
  ASSERT_TRUE(session.waitWindow("QInputDialog"));
  // Replaces the offered name with "a", which becomes a.txt and collides with the existing file.
  session.key("ctrl+a");
  session.typeAscii("a");
  session.key("Return");
  const std::string question = "文件已存在，是否替换？\na.txt";
  ASSERT_TRUE(session.waitMessageBox(question));
  // Enter takes the box's default answer, which must be the one that keeps the old file.
  session.key("Return");
  ASSERT_TRUE(session.waitNoMessageBox(question));
  std::ifstream in(existing);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
}

TEST_F(FileOperationsE2E, RenamingWithTheOfferedNameChangesNothing) {
  seedFolderTabs({{"文档", "docs"}});
  session.createFile("docs/report.v2.docx", "report");
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(tabShows(session, "文档", "ItemList"));
  ASSERT_TRUE(session.clickRow("ItemList", "report.v2.docx", 3));
  ASSERT_TRUE(session.waitMenu("ItemMenu"));
  ASSERT_TRUE(session.chooseMenuItem("改名"));
  ASSERT_TRUE(session.waitWindow("QInputDialog"));
  // Enter accepts the offered name unchanged.
  session.key("Return");
  ASSERT_TRUE(session.waitNoWindow("QInputDialog"));
  // The file must not vanish at any point during a full second, as it would if renaming to its own
  // name removed it.
  EXPECT_TRUE(session.staysFalse([&] { return !fs::exists(session.root() / "docs/report.v2.docx"); }, 1000));
  EXPECT_EQ(namesIn(session.root() / "docs"), std::vector<std::string>{"report.v2.docx"});
}

TEST_F(FileOperationsE2E, AMissingFolderTabIsKeptAndListsItsFolderOnceItIsBack) {
  const fs::path stick = session.root() / "stick";  // a stick not plugged in
  // Written directly, because seedFolderTabs would create the folder that must stay missing here.
  session.writeConfig(utf8ToGb18030("[wenjianjia]\r\nU盘=" + stick.string() + "\r\n"));
  ASSERT_TRUE(session.start());
  const std::string question = "文件夹不存在：" + stick.string();
  // The tab counts as kept and missing when it is current, its notice is visible with the
  // question's text, and the list has no rows.
  const auto missingShown = [&] {
    const auto tab = session.tab("U盘");
    const auto notice = session.widget("ItemListNotice");
    return tab && tab->current && notice && notice->visible && session.text("ItemListNotice") == question &&
           session.rows("ItemList").empty();
  };

  ASSERT_TRUE(session.clickTab("U盘"));
  ASSERT_TRUE(session.waitMessageBox(question));
  // Escape dismisses the question, and the tab must still be kept.
  session.key("Escape");
  ASSERT_TRUE(session.waitNoMessageBox(question));
  ASSERT_TRUE(session.waitFor("the kept tab shown as missing", missingShown));
  // Clicked again while the folder is still away: the same question, answered with the button.
  ASSERT_TRUE(session.clickTab("U盘"));
  ASSERT_TRUE(answer(question, "保留"));
  ASSERT_TRUE(session.waitFor("the kept tab shown as missing", missingShown));

  // Stopping first lets the config be read after the panel has saved it. The kept tab's path must
  // still be there.
  session.stop();
  std::ifstream config(session.runDir() / "config.ini", std::ios::binary);
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(config), {}).find(stick.string()), std::string::npos);
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(session.tab("U盘").has_value()) << "the kept tab was gone after a restart";

  // The folder appears while the panel runs, and the tab must list it without a restart.
  session.createFolder("stick");
  session.createFile("stick/photo.jpg", "jpeg");
  ASSERT_TRUE(tabShows(session, "U盘", "ItemList"));
  EXPECT_TRUE(
      session.waitFor("the folder's file listed", [&] { return session.row("ItemList", "photo.jpg").has_value(); }));
  const auto notice = session.widget("ItemListNotice");
  // Once the folder is back, the notice is hidden and the question is not asked again.
  EXPECT_TRUE(notice && !notice->visible);
  EXPECT_FALSE(session.messageBox(question).has_value());
}

}  // namespace
}  // namespace lz::e2e
