// One run side by side: resizer-cli and ImageMagick's convert make 1920 × 1080 (fit) copies of
// the same JPEG pictures of 4000 × 3000. Prints both wall times, their ratio, and whether every
// pair of outputs agrees in size within one pixel. Then 取消 as the window does it: how long a
// batch takes to stop once cancelled at several moments, and whether anything half-written stays.
//   bench_resizer [count=50]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "ResizeJob.h"

namespace {

// A picture with detail everywhere (a plain gradient would make JPEG decoding unrealistically cheap).
QImage testPicture(int seed) {
  QImage image(4000, 3000, QImage::Format_RGB32);
  quint32 noise = 2463534242u + static_cast<quint32>(seed);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
      const int n = static_cast<int>(noise & 31);
      row[x] = qRgb((x / 16 + seed * 40 + n) & 255, (y / 12 + n) & 255, ((x + y) / 20 + n * 2) & 255);
    }
  }
  return image;
}

double run(const QString& program, const QStringList& args) {
  QElapsedTimer timer;
  timer.start();
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(program, args);
  p.waitForFinished(-1);
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    std::fprintf(stderr, "%s failed (%d)\n", qPrintable(program), p.exitCode());
  return timer.elapsed() / 1000.0;
}

// Cancels a batch on the window's pool after each delay; prints the time from the cancel to the
// batch's end (target <= 200 ms) and what was left. Returns false when a temporary file stayed.
bool measureCancel(const QStringList& files, const QString& folder) {
  using namespace lz::resizer;
  Options options;
  options.size = *parseSize("1920x1080");
  std::vector<double> stops;
  bool clean = true;
  for (const int delayMs : {100, 300, 600, 900, 1200, 1500}) {
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    QFuture<Result> batch = startBatch(files, options, cancel);
    QThread::msleep(static_cast<unsigned long>(delayMs));
    QElapsedTimer timer;
    timer.start();
    cancel->store(true);
    batch.waitForFinished();
    stops.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    int written = 0;
    for (const Result& r : batch.results())
      if (r.outcome == Outcome::Written && QFile::remove(r.output)) ++written;
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\."));
    clean = clean && left.isEmpty();
    std::printf("cancelled after %4d ms: stopped in %6.1f ms, %d copies were complete, %lld temporary files left\n",
                delayMs, stops.back(), written, static_cast<long long>(left.size()));
  }
  std::sort(stops.begin(), stops.end());
  std::printf("cancel to stop (pool of %d threads): median %.1f ms, worst %.1f ms (target <= 200)\n",
              batchPool().maxThreadCount(), stops[stops.size() / 2], stops.back());
  return clean;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  QTemporaryDir dir;
  const QString ours = dir.filePath("resizer"), theirs = dir.filePath("imagemagick");
  QDir().mkpath(ours);
  QDir().mkpath(theirs + "/out");

  std::printf("making %d JPEG pictures of 4000x3000 ...\n", count);
  const int distinct = std::min(count, 5);
  for (int i = 0; i < distinct; ++i) testPicture(i).save(dir.filePath(QString("seed%1.jpg").arg(i)), "JPEG", 90);
  QStringList ourFiles, theirFiles;
  for (int i = 0; i < count; ++i) {
    const QString name = QString("photo%1.jpg").arg(i, 3, 10, QChar('0'));
    const QString seed = dir.filePath(QString("seed%1.jpg").arg(i % distinct));
    QFile::copy(seed, ours + "/" + name);
    QFile::copy(seed, theirs + "/" + name);
    ourFiles << ours + "/" + name;
    theirFiles << theirs + "/" + name;
  }

  QStringList cliArgs = {"--size", "1920x1080", "--fit", "--quality", "90"};
  const double resizer = run(RESIZER_CLI, cliArgs + ourFiles);
  // ImageMagick as one would script it: one convert per picture (it uses every core inside one picture).
  QElapsedTimer timer;
  timer.start();
  for (const auto& file : theirFiles)
    run("convert", {file, "-resize", "1920x1080", "-quality", "90", theirs + "/out/" + QFileInfo(file).fileName()});
  const double magick = timer.elapsed() / 1000.0;

  int agree = 0, compared = 0;
  int maxDiff = 0;
  for (int i = 0; i < count; ++i) {
    const QString name = QFileInfo(ourFiles[i]).completeBaseName();
    const QSize a = QImageReader(ours + "/" + name + " (1920x1080).jpg").size();
    const QSize b = QImageReader(theirs + "/out/" + name + ".jpg").size();
    ++compared;
    const int diff = std::max(std::abs(a.width() - b.width()), std::abs(a.height() - b.height()));
    maxDiff = std::max(maxDiff, a.isValid() && b.isValid() ? diff : 9999);
    if (a.isValid() && b.isValid() && diff <= 1) ++agree;
    if (i == 0)
      std::printf("first output: resizer %dx%d, ImageMagick %dx%d\n", a.width(), a.height(), b.width(), b.height());
  }
  std::printf("%d pictures 4000x3000 -> 1920x1080 fit, %d cores\n", count, QThread::idealThreadCount());
  std::printf("resizer-cli   %8.2f s\n", resizer);
  std::printf("convert       %8.2f s\n", magick);
  std::printf("ratio resizer/ImageMagick %.3f (target <= 1)\n", resizer / magick);
  std::printf("sizes agree within 1 px: %d of %d (largest difference %d px)\n", agree, compared, maxDiff);
  const bool clean = measureCancel(theirFiles, theirs);
  return agree == compared && clean ? 0 : 1;
}
