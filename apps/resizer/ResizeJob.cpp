#include "ResizeJob.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSet>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "JpegMetadata.h"
#include "drawing/GdiObjects.h"
#include "settings/AtomicFile.h"
#include "workspace/Launching.h"

namespace lz::resizer {
namespace {

QSize transposed(QSize s) {
  return {s.height(), s.width()};
}

std::filesystem::path fsPath(const QString& path) {
  return std::filesystem::path(path.toStdString());
}
QString qPath(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

bool cancelled(const std::atomic<bool>* cancel) {
  return cancel && cancel->load();
}

QByteArray writerFormat(const QString& extension) {
  const QString lower = extension.toLower();
  if (lower == "jpg" || lower == "jpe" || lower == "jpeg") return "jpeg";
  return lower.toLatin1();
}

std::vector<std::string> writableExtensions() {
  std::vector<std::string> list;
  for (const auto& f : QImageWriter::supportedImageFormats()) list.push_back(f.toStdString());
  return list;
}

// A picture file whose reads fail once the batch is cancelled. The decoders pull their input in
// small pieces, so a picture being decoded stops within one piece instead of at its end.
class CancellableFile : public QFile {
 public:
  CancellableFile(const QString& name, const std::atomic<bool>* cancel) : QFile(name), m_cancel(cancel) {}

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    return cancelled(m_cancel) ? -1 : QFile::readData(data, maxSize);
  }

 private:
  const std::atomic<bool>* m_cancel;
};

// The same for the encoder's output.
class CancellableBuffer : public QBuffer {
 public:
  CancellableBuffer(QByteArray* bytes, const std::atomic<bool>* cancel) : QBuffer(bytes), m_cancel(cancel) {}

 protected:
  qint64 writeData(const char* data, qint64 size) override {
    return cancelled(m_cancel) ? -1 : QBuffer::writeData(data, size);
  }

 private:
  const std::atomic<bool>* m_cancel;
};

// The kind of colour numbers `image` is written with, spelt as colour profiles spell it.
std::string colourSpaceOf(const QImage& image) {
  const bool grey = image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Grayscale16;
  return grey ? "GRAY" : "RGB ";
}

// The encoded picture; a JPEG copy of a JPEG gets the original's EXIF block back.
QByteArray encode(const QImage& image, const QString& extension, const QString& original, const Options& options,
                  const std::atomic<bool>* cancel) {
  QByteArray bytes;
  CancellableBuffer buffer(&bytes, cancel);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, writerFormat(extension));
  if (writer.format() == "jpeg") writer.setQuality(options.jpegQuality);
  if (!writer.write(image)) return {};
  if (writer.format() != "jpeg") return bytes;
  QFile source(original);
  if (!source.open(QIODevice::ReadOnly)) return bytes;
  const QByteArray head = source.read(1024 * 1024);  // the segments before the picture data
  const std::string_view from(head.constData(), static_cast<std::size_t>(head.size()));
  std::string jpeg = bytes.toStdString();
  // The profile always (Qt wrote it already when it understood it), the EXIF block as chosen.
  // A CMYK original is read as RGB: its profile would then describe the wrong numbers.
  const std::string profile = iccSegments(from);
  if (iccSegments(jpeg).empty() && segmentsColourSpace(profile) == colourSpaceOf(image))
    jpeg = insertSegment(std::move(jpeg), profile);
  if (options.keepMetadata) jpeg = insertSegment(std::move(jpeg), withUprightOrientation(exifSegment(from)));
  bytes = QByteArray(jpeg.data(), static_cast<qsizetype>(jpeg.size()));
  return bytes;
}

QString errnoText() {
  return QString::fromLocal8Bit(strerror(errno));
}

// Our temporary files are locked while they are written, so that the clean-up of leftovers
// in a folder leaves those of a batch still running (a second resizer) alone.
void lockWhileWriting(const ReplacingFile& file) {
  if (file.isOpen()) ::flock(file.fd(), LOCK_EX | LOCK_NB);
}

// Puts the complete temporary file `from` under the name `to` unless `to` exists. A hard link
// leaves the temporary name to its owner, which removes it; a file system without hard links
// gets the no-replace rename.
bool publishAs(const std::filesystem::path& from, const QString& to) {
  const std::string target = QFile::encodeName(to).toStdString();
  if (::link(from.c_str(), target.c_str()) == 0) return true;
  if (errno == EEXIST) return false;
  return lz::renameNoReplace(from.string(), target);
}

// True for the temporary file of a picture, ".p2.jpg.lz-part-Ab12Cd": the only kind this tool
// writes, so the clean-up in the user's folders touches nothing else.
bool isPictureTemporary(const QString& name) {
  if (!isLeftoverTemporary(QFile::encodeName(name).toStdString())) return false;
  constexpr int kRandomPart = 6;
  const QString picture = name.mid(1, name.size() - 1 - static_cast<int>(kTemporaryMark.size()) - kRandomPart);
  return pictureExtensions().contains(QFileInfo(picture).suffix().toLower());
}

Result fail(Result r, Outcome outcome, const QString& detail = {}) {
  r.outcome = outcome;
  r.detail = detail;
  r.output.clear();
  return r;
}

}  // namespace

Result resizeOne(const QString& path, const Options& options, const std::atomic<bool>* cancel) {
  Result result;
  result.source = path;
  if (cancelled(cancel)) return fail(result, Outcome::Cancelled);

  CancellableFile input(path, cancel);
  if (!input.open(QIODevice::ReadOnly)) return fail(result, Outcome::Unreadable, input.errorString());
  QImageReader reader(&input);
  reader.setAutoTransform(true);
  const QSize stored = reader.size();
  if (!reader.canRead() || !stored.isValid()) {
    return fail(result, cancelled(cancel) ? Outcome::Cancelled : Outcome::Unreadable, reader.errorString());
  }
  const bool tagTurns = reader.transformation() & QImageIOHandler::TransformationRotate90;
  const QSize oriented = tagTurns ? transposed(stored) : stored;
  const int rotation = normalizedRotation(options.rotation) < 0 ? 0 : normalizedRotation(options.rotation);
  const bool quarter = rotation == 90 || rotation == 270;
  const QSize seen = quarter ? transposed(oriented) : oriented;

  const Plan plan = planResize({seen.width(), seen.height()}, options.size);
  const QSize scaledSeen(plan.scaled.width, plan.scaled.height);
  const QSize beforeTurn = quarter ? transposed(scaledSeen) : scaledSeen;
  // Whether the copy may have an alpha channel is the file's matter: scaled reads and smooth
  // scaling hand out pictures with one. A palette says so only once read whole.
  const QImage::Format fileFormat = reader.imageFormat();
  const bool palette = fileFormat == QImage::Format_Invalid || fileFormat == QImage::Format_Mono ||
                       fileFormat == QImage::Format_MonoLSB || fileFormat == QImage::Format_Indexed8;
  // The reader's scaled size is in the file's own orientation; JPEG decodes at a fraction of
  // the size straight away, which is most of the speed.
  if (beforeTurn != oriented && !palette) reader.setScaledSize(tagTurns ? transposed(beforeTurn) : beforeTurn);
  QImage image;
  if (!reader.read(&image)) {
    return fail(result, cancelled(cancel) ? Outcome::Cancelled : Outcome::Unreadable, reader.errorString());
  }
  input.close();
  // The copy keeps the original's colour profile and numbers: nothing is converted, and every
  // step below that makes a new picture gets the profile back.
  const QColorSpace colours = image.colorSpace();
  const bool opaque =
      palette ? !image.hasAlphaChannel() : QImage::toPixelFormat(fileFormat).alphaUsage() == QPixelFormat::IgnoresAlpha;
  if (image.size() != beforeTurn) image = image.scaled(beforeTurn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (cancelled(cancel)) return fail(result, Outcome::Cancelled);

  if (rotation != 0) {
    const QImage::Format format = image.format();
    gdi::GdiBitmap source, turned;
    source.setHandle(new QImage(std::move(image)));
    if (!source.rotateInto(static_cast<float>(rotation), turned, std::nullopt, gdi::kInterpolationNearestNeighbor,
                           scaledSeen))
      return fail(result, Outcome::Unreadable, QStringLiteral("旋转失败"));
    image = *turned.handle();
    // The drawing layer works with an alpha channel; an opaque picture stays opaque. A palette
    // is not made again (that would change colours).
    if (image.format() != format && format != QImage::Format_Indexed8 && format != QImage::Format_Mono &&
        format != QImage::Format_MonoLSB)
      image.convertTo(format);
  }
  const QSize out(plan.output.width, plan.output.height);
  if (image.size() != out) {
    image =
        image.copy((image.width() - out.width()) / 2, (image.height() - out.height()) / 2, out.width(), out.height());
  }
  // Scaling and the drawing layer may have added an alpha channel that the original never had.
  if (opaque && image.hasAlphaChannel())
    image.convertTo(image.depth() > 32 ? QImage::Format_RGBX64 : QImage::Format_RGB32);
  // A profile for other numbers than the copy's (a CMYK JPEG is read as RGB) would make viewers
  // show wrong colours: better none. Qt keeps such a profile without understanding it.
  const QByteArray icc = colours.iccProfile();
  const bool fits = profileColourSpace(std::string_view(icc.constData(), static_cast<std::size_t>(icc.size()))) ==
                    colourSpaceOf(image);
  image.setColorSpace(fits ? colours : QColorSpace());
  result.size = image.size();

  const QFileInfo info(path);
  const QString extension = QString::fromStdString(outputExtension(info.suffix().toStdString(), writableExtensions()));
  const QByteArray bytes = encode(image, extension, path, options, cancel);
  if (cancelled(cancel)) return fail(result, Outcome::Cancelled);
  if (bytes.isEmpty()) return fail(result, Outcome::Unwritable, QStringLiteral("无法编码"));
  const std::string_view content(bytes.constData(), static_cast<std::size_t>(bytes.size()));

  if (options.replaceOriginals && extension == info.suffix()) {
    // Written completely under a hidden temporary name, then renamed over the original, whose
    // permission bits it takes.
    ReplacingFile file(fsPath(info.absoluteFilePath()));
    lockWhileWriting(file);
    if (!file.isOpen() || !file.write(content)) return fail(result, Outcome::Unwritable, errnoText());
    if (cancelled(cancel)) return fail(result, Outcome::Cancelled);
    if (!file.commit()) return fail(result, Outcome::Unwritable, errnoText());
    result.output = path;
    result.outcome = Outcome::Written;
    return result;
  }

  // A copy is the user's picture like the original: it gets the original's permission bits
  // (readable and writable by the owner at least). Its temporary file stays private until then.
  const std::string label = outputLabel(options.size);
  auto candidate = [&](int n) {
    return outputCandidate(fsPath(info.absoluteFilePath()), label, extension.toStdString(), n);
  };
  ReplacingFile file(candidate(1));
  lockWhileWriting(file);
  if (!file.isOpen() || !file.write(content)) return fail(result, Outcome::Unwritable, errnoText());
  struct stat original {};
  const mode_t mode = ::stat(QFile::encodeName(path).constData(), &original) == 0
                          ? ((original.st_mode & 07777) | S_IRUSR | S_IWUSR)
                          : (S_IRUSR | S_IWUSR);
  if (::fchmod(file.fd(), mode) != 0 || ::fsync(file.fd()) != 0) return fail(result, Outcome::Unwritable, errnoText());
  for (int n = 1; n < 10000; ++n) {
    if (cancelled(cancel)) return fail(result, Outcome::Cancelled);
    const QString target = qPath(candidate(n));
    if (QFileInfo::exists(target)) continue;
    if (publishAs(file.temporaryPath(), target)) {
      result.output = target;
      result.outcome = Outcome::Written;
      return result;  // the temporary name goes with `file`
    }
    if (errno != EEXIST) return fail(result, Outcome::Unwritable, errnoText());
  }
  return fail(result, Outcome::Unwritable);
}

QThreadPool& batchPool() {
  // Not Qt's shared pool: the window's own painting and smooth scaling use that one and wait
  // for it, so a batch filling it froze the window. One core is left for the window.
  static QThreadPool pool;
  static const bool sized = [] {
    pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
    return true;
  }();
  (void)sized;
  return pool;
}

std::size_t removeLeftovers(const QString& folder) {
  std::size_t removed = 0;
  const QDir dir(folder);
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (!isPictureTemporary(name)) continue;
    const QByteArray file = QFile::encodeName(dir.filePath(name));
    const int fd = ::open(file.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st {};
    // A temporary still locked belongs to a batch that runs now.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::unlink(file.constData()) == 0)
      ++removed;
    ::close(fd);
  }
  return removed;
}

QFuture<Result> startBatch(const QStringList& files, const Options& options,
                           std::shared_ptr<std::atomic<bool>> cancel) {
  // What a killed run left in these folders goes first.
  QSet<QString> folders;
  for (const auto& file : files) folders.insert(QFileInfo(file).absolutePath());
  for (const auto& folder : folders) removeLeftovers(folder);
  return QtConcurrent::mapped(
      &batchPool(), files, [options, cancel](const QString& file) { return resizeOne(file, options, cancel.get()); });
}

QString outcomeText(Outcome outcome) {
  switch (outcome) {
    case Outcome::Written:
      return QStringLiteral("已完成");
    case Outcome::Unreadable:
      return QStringLiteral("无法读取");
    case Outcome::Unwritable:
      return QStringLiteral("无法写入");
    case Outcome::Cancelled:
      return QStringLiteral("已取消");
  }
  return {};
}

QString resultLine(const Result& r) {
  if (r.outcome == Outcome::Written)
    return QStringLiteral("OK %1 -> %2 %3x%4").arg(r.source, r.output).arg(r.size.width()).arg(r.size.height());
  return QStringLiteral("FAIL %1: %2").arg(r.source, outcomeText(r.outcome));
}

QString summaryText(const std::vector<Result>& results) {
  int written = 0, cancelledCount = 0;
  QStringList failures;
  for (const auto& r : results) {
    if (r.outcome == Outcome::Written)
      ++written;
    else if (r.outcome == Outcome::Cancelled)
      ++cancelledCount;
    else
      failures << QStringLiteral("%1：%2").arg(QFileInfo(r.source).fileName(), outcomeText(r.outcome));
  }
  QString text = QStringLiteral("完成 %1 张").arg(written);
  if (cancelledCount) text += QStringLiteral("，取消 %1 张").arg(cancelledCount);
  if (!failures.isEmpty()) text += QStringLiteral("，%1 张失败：\n").arg(failures.size()) + failures.join('\n');
  return text;
}

QStringList pictureExtensions() {
  const auto readable = QImageReader::supportedImageFormats();
  QStringList list;
  for (const char* f : {"jpg", "jpeg", "jpe", "png", "bmp", "webp", "gif"}) {
    const QByteArray format = QByteArray(f) == "jpg" || QByteArray(f) == "jpe" ? QByteArray("jpeg") : QByteArray(f);
    if (readable.contains(format)) list << QString::fromLatin1(f);
  }
  return list;
}

bool isPictureFile(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() && pictureExtensions().contains(info.suffix().toLower());
}

QStringList expandPaths(const QStringList& paths) {
  QStringList filters;
  for (const auto& e : pictureExtensions()) filters << "*." + e << "*." + e.toUpper();
  QStringList out;
  for (const auto& path : paths) {
    const QFileInfo info(path);
    if (info.isDir()) {
      const QDir dir(info.absoluteFilePath());
      for (const auto& name : dir.entryList(filters, QDir::Files, QDir::Name)) out << dir.filePath(name);
    } else {
      out << info.absoluteFilePath();
    }
  }
  out.removeDuplicates();
  return out;
}

}  // namespace lz::resizer
