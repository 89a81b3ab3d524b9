// A stand-in for a file manager in end-to-end tests: a small window at a given place that
// starts dragging the given files as soon as the left button goes down on it, offering copy
// and move with move proposed (as file managers do on one file system), and prints what the
// drop target answered into RESULT: "copy", "move", "link" or "ignore". It stays running after
// the drop, since the target reads the data from it then; the test ends it.
//   lz_drag_source RESULT X Y PATH...
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

namespace {

class DragSource final : public QWidget {
 public:
  DragSource(QString resultFile, QList<QUrl> urls) : m_resultFile(std::move(resultFile)), m_urls(std::move(urls)) {
    setWindowTitle(QStringLiteral("lz-drag-source"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setStyleSheet(QStringLiteral("background: #3070C0;"));
    resize(60, 60);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    auto* mime = new QMimeData;
    mime->setUrls(m_urls);
    // Kept alive after exec(): the target asks it for the data once the drop has happened.
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    const char* name = result == Qt::CopyAction   ? "copy"
                       : result == Qt::MoveAction ? "move"
                       : result == Qt::LinkAction ? "link"
                                                  : "ignore";
    QFile out(m_resultFile);
    if (out.open(QIODevice::WriteOnly)) out.write(name);
    // The target fetches the dragged data after the drop: stay until the test ends us.
  }

 private:
  QString m_resultFile;
  QList<QUrl> m_urls;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  if (argc < 5) return 2;
  QList<QUrl> urls;
  for (int i = 4; i < argc; ++i) urls << QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i]));
  DragSource window(QString::fromLocal8Bit(argv[1]), urls);
  window.move(QString::fromLocal8Bit(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]).toInt());
  window.show();
  return app.exec();
}
