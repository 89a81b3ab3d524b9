// A stand-in for a file manager in end-to-end tests: a small window at a given place that
// starts dragging the given files as soon as the left button goes down on it, offering copy
// and move with move proposed (as file managers do on one file system), and prints what the
// drop target answered: "copy", "move", "link" or "ignore". It stays running after the drop,
// since the target reads the data from it then; the test ends it.
//   lz_drag_source X Y PATH...
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class DragSource final : public QWidget {
 public:
  explicit DragSource(QList<QUrl> urls) : m_urls(std::move(urls)) {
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
    std::printf("%s\n", name);
    std::fflush(stdout);
    // The target fetches the dragged data after the drop: stay until the test ends us.
  }

 private:
  QList<QUrl> m_urls;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  if (argc < 4) return 2;
  QList<QUrl> urls;
  for (int i = 3; i < argc; ++i) urls << QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i]));
  DragSource window(urls);
  window.move(QString::fromLocal8Bit(argv[1]).toInt(), QString::fromLocal8Bit(argv[2]).toInt());
  window.show();
  return app.exec();
}
