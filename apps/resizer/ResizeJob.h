#pragma once

#include <QFuture>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <memory>

#include "ResizeRules.h"

// Resizing one picture file, and many in parallel: shared by the window and the command line.
namespace lz::resizer {

struct Options {
  SizeRequest size;
  int rotation = 0;  // 0, 90, 180 or 270 degrees clockwise, after the orientation tag
  bool replaceOriginals = false;
  int jpegQuality = 90;
  bool keepMetadata = true;  // a JPEG's EXIF block goes over to its JPEG copy, orientation upright
  // The colour profile always goes over, and the colour numbers are never converted.
};

enum class Outcome { Written, Unreadable, Unwritable, Cancelled };

struct Result {
  QString source;
  QString output;  // the file written (the original itself when replacing)
  Outcome outcome = Outcome::Unreadable;
  QSize size;  // of the written picture
  QString detail;
};

// Reads `path` (orientation tag applied), turns and resizes it and writes the result beside
// it under a free name, or over the original when replacing. Nothing half-written is ever left:
// the picture goes to a hidden temporary file (".name.lz-part-XXXXXX", mode 0600) that is
// renamed only when complete and not cancelled. *cancel is seen while the picture is read and
// encoded, not only between pictures.
Result resizeOne(const QString& path, const Options& options, const std::atomic<bool>* cancel = nullptr);

// The pool batches run on: one thread fewer than the machine has cores, at least one.
QThreadPool& batchPool();

// Removes the temporary files of pictures that a killed run left directly inside `folder`
// (those of a batch running now stay); returns how many went.
std::size_t removeLeftovers(const QString& folder);

// Clears the leftovers in the pictures' folders, then runs one job per picture on batchPool().
// Set *cancel to stop: every job still reports its result (not started: Cancelled; running:
// Cancelled with its temporary file gone; done: Written), so the results say what is on disk.
QFuture<Result> startBatch(const QStringList& files, const Options& options, std::shared_ptr<std::atomic<bool>> cancel);

QString outcomeText(Outcome outcome);
// The command line's line for a result: "OK a.jpg -> a (小).jpg 854x480" or "FAIL a.jpg: 无法读取".
QString resultLine(const Result& result);
// "2 张失败：\nx.jpg：无法读取\n..." or a line saying all went well.
QString summaryText(const std::vector<Result>& results);

// Extensions (lower case, no dot) of the pictures this build can read among JPEG, PNG, BMP,
// WebP and GIF.
QStringList pictureExtensions();
bool isPictureFile(const QString& path);
// Files as given (made absolute) and, for folders, the pictures directly inside them.
QStringList expandPaths(const QStringList& paths);

}  // namespace lz::resizer
