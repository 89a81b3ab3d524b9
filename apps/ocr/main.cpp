// dedud: text recognition. Resident, one copy per user: a global key (Data/config.ini,
// [快捷键] 文字识别) starts a region selection and shows the recognised text.
// "dedud.exe --image FILE" prints the text of a picture and ends.
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "OcrApp.h"
#include "OcrConfig.h"
#include "OcrEngine.h"
#include "common/DisplayHold.h"
#include "common/TerminationSignals.h"
#include "platform/linux/SingleInstance.h"

namespace {

std::filesystem::path executableFolder() {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::current_path() : exe.parent_path();
}

// Needs no display and takes no lock, so scripts can run it beside the resident copy.
int recogniseFile(int argc, char** argv, const char* file) {
  QCoreApplication app(argc, argv);
  QImageReader reader(QFile::decodeName(file));
  reader.setAutoTransform(true);
  const QImage picture = reader.read();
  if (picture.isNull()) {
    std::fprintf(stderr, "dedud: cannot read the picture %s: %s\n", file,
                 reader.errorString().toLocal8Bit().constData());
    return 2;
  }
  lz::ocr::OcrEngine engine;
  if (!engine.load()) {
    std::fprintf(stderr, "dedud: %s\n", engine.error().toLocal8Bit().constData());
    return 3;
  }
  const QByteArray text = engine.recognise(picture).toUtf8();
  std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
  if (!text.isEmpty()) std::fputc('\n', stdout);
  return 0;
}

// Tesseract's network layers ask OpenMP for a fixed number of threads, which overrides
// omp_set_num_threads; only OpenMP's thread limit holds them, and OpenMP reads it from the
// environment once, when it loads. Waiting threads spin, so several of them cost two to four
// times the processor time of one for the same text. The program therefore starts itself
// again, once, with the limit set (a limit the user set is kept).
constexpr char kLimitSetHere[] = "LZ_DEDUD_OMP_LIMIT";

void limitOpenMpThreads(char** argv) {
  if (std::getenv(kLimitSetHere)) {
    // Read by OpenMP already; programs started from here get the user's environment back.
    ::unsetenv(kLimitSetHere);
    ::unsetenv("OMP_THREAD_LIMIT");
    return;
  }
  if (std::getenv("OMP_THREAD_LIMIT")) return;
  ::setenv("OMP_THREAD_LIMIT", "1", 1);
  ::setenv(kLimitSetHere, "1", 1);
  ::execv("/proc/self/exe", argv);
  // Not started again: recognition still works, with more threads.
  ::unsetenv(kLimitSetHere);
  ::unsetenv("OMP_THREAD_LIMIT");
}

void usage() {
  std::fputs(
      "用法: dedud.exe               常驻后台，按快捷键(Data/config.ini)选择屏幕区域识别文字\n"
      "      dedud.exe --select      让正在运行的 dedud 开始选择区域\n"
      "      dedud.exe --image 文件  识别图片中的文字并输出到标准输出\n",
      stderr);
}

}  // namespace

int main(int argc, char** argv) {
  limitOpenMpThreads(argv);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--image") == 0) {
      if (i + 1 >= argc) {
        usage();
        return 64;
      }
      return recogniseFile(argc, argv, argv[i + 1]);
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      usage();
      return 0;
    }
  }

  lz::tools::DisplayHold display;
  QApplication app(argc, argv);
  display.release();
  app.setQuitOnLastWindowClosed(false);
  QApplication::setApplicationName(QStringLiteral("dedud"));

  lz::SingleInstance instance(QStringLiteral("lanzhou-dedud"));
  if (instance.anotherInstanceRunning(app.arguments().mid(1))) return 0;
  lz::tools::quitCleanlyOnTerminationSignals();
  lz::tools::quitWithThePanel();

  lz::ocr::OcrApp tool(lz::ocr::readOcrConfig(executableFolder() / "Data" / "config.ini"));
  QObject::connect(&instance, &lz::SingleInstance::messageReceived, &tool, &lz::ocr::OcrApp::handleMessage);
  // Without the key the tool still serves the tray and "--select"; grabHotkey has said why.
  (void)tool.grabHotkey();
  if (app.arguments().contains(QStringLiteral("--select"))) tool.startSelection();
  return app.exec();
}
