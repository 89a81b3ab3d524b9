// The resident tool as a person uses it: the key, the frozen screen, a dragged region, Enter,
// and the text in the result window, copied with its 复制 button.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <optional>

#include "platform/TextCodec.h"

namespace {

constexpr int kWaitMs = 60000;  // the sanitizer build under a busy machine is slow to start

QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(20000);
  if (exitCode) *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Keeps the test's own windows painted while it waits.
template <typename Condition>
bool waitFor(Condition condition, int ms = kWaitMs) {
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) {
    if (condition()) return true;
    QTest::qWait(100);
  }
  return condition();
}

// The X window of a visible top-level window with this title, if one is mapped.
std::optional<QString> visibleWindow(const QString& title) {
  const QString out =
      run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^" + title + "$"}).trimmed();
  if (out.isEmpty()) return std::nullopt;
  return out.split('\n').first();
}

// Where the window's contents are on the screen (xwininfo: xdotool's position is off by the
// frame under a window manager).
QRect windowGeometry(const QString& window) {
  const QStringList lines = run(QStringLiteral("xwininfo"), {"-id", window}).split('\n');
  QRect r;
  for (const QString& line : lines) {
    const QString value = line.section(':', 1).trimmed();
    if (line.contains("Absolute upper-left X:")) r.moveLeft(value.toInt());
    if (line.contains("Absolute upper-left Y:")) r.moveTop(value.toInt());
    if (line.trimmed().startsWith("Width:")) r.setWidth(value.toInt());
    if (line.trimmed().startsWith("Height:")) r.setHeight(value.toInt());
  }
  return r;
}

std::string describe(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

void xdotool(const QStringList& arguments) {
  run(QStringLiteral("xdotool"), arguments);
}

const QString kOverlay = QStringLiteral("选择识别区域");
const QString kResult = QStringLiteral("文字识别结果");

class DedudE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("Data")));
    m_exe = m_dir.filePath(QStringLiteral("dedud.exe"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(DEDUD_EXE), m_exe));
    writeConfig("[快捷键]\r\n文字识别=Ctrl+Alt+C\r\n[工具栏]\r\n翻译=False\r\n");
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("runtime")));
    QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
    m_env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
  }

  void TearDown() override {
    if (m_tool.state() != QProcess::NotRunning) {
      m_tool.terminate();
      if (!m_tool.waitForFinished(5000)) m_tool.kill();
      m_tool.waitForFinished();
    }
    if (HasFailure()) std::fprintf(stderr, "dedud said:\n%s\n", m_tool.readAllStandardError().constData());
  }

  // Written as the panel writes it: GB18030.
  void writeConfig(const std::string& text) {
    QFile config(m_dir.filePath(QStringLiteral("Data/config.ini")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write(QByteArray::fromStdString(lz::utf8ToGb18030(text)));
  }

  void startTool(const QStringList& arguments = {}) {
    m_tool.setProcessEnvironment(m_env);
    m_tool.start(m_exe, arguments);
    ASSERT_TRUE(m_tool.waitForStarted());
  }

  // Presses the key until the overlay shows: the tool grabs it a moment after it starts.
  bool pressKeyUntilOverlay() {
    QDeadlineTimer deadline(kWaitMs);
    while (!deadline.hasExpired() && m_tool.state() == QProcess::Running) {
      xdotool({"key", "ctrl+alt+c"});
      if (waitFor([] { return visibleWindow(kOverlay).has_value(); }, 1500)) return true;
    }
    return false;
  }

  QTemporaryDir m_dir;
  QString m_exe;
  QProcessEnvironment m_env;
  QProcess m_tool;
};

// Known Chinese text in a window of the test's own, as an image viewer would show it.
class ShownText {
 public:
  explicit ShownText(const QString& text) : m_label(text) {
    m_label.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(32);
    m_label.setFont(font);
    m_label.setStyleSheet(QStringLiteral("background: white; color: black; padding: 12px;"));
    m_label.setGeometry(200, 150, 420, 70);
    m_label.show();
  }
  bool exposed() { return QTest::qWaitForWindowExposed(&m_label); }
  QRect onScreen() const { return {m_label.mapToGlobal(QPoint(0, 0)), m_label.size()}; }
  // Paints what an overlay covered before the next freeze reads the screen.
  void repaint() {
    m_label.repaint();
    QCoreApplication::processEvents();
  }

 private:
  QLabel m_label;
};

// Drags over `region` on the frozen screen and presses Enter; the result window's X window.
std::optional<QString> selectWithEnter(const QRect& region) {
  const QPoint from = region.topLeft() + QPoint(4, 4), to = region.bottomRight() - QPoint(4, 4);
  xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
  xdotool({"mousemove", QString::number((from.x() + to.x()) / 2), QString::number((from.y() + to.y()) / 2)});
  xdotool({"mousemove", QString::number(to.x()), QString::number(to.y()), "mouseup", "1"});
  xdotool({"key", "Return"});
  if (!waitFor([] { return !visibleWindow(kOverlay).has_value(); })) return std::nullopt;
  std::optional<QString> result;
  waitFor([&] { return (result = visibleWindow(kResult)).has_value(); });
  return result;
}

// Clicks the right-most button at the bottom of the result window (复制 when 翻译 is off).
void clickLastButton(const QString& window) {
  const QRect g = windowGeometry(window);
  xdotool({"mousemove", QString::number(g.right() - 30), QString::number(g.bottom() - 20), "click", "1"});
}

TEST_F(DedudE2E, KeySelectEnterShowsTheTextAndCopyCopiesIt) {
  const QString expected = QStringLiteral("文字识别测试成功");
  ShownText shown(expected);
  ASSERT_TRUE(shown.exposed());
  startTool();

  // Esc leaves the frozen screen without a result.
  ASSERT_TRUE(pressKeyUntilOverlay()) << "the overlay never showed";
  xdotool({"key", "Escape"});
  ASSERT_TRUE(waitFor([] { return !visibleWindow(kOverlay).has_value(); })) << "Esc left the overlay open";
  EXPECT_FALSE(visibleWindow(kResult).has_value());
  shown.repaint();

  ASSERT_TRUE(pressKeyUntilOverlay());
  const std::optional<QString> result = selectWithEnter(shown.onScreen());
  ASSERT_TRUE(result.has_value()) << "no result window after Enter";
  // The text arrives from the recognition thread; 复制 is disabled until then.
  QString copied;
  ASSERT_TRUE(waitFor([&] {
    clickLastButton(*result);
    copied = run(QStringLiteral("xclip"), {"-o", "-selection", "clipboard"}).trimmed();
    return copied == expected;
  })) << "the clipboard holds \""
      << copied.toStdString() << "\"; result window at " << describe(windowGeometry(*result));
}

TEST_F(DedudE2E, TranslateOpensTheConfiguredPageWithTheText) {
  writeConfig(
      "[快捷键]\r\n文字识别=Ctrl+Alt+C\r\n[工具栏]\r\n翻译=True\r\n[翻译]\r\n网址=https://example.org/t?q={text}\r\n");
  // A stand-in for the desktop's browser opener notes what it was asked to open.
  const QString bin = m_dir.filePath(QStringLiteral("bin")), opened = m_dir.filePath(QStringLiteral("opened.txt"));
  ASSERT_TRUE(QDir().mkpath(bin));
  QFile opener(bin + QStringLiteral("/xdg-open"));
  ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
  opener.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\n").arg(opened).toUtf8());
  opener.close();
  opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  m_env.insert(QStringLiteral("PATH"), bin + ':' + m_env.value(QStringLiteral("PATH")));

  const QString expected = QStringLiteral("翻译这段文字");
  ShownText shown(expected);
  ASSERT_TRUE(shown.exposed());
  startTool();
  ASSERT_TRUE(pressKeyUntilOverlay());
  const std::optional<QString> result = selectWithEnter(shown.onScreen());
  ASSERT_TRUE(result.has_value()) << "no result window after Enter";
  // 翻译 is the right-most button now.
  const QString wanted = "https://example.org/t?q=" + QString::fromLatin1(expected.toUtf8().toPercentEncoding());
  QString asked;
  ASSERT_TRUE(waitFor([&] {
    clickLastButton(*result);
    QFile file(opened);
    if (file.open(QIODevice::ReadOnly)) asked = QString::fromUtf8(file.readAll());
    return !asked.isEmpty();
  })) << "nothing was opened; result window at "
      << describe(windowGeometry(*result));
  // The opener starts in the background, so a click made before it wrote may have opened the
  // page a second time: every line is the same address.
  const QStringList lines = asked.split('\n', Qt::SkipEmptyParts);
  for (const QString& line : lines) EXPECT_EQ(line, wanted);
}

TEST_F(DedudE2E, SecondStartHandsOverAndEndsAndSelectOpensTheOverlay) {
  startTool();
  // The first copy is ready once its key works.
  ASSERT_TRUE(pressKeyUntilOverlay());
  xdotool({"key", "Escape"});
  ASSERT_TRUE(waitFor([] { return !visibleWindow(kOverlay).has_value(); }));

  QProcess second;
  second.setProcessEnvironment(m_env);
  second.start(m_exe, {QStringLiteral("--select")});
  ASSERT_TRUE(second.waitForFinished(kWaitMs));
  EXPECT_EQ(second.exitCode(), 0);
  ASSERT_TRUE(waitFor([] { return visibleWindow(kOverlay).has_value(); })) << "--select showed no overlay";
  xdotool({"key", "Escape"});
  EXPECT_TRUE(waitFor([] { return !visibleWindow(kOverlay).has_value(); }));
  EXPECT_EQ(m_tool.state(), QProcess::Running);
}

}  // namespace

// Runs on the display it is given, or on an Xvfb of its own when there is none.
int main(int argc, char** argv) {
  pid_t xvfb = 0;
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    int fds[2];
    if (pipe(fds) != 0) return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The read end is closed first: it is usually descriptor 3 itself.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    char* xvfbArgv[] = {const_cast<char*>("Xvfb"),      const_cast<char*>("-displayfd"),
                        const_cast<char*>("3"),         const_cast<char*>("-screen"),
                        const_cast<char*>("0"),         const_cast<char*>("1280x1024x24"),
                        const_cast<char*>("-nolisten"), const_cast<char*>("tcp"),
                        const_cast<char*>("-noreset"),  nullptr};
    const int spawned = posix_spawnp(&xvfb, "Xvfb", &actions, nullptr, xvfbArgv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    char number[16] = {};
    // The read end stays open: a server that cannot write its number again on a reset ends.
    const ssize_t n = spawned == 0 ? read(fds[0], number, sizeof number - 1) : -1;
    if (n <= 0) {
      std::fprintf(stderr, "Xvfb did not start\n");
      return 1;
    }
    qputenv("DISPLAY", ":" + QByteArray(number).trimmed());
  }
  int status = 0;
  {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    status = RUN_ALL_TESTS();
  }
  if (xvfb > 0) {
    ::kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
  }
  return status;
}
