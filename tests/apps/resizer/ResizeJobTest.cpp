#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <thread>

#include "ResizeJob.h"

namespace lz::resizer {
namespace {

// Left half red, right half blue: which way a picture was turned shows in its corners.
QImage halves(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, x < w / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
  return image;
}

QByteArray jpegBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 95);
  return bytes;
}

// A JPEG carrying an EXIF orientation tag, put right after the start-of-image marker.
QByteArray withOrientation(QByteArray jpeg, quint16 orientation) {
  const char tiff[] = {'I',
                       'I',
                       42,
                       0,
                       8,
                       0,
                       0,
                       0,  // little endian, first IFD at 8
                       1,
                       0,  // one entry
                       0x12,
                       0x01,
                       3,
                       0,
                       1,
                       0,
                       0,
                       0,  // 0x0112 SHORT × 1
                       static_cast<char>(orientation),
                       0,
                       0,
                       0,  // the value
                       0,
                       0,
                       0,
                       0};  // no next IFD
  QByteArray app1 = QByteArray("Exif\0\0", 6) + QByteArray(tiff, sizeof tiff);
  const int length = app1.size() + 2;
  QByteArray segment("\xFF\xE1", 2);
  segment += static_cast<char>(length >> 8);
  segment += static_cast<char>(length & 0xFF);
  segment += app1;
  jpeg.insert(2, segment);
  return jpeg;
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool reddish(QRgb c) {
  return qRed(c) > 180 && qBlue(c) < 80;
}
bool bluish(QRgb c) {
  return qBlue(c) > 180 && qRed(c) < 80;
}

Options sized(const char* text, Mode mode = Mode::Fit) {
  Options o;
  o.size = *parseSize(text);
  o.size.mode = mode;
  return o;
}

// Output of a command (ImageMagick here); *ok says whether it ran and succeeded.
QByteArray run(QStringList command, bool* ok = nullptr) {
  QProcess process;
  process.start(command.takeFirst(), command);
  const bool done =
      process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  if (ok) *ok = done;
  return process.readAllStandardOutput();
}

mode_t modeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class ResizeJob : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return m_dir.filePath(name); }
  QStringList entries() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
  QTemporaryDir m_dir;
};

TEST_F(ResizeJob, OrientationTagIsAppliedBeforeResizing) {
  // Stored 80 × 40, tagged "turn clockwise": seen as 40 × 80 with the red half on top.
  writeFile(path("tagged.jpg"), withOrientation(jpegBytes(halves(80, 40)), 6));
  ASSERT_EQ(QImageReader(path("tagged.jpg")).transformation(), QImageIOHandler::TransformationRotate90);
  const Result r = resizeOne(path("tagged.jpg"), sized("20x20"));
  ASSERT_EQ(r.outcome, Outcome::Written) << r.detail.toStdString();
  EXPECT_EQ(r.output, path("tagged (20x20).jpg"));
  const QImage out(r.output);
  ASSERT_EQ(out.size(), QSize(10, 20));
  EXPECT_TRUE(reddish(out.pixel(5, 2)));
  EXPECT_TRUE(bluish(out.pixel(5, 17)));
  // The EXIF block came along, now saying "upright", so no viewer turns the copy again.
  EXPECT_TRUE(readFile(r.output).contains(QByteArray("Exif\0\0", 6)));
  EXPECT_EQ(QImageReader(r.output).transformation(), QImageIOHandler::TransformationNone);
  Options strip = sized("20x20");
  strip.keepMetadata = false;
  const Result stripped = resizeOne(path("tagged.jpg"), strip);
  EXPECT_FALSE(readFile(stripped.output).contains(QByteArray("Exif\0\0", 6)));
  EXPECT_EQ(QImage(stripped.output).size(), QSize(10, 20));
}

TEST_F(ResizeJob, TurnsThroughTheDrawingLayerWithoutLosingPixels) {
  halves(40, 20).save(path("wide.png"));
  Options o = sized("100%");
  o.rotation = 90;
  const Result r = resizeOne(path("wide.png"), o);
  ASSERT_EQ(r.outcome, Outcome::Written);
  const QImage out(r.output);
  ASSERT_EQ(out.size(), QSize(20, 40));
  EXPECT_EQ(out.pixel(0, 0), qRgb(255, 0, 0));  // the left half went to the top, edges fully opaque
  EXPECT_EQ(out.pixel(19, 39), qRgb(0, 0, 255));
  o.rotation = 270;  // and fill crops the turned picture to the box
  o.size = *parseSize("20x20");
  o.size.mode = Mode::Fill;
  const QImage filled(resizeOne(path("wide.png"), o).output);
  EXPECT_EQ(filled.size(), QSize(20, 20));
}

TEST_F(ResizeJob, NeverOverwritesAndKeepsTheOriginal) {
  halves(400, 300).save(path("photo.jpg"), "JPEG", 90);
  writeFile(path("photo (小).jpg"), "someone else's file");
  const QByteArray original = readFile(path("photo.jpg"));
  const Result first = resizeOne(path("photo.jpg"), sized("小"));
  const Result second = resizeOne(path("photo.jpg"), sized("小"));
  ASSERT_EQ(first.outcome, Outcome::Written);
  EXPECT_EQ(first.output, path("photo (小) (2).jpg"));
  EXPECT_EQ(second.output, path("photo (小) (3).jpg"));
  EXPECT_EQ(readFile(path("photo (小).jpg")), "someone else's file");
  EXPECT_EQ(readFile(path("photo.jpg")), original);
  EXPECT_EQ(QImage(first.output).size(), QSize(640, 480));  // 小 enlarges unless told not to
  EXPECT_EQ(entries(), (QStringList{"photo (小) (2).jpg", "photo (小) (3).jpg", "photo (小).jpg", "photo.jpg"}));
}

TEST_F(ResizeJob, ReplacingWritesCompletelyOrNotAtAll) {
  halves(400, 300).save(path("a.jpg"), "JPEG", 90);
  Options o = sized("200x200");
  o.replaceOriginals = true;
  const Result ok = resizeOne(path("a.jpg"), o);
  ASSERT_EQ(ok.outcome, Outcome::Written);
  EXPECT_EQ(ok.output, path("a.jpg"));
  EXPECT_EQ(QImage(path("a.jpg")).size(), QSize(200, 150));
  EXPECT_EQ(entries(), QStringList{"a.jpg"});  // no temporary file left

  // A name so long that no temporary file fits beside it: the write fails, the original stays.
  const QString longName = QString(247, QLatin1Char('n')) + ".jpg";
  halves(400, 300).save(path(longName), "JPEG", 90);
  const QByteArray before = readFile(path(longName));
  const Result failed = resizeOne(path(longName), o);
  EXPECT_EQ(failed.outcome, Outcome::Unwritable);
  EXPECT_EQ(readFile(path(longName)), before);
  o.replaceOriginals = false;  // the same beside it: the output name does not fit either
  EXPECT_EQ(resizeOne(path(longName), o).outcome, Outcome::Unwritable);
  EXPECT_EQ(entries(), (QStringList{"a.jpg", longName}));

  if (geteuid() != 0) {  // a read-only folder (root writes anyway)
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    o.replaceOriginals = true;
    EXPECT_EQ(resizeOne(path("a.jpg"), o).outcome, Outcome::Unwritable);
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(QImage(path("a.jpg")).size(), QSize(200, 150));
  }
}

TEST_F(ResizeJob, BadFilesFailAloneAndCancelLeavesNothing) {
  halves(300, 200).save(path("good1.png"));
  writeFile(path("broken.jpg"), "not a picture at all");
  writeFile(path("empty.png"), "");
  halves(300, 200).save(path("good2.bmp"));
  const QStringList files = {path("good1.png"), path("broken.jpg"), path("empty.png"), path("good2.bmp"),
                             path("missing.jpg")};

  auto noCancel = std::make_shared<std::atomic<bool>>(false);
  QFuture<Result> batch = startBatch(files, sized("150x150"), noCancel);
  batch.waitForFinished();
  const QList<Result> list = batch.results();
  std::vector<Result> results(list.begin(), list.end());
  ASSERT_EQ(results.size(), 5u);
  EXPECT_EQ(results[0].outcome, Outcome::Written);
  EXPECT_EQ(results[1].outcome, Outcome::Unreadable);
  EXPECT_EQ(results[2].outcome, Outcome::Unreadable);
  EXPECT_EQ(results[3].outcome, Outcome::Written);
  EXPECT_EQ(results[4].outcome, Outcome::Unreadable);
  EXPECT_EQ(QImage(path("good2 (150x150).bmp")).size(), QSize(150, 100));
  const QString summary = summaryText(results);
  EXPECT_TRUE(summary.startsWith("完成 2 张")) << summary.toStdString();
  EXPECT_TRUE(summary.contains("broken.jpg：无法读取"));
  EXPECT_TRUE(summary.contains("empty.png：无法读取"));
  EXPECT_FALSE(summary.contains("good1"));

  // Cancelled before the jobs run: nothing at all is written.
  const QStringList before = entries();
  auto cancel = std::make_shared<std::atomic<bool>>(true);
  QFuture<Result> stopped = startBatch({path("good1.png"), path("good2.bmp")}, sized("50%"), cancel);
  stopped.waitForFinished();
  for (const auto& r : stopped.results()) EXPECT_EQ(r.outcome, Outcome::Cancelled);
  EXPECT_EQ(entries(), before);
}

TEST_F(ResizeJob, KeepsTheColourProfileAndConvertsNoColours) {
  struct Photo {
    const char* name;
    const char* profile;
    const char* fill;
    QRgb colour;
    bool grey = false;
  };
  // A saturated orange in Adobe RGB numbers (converted to sRGB it would read about (230, 57, 20)),
  // and a grey picture with a grey profile, which Qt's writers do not understand.
  const QRgb orange = qRgb(200, 60, 30);
  const Photo photos[] = {
      {"photo.jpg", "/usr/share/color/icc/ghostscript/a98.icc", "xc:rgb(200,60,30)", orange},
      {"photo.png", "/usr/share/color/icc/ghostscript/a98.icc", "xc:rgb(200,60,30)", orange},
      {"photo.webp", "/usr/share/color/icc/ghostscript/a98.icc", "xc:rgb(200,60,30)", orange},
      {"grey.jpg", "/usr/share/color/icc/ghostscript/sgray.icc", "xc:rgb(120,120,120)", qRgb(120, 120, 120), true},
  };
  struct Case {
    const char* name;
    int rotation;
    bool keepMetadata;
  };
  auto close = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 4 && std::abs(qGreen(a) - qGreen(b)) <= 4 &&
           std::abs(qBlue(a) - qBlue(b)) <= 4;
  };
  for (const Photo& photo : photos) {
    const QByteArray profile = readFile(QString::fromLatin1(photo.profile));
    ASSERT_FALSE(profile.isEmpty()) << photo.profile << " is needed (package libgs-common)";
    const QString source = path(QString::fromLatin1(photo.name));
    bool made = false;
    QStringList command = {"convert", "-size", "300x200", photo.fill};
    if (photo.grey)
      command << "-colorspace"
              << "Gray";
    run(command << "-profile" << photo.profile << "-quality"
                << "95" << source,
        &made);
    ASSERT_TRUE(made) << "ImageMagick is needed for the pictures";
    ASSERT_EQ(run({"convert", source, "icc:-"}), profile) << "ImageMagick did not embed the profile";
    for (const Case& c : {Case{"resized", 0, true}, Case{"turned", 90, true}, Case{"without EXIF", 270, false}}) {
      SCOPED_TRACE(std::string(photo.name) + ", " + c.name);
      Options o = sized("150x150");
      o.rotation = c.rotation;
      o.keepMetadata = c.keepMetadata;
      const Result r = resizeOne(source, o);
      ASSERT_EQ(r.outcome, Outcome::Written) << r.detail.toStdString();
      EXPECT_EQ(run({"convert", r.output, "icc:-"}), profile);  // the same bytes, read by another program
      const QImage out(r.output);
      EXPECT_EQ(out.size(), c.rotation ? QSize(100, 150) : QSize(150, 100));
      EXPECT_TRUE(close(out.pixel(50, 50), photo.colour)) << std::hex << out.pixel(50, 50);
      EXPECT_FALSE(out.hasAlphaChannel());
      QFile::remove(r.output);
    }
  }
  // A CMYK photo is read as RGB: its CMYK profile would describe the copy's numbers wrongly.
  bool made = false;
  run({"convert", "-size", "300x200", "xc:rgb(200,60,30)", "-colorspace", "CMYK", "-profile",
       "/usr/share/color/icc/ghostscript/default_cmyk.icc", path("cmyk.jpg")},
      &made);
  ASSERT_TRUE(made);
  const Result cmyk = resizeOne(path("cmyk.jpg"), sized("150x150"));
  ASSERT_EQ(cmyk.outcome, Outcome::Written);
  EXPECT_TRUE(run({"convert", cmyk.output, "icc:-"}).isEmpty());
}

TEST_F(ResizeJob, CopiesKeepTheOriginalsModeAndLeftoversOfAKilledRunGo) {
  halves(400, 300).save(path("p1.jpg"), "JPEG", 90);
  halves(400, 300).save(path("p2.jpg"), "JPEG", 90);
  ::chmod(QFile::encodeName(path("p1.jpg")).constData(), 0640);
  ::chmod(QFile::encodeName(path("p2.jpg")).constData(), 0604);
  // What a killed run leaves, one temporary still written by a batch that runs now (it holds
  // its lock), a file of the user's that only looks alike, and another program's temporary.
  writeFile(path(".p2.jpg.lz-part-Ab12Cd"), "half a picture");
  writeFile(path(".p1 (小).jpg.lz-part-x9Y8z7"), "half a copy");
  writeFile(path(".p3.jpg.lz-part-RUNNIN"), "being written");
  writeFile(path("p2.jpg.lz-part-Ab12Cd"), "not hidden: not ours");
  writeFile(path(".notes.txt.lz-part-Ab12Cd"), "not a picture's");
  const int held = ::open(QFile::encodeName(path(".p3.jpg.lz-part-RUNNIN")).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  Options copy = sized("小");
  Options replace = sized("200x200");
  replace.replaceOriginals = true;
  auto noCancel = std::make_shared<std::atomic<bool>>(false);
  startBatch({path("p1.jpg")}, copy, noCancel).waitForFinished();
  startBatch({path("p2.jpg")}, replace, noCancel).waitForFinished();
  ::close(held);

  EXPECT_EQ(entries(), (QStringList{".notes.txt.lz-part-Ab12Cd", ".p3.jpg.lz-part-RUNNIN", "p1 (小).jpg", "p1.jpg",
                                    "p2.jpg", "p2.jpg.lz-part-Ab12Cd"}));
  EXPECT_EQ(modeOf(path("p1 (小).jpg")), 0640u);  // the user's picture, readable as the original is
  EXPECT_EQ(modeOf(path("p2.jpg")), 0604u);
  EXPECT_EQ(QImage(path("p2.jpg")).size(), QSize(200, 150));
}

TEST_F(ResizeJob, CancelStopsAPictureMidReadAndEveryResultMatchesTheDisk) {
  // The first picture comes through a pipe in two halves, with the cancel in between: its job is
  // mid-read then, whatever the speed of the machine.
  // Noise: too large for the pipe's buffer, so the reader has to come back for more.
  QImage noise(800, 600, QImage::Format_RGB32);
  quint32 seed = 1;
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, seed = seed * 1664525u + 1013904223u);
  noise.save(path("whole.png"));
  const QByteArray png = readFile(path("whole.png"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(path("piped.png")).constData(), 0600), 0);
  for (int i = 0; i < 6; ++i) halves(600, 400).save(path(QStringLiteral("p%1.png").arg(i)));
  QStringList files = {path("piped.png")};
  for (int i = 0; i < 6; ++i) files << path(QStringLiteral("p%1.png").arg(i));

  auto cancel = std::make_shared<std::atomic<bool>>(false);
  QFuture<Result> batch = startBatch(files, sized("50%"), cancel);
  const int pipe = ::open(QFile::encodeName(path("piped.png")).constData(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(pipe, 0);
  ::signal(SIGPIPE, SIG_IGN);  // the reader may be gone before the second half
  ASSERT_EQ(::write(pipe, png.constData(), 4096), 4096);
  // The batch has a pool of its own: Qt's shared pool, which the window's painting waits on,
  // stays free.
  EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
  EXPECT_GE(batchPool().activeThreadCount(), 1);
  cancel->store(true);
  [[maybe_unused]] const auto rest = ::write(pipe, png.constData() + 4096, static_cast<size_t>(png.size() - 4096));
  ::close(pipe);
  batch.waitForFinished();

  const QList<Result> results = batch.results();
  ASSERT_EQ(results.size(), files.size());  // a result for every picture, cancelled or not
  EXPECT_EQ(results[0].outcome, Outcome::Cancelled);
  for (const Result& r : results) {
    SCOPED_TRACE(r.source.toStdString());
    ASSERT_TRUE(r.outcome == Outcome::Written || r.outcome == Outcome::Cancelled);
    if (r.outcome == Outcome::Written) {
      EXPECT_EQ(QImage(r.output).size(), QSize(300, 200));
    }
  }
  for (const QString& name : entries()) {
    EXPECT_FALSE(name.startsWith('.')) << "a temporary file was left: " << name.toStdString();
    if (name.contains("(50%)")) {
      EXPECT_TRUE(std::any_of(results.begin(), results.end(), [&](const Result& r) { return r.output == path(name); }))
          << name.toStdString() << " is not counted as written";
    }
  }
}

}  // namespace
}  // namespace lz::resizer
