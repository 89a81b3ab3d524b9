// "dedud.exe --image FILE" as a script uses it: a picture in, its text on standard output.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "RenderedText.h"

namespace {

struct DedudRun {
  int exitCode = -1;
  QString out, err;
};

DedudRun runDedud(const QStringList& arguments) {
  QProcess process;
  // A script may run it where there is no display: the command-line mode needs none.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("DISPLAY"));
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(DEDUD_EXE), arguments);
  DedudRun run;
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

TEST(DedudImage, PrintsTheTextOfRenderedPictures) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString line1 = QStringLiteral("今天天气很好，我们去公园散步。");
  const QString line2 = QStringLiteral("Tesseract reads English too.");
  // Small screen text is scaled up before recognition, large text is not; light text on a dark
  // ground and text on a grey ground read as well as black on white.
  struct Case {
    int pixelSize;
    QColor ink, ground;
  } cases[] = {{13, Qt::black, Qt::white},
               {18, Qt::black, Qt::white},
               {40, Qt::black, Qt::white},
               {18, QColor(230, 230, 230), QColor(30, 40, 70)},
               {18, QColor(20, 20, 20), QColor(128, 128, 128)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 px, %2 on %3").arg(c.pixelSize).arg(c.ink.name(), c.ground.name()).toStdString());
    const QString file = dir.filePath(QStringLiteral("文字.png"));
    ASSERT_TRUE(lz::ocr::testing::renderText(line1 + "\n" + line2, QSize(c.pixelSize * 24, c.pixelSize * 5),
                                             c.pixelSize, c.ink, c.ground)
                    .save(file));
    const DedudRun run = runDedud({QStringLiteral("--image"), file});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.trimmed().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << run.out.toStdString();
    EXPECT_EQ(lines[0], line1);  // no blanks between the Chinese characters
    EXPECT_EQ(lines[1], line2);  // the blanks between English words stay
  }
}

TEST(DedudImage, UnreadablePictureFailsWithAMessage) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString notAPicture = dir.filePath(QStringLiteral("broken.png"));
  QFile file(notAPicture);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a picture");
  file.close();
  for (const QString& path : {notAPicture, dir.filePath(QStringLiteral("missing.png"))}) {
    const DedudRun run = runDedud({QStringLiteral("--image"), path});
    EXPECT_NE(run.exitCode, 0) << path.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("cannot read the picture"))) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
  }
  EXPECT_NE(runDedud({QStringLiteral("--image")}).exitCode, 0);
}

}  // namespace
