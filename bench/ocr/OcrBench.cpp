// Recognition of an 800 × 200 picture of a known paragraph (Noto Sans CJK, 16 px) with the
// models already loaded, as in the resident tool; the accuracy counter is the share of
// characters right (1 − edit distance / length, blanks and line breaks not counted).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "OcrEngine.h"
#include "RenderedText.h"

namespace {

const QString kParagraph = QStringLiteral(
    "岚舟文件工具箱是一个放在桌面边上的小面板，它把常用的程序、文件夹和网址集中在一起，"
    "点一下就能打开。面板还带有备忘录、闹钟、定时关机和文件搜索等功能，平时可以隐藏在屏幕边缘，"
    "鼠标移过去时自动弹出。截图和文字识别工具常驻后台，按下快捷键就能选择屏幕上的区域，"
    "识别出的文字可以直接修改、复制或者翻译。所有设置都保存在程序旁边的配置文件里，"
    "换一台电脑时把整个文件夹复制过去即可继续使用，不需要重新安装，也不会在系统里留下多余的东西。"
    "如果识别的结果有错字，可以在窗口里改正以后再复制，改好的文字也能直接送去翻译页面查看。");

QImage& picture() {
  static QImage image = lz::ocr::testing::renderText(kParagraph, QSize(800, 200), 16);
  return image;
}

lz::ocr::OcrEngine& engine() {
  static lz::ocr::OcrEngine instance;
  return instance;
}

void BM_RecognisePrintedChinese(benchmark::State& state) {
  if (!engine().load()) {
    state.SkipWithError(engine().error().toUtf8().constData());
    return;
  }
  QString text;
  for (auto _ : state) {
    text = engine().recognise(picture());
    benchmark::DoNotOptimize(text);
  }
  state.counters["accuracy"] = lz::ocr::testing::characterAccuracy(kParagraph, text);
  state.counters["characters"] = kParagraph.size();
  static bool printed = false;
  if (!printed) {
    printed = true;
    std::printf("recognised:\n%s\n", text.toUtf8().constData());
  }
}
BENCHMARK(BM_RecognisePrintedChinese)->Unit(benchmark::kMillisecond)->Iterations(5);

// Processor time (user + system, all threads) of one run of a program, output discarded; -1
// when it could not run.
double processorSeconds(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// dedud.exe --image against the tesseract command line on the same picture, each the best of
// three runs, models loaded by each run alike.
void compareWithTheCommandLine(const char* picture) {
  const auto best = [](const std::vector<std::string>& argv) {
    double least = -1;
    for (int i = 0; i < 3; ++i) {
      const double t = processorSeconds(argv);
      if (t >= 0 && (least < 0 || t < least)) least = t;
    }
    return least;
  };
  const double dedud = best({DEDUD_EXE, "--image", picture});
  const double tesseract = best({"tesseract", picture, "-", "-l", "chi_sim+eng", "--psm", "6"});
  if (dedud < 0 || tesseract < 0) {
    std::printf("processor time: %s could not run\n", dedud < 0 ? "dedud.exe" : "tesseract");
    return;
  }
  std::printf(
      "processor time for the 800 x 200 paragraph: dedud.exe %.2f s, tesseract %.2f s, ratio %.2f "
      "(goal <= 1.2)\n",
      dedud, tesseract, dedud / tesseract);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // The paragraph must fit the picture, or the accuracy would measure the cut.
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(16);
  const QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, 784, 10000), Qt::TextWordWrap, kParagraph);
  std::printf("paragraph: %lld characters, %d px high of 184\n", static_cast<long long>(kParagraph.size()),
              needed.height());
  QElapsedTimer load;
  load.start();
  if (engine().load()) std::printf("models loaded in %lld ms (once per start of the resident tool)\n", load.elapsed());
  picture().save(QStringLiteral("bench_ocr_paragraph.png"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  compareWithTheCommandLine("bench_ocr_paragraph.png");
  return 0;
}
