#include "ResizeJob.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QtConcurrent/QtConcurrentMap>
#include <cerrno>
#include <cstring>

#include "JpegMetadata.h"
#include "drawing/GdiObjects.h"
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

// The encoded picture; a JPEG copy of a JPEG gets the original's EXIF block back.
QByteArray encode(const QImage& image, const QString& extension, const QString& original, const Options& options) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, writerFormat(extension));
  if (writer.format() == "jpeg") writer.setQuality(options.jpegQuality);
  if (!writer.write(image)) return {};
  if (writer.format() == "jpeg" && options.keepMetadata) {
    QFile source(original);
    if (source.open(QIODevice::ReadOnly)) {
      const QByteArray head = source.read(256 * 1024);  // the EXIF block sits in the first 64 KiB or so
      const std::string segment =
          exifSegment(std::string_view(head.constData(), static_cast<std::size_t>(head.size())));
      if (!segment.empty()) {
        const std::string withExif = insertSegment(bytes.toStdString(), withUprightOrientation(segment));
        bytes = QByteArray(withExif.data(), static_cast<qsizetype>(withExif.size()));
      }
    }
  }
  return bytes;
}

bool writeAll(QIODevice& device, const QByteArray& bytes) {
  return !bytes.isEmpty() && device.write(bytes) == bytes.size();
}

// Moves `from` to `to` unless `to` exists.
bool renameNoReplace(const QString& from, const QString& to) {
  return lz::renameNoReplace(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString());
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

  QImageReader reader(path);
  reader.setAutoTransform(true);
  const QSize stored = reader.size();
  if (!reader.canRead() || !stored.isValid()) return fail(result, Outcome::Unreadable, reader.errorString());
  const bool tagTurns = reader.transformation() & QImageIOHandler::TransformationRotate90;
  const QSize oriented = tagTurns ? transposed(stored) : stored;
  const int rotation = normalizedRotation(options.rotation) < 0 ? 0 : normalizedRotation(options.rotation);
  const bool quarter = rotation == 90 || rotation == 270;
  const QSize seen = quarter ? transposed(oriented) : oriented;

  const Plan plan = planResize({seen.width(), seen.height()}, options.size);
  const QSize scaledSeen(plan.scaled.width, plan.scaled.height);
  const QSize beforeTurn = quarter ? transposed(scaledSeen) : scaledSeen;
  // The reader's scaled size is in the file's own orientation; JPEG decodes at a fraction of
  // the size straight away, which is most of the speed.
  if (beforeTurn != oriented) reader.setScaledSize(tagTurns ? transposed(beforeTurn) : beforeTurn);
  QImage image;
  if (!reader.read(&image)) return fail(result, Outcome::Unreadable, reader.errorString());
  if (image.size() != beforeTurn) image = image.scaled(beforeTurn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (cancelled(cancel)) return fail(result, Outcome::Cancelled);

  if (rotation != 0) {
    gdi::GdiBitmap source, turned;
    source.setHandle(new QImage(std::move(image)));
    if (!source.rotateInto(static_cast<float>(rotation), turned, std::nullopt, gdi::kInterpolationNearestNeighbor,
                           scaledSeen))
      return fail(result, Outcome::Unreadable, QStringLiteral("旋转失败"));
    image = *turned.handle();
  }
  const QSize out(plan.output.width, plan.output.height);
  if (image.size() != out) {
    image =
        image.copy((image.width() - out.width()) / 2, (image.height() - out.height()) / 2, out.width(), out.height());
  }
  result.size = image.size();

  const QFileInfo info(path);
  const QString extension = QString::fromStdString(outputExtension(info.suffix().toStdString(), writableExtensions()));

  if (options.replaceOriginals && extension == info.suffix()) {
    QSaveFile file(path);  // a temporary file renamed over the original on commit
    if (!file.open(QIODevice::WriteOnly)) return fail(result, Outcome::Unwritable, file.errorString());
    if (!writeAll(file, encode(image, extension, path, options))) {
      file.cancelWriting();
      file.commit();
      return fail(result, Outcome::Unwritable, file.errorString());
    }
    if (cancelled(cancel)) {
      file.cancelWriting();
      file.commit();
      return fail(result, Outcome::Cancelled);
    }
    if (!file.commit()) return fail(result, Outcome::Unwritable, file.errorString());
    result.output = path;
    result.outcome = Outcome::Written;
    return result;
  }

  QTemporaryFile temp(info.absolutePath() + "/.resizer-XXXXXX.part");
  if (!temp.open()) return fail(result, Outcome::Unwritable, temp.errorString());
  if (!writeAll(temp, encode(image, extension, path, options)) || !temp.flush())
    return fail(result, Outcome::Unwritable, temp.errorString());
  temp.close();
  const std::string label = outputLabel(options.size);
  for (int n = 1; n < 10000; ++n) {
    if (cancelled(cancel)) return fail(result, Outcome::Cancelled);
    const auto candidate = outputCandidate(fsPath(info.absoluteFilePath()), label, extension.toStdString(), n);
    const QString target = qPath(candidate);
    if (QFileInfo::exists(target)) continue;
    if (renameNoReplace(temp.fileName(), target)) {
      temp.setAutoRemove(false);
      QFile::setPermissions(target, QFile::permissions(path) | QFile::WriteOwner | QFile::ReadOwner);
      result.output = target;
      result.outcome = Outcome::Written;
      return result;
    }
    if (errno != EEXIST) return fail(result, Outcome::Unwritable, QString::fromLocal8Bit(strerror(errno)));
  }
  return fail(result, Outcome::Unwritable);
}

QFuture<Result> startBatch(const QStringList& files, const Options& options,
                           std::shared_ptr<std::atomic<bool>> cancel) {
  return QtConcurrent::mapped(
      files, [options, cancel](const QString& file) { return resizeOne(file, options, cancel.get()); });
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
