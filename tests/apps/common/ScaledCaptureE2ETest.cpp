// The capture and recognition tools on a 200 % screen: a 2560 × 1600 X server of the test's
// own, the tools and the test's windows at QT_SCALE_FACTOR=2. xdotool and the X server count
// device pixels; what the tools hand out must have the screen's own pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <optional>

#include "apps/ocr/RenderedText.h"
#include "platform/TextCodec.h"
#include "support/OwnDisplay.h"

namespace {

constexpr int kWaitMs = 60000;  // the sanitizer build under a busy machine is slow to start

QByteArray run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(20000);
  return process.readAllStandardOutput();
}

template <typename Condition>
bool waitFor(Condition condition, int ms = kWaitMs) {
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) {
    if (condition()) return true;
    QTest::qWait(100);
  }
  return condition();
}

std::optional<QString> visibleWindow(const QString& title) {
  const QString out = QString::fromUtf8(run("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"}));
  if (out.trimmed().isEmpty()) return std::nullopt;
  return out.trimmed().split('\n').first();
}

// The window's contents on the screen, in device pixels.
QRect windowGeometry(const QString& window) {
  QRect r;
  for (const QString& line : QString::fromUtf8(run("xwininfo", {"-id", window})).split('\n')) {
    const int value = line.section(':', 1).trimmed().toInt();
    if (line.contains("Absolute upper-left X:")) r.moveLeft(value);
    if (line.contains("Absolute upper-left Y:")) r.moveTop(value);
    if (line.trimmed().startsWith("Width:")) r.setWidth(value);
    if (line.trimmed().startsWith("Height:")) r.setHeight(value);
  }
  return r;
}

void dragAndEnter(QPoint from, QPoint to) {
  run("xdotool", {"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
  run("xdotool", {"mousemove", QString::number((from.x() + to.x()) / 2), QString::number((from.y() + to.y()) / 2)});
  run("xdotool", {"mousemove", QString::number(to.x()), QString::number(to.y()), "mouseup", "1"});
  run("xdotool", {"key", "Return"});
}

// A picture shown at the screen's own pixels: each device pixel drawn as given.
class ShownPicture : public QWidget {
 public:
  explicit ShownPicture(QImage devicePicture) : m_picture(std::move(devicePicture)) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    m_picture.setDevicePixelRatio(devicePixelRatioF());
    resize(m_picture.deviceIndependentSize().toSize());
    move(100, 100);
    show();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_picture);
  }

 private:
  QImage m_picture;
};

class ScaledToolE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(qApp->devicePixelRatio(), 2.0) << "the test does not run scaled";
    ASSERT_TRUE(m_dir.isValid());
    QDir(m_dir.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
    m_env.insert(QStringLiteral("HOME"), m_dir.path());
    m_env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
  }

  void TearDown() override {
    if (m_tool.state() != QProcess::NotRunning) {
      m_tool.terminate();
      if (!m_tool.waitForFinished(5000)) m_tool.kill();
      m_tool.waitForFinished();
    }
    if (HasFailure()) std::fprintf(stderr, "the tool said:\n%s\n", m_tool.readAllStandardError().constData());
  }

  // Starts a copy of the tool in the test's folder, then asks it for a selection from the
  // command line until its overlay shows (it listens a moment after it starts).
  bool startUntilOverlay(const char* built, const QString& name, const QString& select, const QString& overlay) {
    const QString exe = m_dir.filePath(name);
    if (!QFile::exists(exe) && !QFile::copy(QString::fromUtf8(built), exe)) return false;
    m_tool.setProcessEnvironment(m_env);
    m_tool.start(exe, {});
    if (!m_tool.waitForStarted()) return false;
    // Asked only once it listens: a second copy started beside a starting one can hang.
    const QString socket = m_dir.filePath(QStringLiteral("runtime/lanzhou-%1.socket").arg(QFileInfo(name).baseName()));
    if (!waitFor([&] { return QFile::exists(socket) || m_tool.state() != QProcess::Running; })) return false;
    return waitFor([&] {
             if (m_tool.state() != QProcess::Running) return false;
             QProcess again;
             again.setProcessEnvironment(m_env);
             again.start(exe, {select});
             again.waitForFinished(20000);
             return waitFor([&] { return visibleWindow(overlay).has_value(); }, 1500);
           }) &&
           waitFor([&] {
             // Keys go to the window that has the focus: Enter must reach the overlay.
             const std::optional<QString> shown = visibleWindow(overlay);
             return shown && QString::fromUtf8(run("xdotool", {"getwindowfocus"})).trimmed() == *shown;
           });
  }

  QTemporaryDir m_dir;
  QProcessEnvironment m_env;
  QProcess m_tool;
};

TEST_F(ScaledToolE2E, ACaptureHasTheScreensOwnPixels) {
  // Every device pixel differs from its neighbours, so any scaling shows.
  QImage pattern(800, 400, QImage::Format_RGB32);
  for (int y = 0; y < pattern.height(); ++y)
    for (int x = 0; x < pattern.width(); ++x)
      pattern.setPixel(x, y, qRgb((x * 37 + y) & 0xFF, (y * 53 + x * 3) & 0xFF, ((x ^ y) * 11) & 0xFF));
  ShownPicture shown(pattern);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
  const QRect place = windowGeometry(QString::number(shown.winId()));
  ASSERT_EQ(place.size(), pattern.size()) << "the picture is not shown at device pixels";

  ASSERT_TRUE(startUntilOverlay(DOZIZ_EXE, QStringLiteral("doziz.exe"), QStringLiteral("--snip"),
                                QStringLiteral("doziz 截图")));
  // 600 × 300 device pixels, from an even device pixel so that it starts on a logical one.
  const QPoint from = place.topLeft() + QPoint(40, 20);
  dragAndEnter(from, from + QPoint(600, 300));
  QImage copied;
  ASSERT_TRUE(waitFor([&] {
    copied = QImage::fromData(run("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}), "PNG");
    return !copied.isNull();
  })) << "no picture on the clipboard";
  ASSERT_EQ(copied.size(), QSize(600, 300));
  const QImage expected = pattern.copy(QRect(QPoint(40, 20), QSize(600, 300)));
  int differing = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 600; ++x) differing += (copied.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF);
  EXPECT_EQ(differing, 0) << "pixels differ from the screen's";
}

TEST_F(ScaledToolE2E, RecognitionReadsAParagraphAtTheScreensResolution) {
  const QString paragraph = QStringLiteral(
      "岚舟文件工具箱是一个放在桌面边上的小面板，它把常用的程序、文件夹和网址集中在一起，"
      "点一下就能打开。面板还带有备忘录、闹钟、定时关机和文件搜索等功能，平时可以隐藏在屏幕边缘，"
      "鼠标移过去时自动弹出。截图和文字识别工具常驻后台，按下快捷键就能选择屏幕上的区域。");
  // 16 px text as the person reads it: 32 device pixels high on this screen.
  ShownPicture shown(lz::ocr::testing::renderText(paragraph, QSize(1600, 400), 32));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
  const QRect place = windowGeometry(QString::number(shown.winId()));

  QDir(m_dir.path()).mkpath(QStringLiteral("Data"));
  QFile config(m_dir.filePath(QStringLiteral("Data/config.ini")));
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  // Written as the panel writes it (GB18030); without 翻译, 复制 is the right-most button.
  config.write(QByteArray::fromStdString(lz::utf8ToGb18030("[工具栏]\r\n翻译=False\r\n")));
  config.close();
  ASSERT_TRUE(startUntilOverlay(DEDUD_EXE, QStringLiteral("dedud.exe"), QStringLiteral("--select"),
                                QStringLiteral("选择识别区域")));
  dragAndEnter(place.topLeft() + QPoint(4, 4), place.bottomRight() - QPoint(4, 4));
  std::optional<QString> result;
  ASSERT_TRUE(waitFor([&] { return (result = visibleWindow(QStringLiteral("文字识别结果"))).has_value(); }))
      << "no result window";
  // 复制 is the right-most button; it is enabled once the text has arrived.
  QString copied;
  double accuracy = 0;
  waitFor([&] {
    const QRect g = windowGeometry(*result);
    run("xdotool", {"mousemove", QString::number(g.right() - 60), QString::number(g.bottom() - 40), "click", "1"});
    copied = QString::fromUtf8(run("xclip", {"-o", "-selection", "clipboard"}));
    accuracy = lz::ocr::testing::characterAccuracy(paragraph, copied);
    return accuracy >= 0.95;
  });
  EXPECT_GE(accuracy, 0.95) << "recognised: " << copied.toStdString();
}

}  // namespace

int main(int argc, char** argv) {
  lz::testing::OwnDisplay display(2560, 1600);
  if (!display.ok()) {
    std::fprintf(stderr, "no 2560 x 1600 X server\n");
    return 1;
  }
  qputenv("QT_SCALE_FACTOR", "2");
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
