// The resizer on the command line: the same work as the window, one line per picture.
//   resizer-cli --size 1920x1080 --fit a.jpg b.png folder/
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QThread>
#include <csignal>
#include <cstdio>

#include "ResizeJob.h"

namespace {

// Raw pointer that the signal handler reads. It points into the flag created in main only while
// the batch runs, and is null before and after.
std::atomic<bool>* g_cancel = nullptr;
// A signal handler may only store to an atomic that is lock-free, so the build fails if this one
// is not.
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// Installed for SIGINT, SIGTERM and SIGHUP. After setting the flag it puts back the default action
// for this signal, so a second one of the same kind takes that default action.
void onTermination(int signal) {
  // First Ctrl+C, kill or hang-up: stop cleanly (the running pictures drop their temporary
  // files, nothing half-written stays); the same signal again ends at once.
  if (g_cancel) g_cancel->store(true);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigaction(signal, &fallback, nullptr);
}

// Writes one line in the local encoding and flushes at once, so each picture's line appears as it
// finishes even when the output is a pipe or a file.
void print(FILE* to, const QString& line) {
  std::fputs(line.toLocal8Bit().constData(), to);
  std::fputc('\n', to);
  std::fflush(to);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("resizer-cli"));
  using namespace lz::resizer;

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("图片尺寸改变器（命令行）: resize pictures beside the originals."));
  parser.addHelpOption();
  const QCommandLineOption size(
      "size", QStringLiteral("WxH, N% or a preset: 小 854x480, 中 1366x768, 大 1920x1080, 手机 320x568"), "size",
      QStringLiteral("大"));
  const QCommandLineOption fit("fit", "fit within the box, keeping proportions (default)");
  const QCommandLineOption fill("fill", "cover the box, keeping proportions, cropping the overflow");
  const QCommandLineOption stretch("stretch", "exactly the box");
  const QCommandLineOption shrinkOnly("shrink-only", "never enlarge (只缩小不放大)");
  const QCommandLineOption ignoreOrientation("ignore-orientation", "portrait pictures fit the turned box");
  const QCommandLineOption rotate("rotate", "turn clockwise by 90, 180 or 270 degrees", "degrees", "0");
  const QCommandLineOption quality("quality", "JPEG quality 1-100", "quality", "90");
  const QCommandLineOption replace("replace", "replace the originals (written completely, then renamed over them)");
  const QCommandLineOption strip("strip-metadata", "do not carry a JPEG's EXIF block over to the copy");
  parser.addOptions({size, fit, fill, stretch, shrinkOnly, ignoreOrientation, rotate, quality, replace, strip});
  parser.addPositionalArgument("files", "pictures or folders of pictures", "files…");
  parser.process(app);

  Options options;
  // An empty optional means the --size text was unreadable, and the check below then prints the
  // usage text.
  const auto request = parseSize(parser.value(size).toStdString());
  bool okRotation = false, okQuality = false;
  options.rotation = parser.value(rotate).toInt(&okRotation);
  options.jpegQuality = parser.value(quality).toInt(&okQuality);
  // Any unreadable number, a rotation for which normalizedRotation gives a negative result, a
  // quality outside 1..100, more than one of --fit, --fill and --stretch, or no files at all
  // prints the help on stderr and exits with 2.
  if (!request || !okRotation || normalizedRotation(options.rotation) < 0 || !okQuality || options.jpegQuality < 1 ||
      options.jpegQuality > 100 || parser.isSet(fit) + parser.isSet(fill) + parser.isSet(stretch) > 1 ||
      parser.positionalArguments().isEmpty()) {
    print(stderr, parser.helpText());
    return 2;
  }
  options.size = *request;
  // Fit when no mode flag is given; the check above already ruled out two at once.
  options.size.mode = parser.isSet(fill) ? Mode::Fill : parser.isSet(stretch) ? Mode::Stretch : Mode::Fit;
  options.size.shrinkOnly = parser.isSet(shrinkOnly);
  options.size.ignoreOrientation = parser.isSet(ignoreOrientation);
  options.replaceOriginals = parser.isSet(replace);
  options.keepMetadata = !parser.isSet(strip);

  const QStringList files = expandPaths(parser.positionalArguments());
  // Shared with the batch's workers; while this pointer keeps the flag alive until main returns,
  // g_cancel gives the handler a raw view of it.
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  g_cancel = cancel.get();
  struct sigaction action {};
  action.sa_handler = onTermination;
  sigemptyset(&action.sa_mask);
  // SA_RESTART lets system calls that the handler interrupts resume instead of failing.
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
  // No window to keep responsive here: every core works.
  batchPool().setMaxThreadCount(QThread::idealThreadCount());

  // For example, three files with one failure print two lines on stdout and one on stderr, and
  // main then returns 1; it returns 0 only when every picture was written.
  QFuture<Result> batch = startBatch(files, options, cancel);
  int failed = 0;
  for (int i = 0; i < files.size(); ++i) {
    const Result r = batch.resultAt(i);  // in the order given, each as soon as it is done
    print(r.outcome == Outcome::Written ? stdout : stderr, resultLine(r));
    if (r.outcome != Outcome::Written) ++failed;
  }
  batch.waitForFinished();
  // Cleared before cancel is released at return, so the handler never reads freed memory.
  g_cancel = nullptr;
  return failed ? 1 : 0;
}
