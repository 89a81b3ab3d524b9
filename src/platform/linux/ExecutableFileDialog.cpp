/*
 * Shows a Qt file dialog listing folders, executable files and files that match the patterns in a
 * filter of the form "Caption (*.a *.b)". getOpenExecutableFileName splits the filter into caption
 * and patterns and gives the dialog a catch-all name filter. A proxy model then decides for each
 * row whether it is shown.
 */
#include "platform/linux/ExecutableFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QRegularExpression>
#include <QSortFilterProxyModel>

namespace lz {
namespace {

class ExecutableFilterModel final : public QSortFilterProxyModel {
 public:
  ExecutableFilterModel(QStringList patterns, QObject* parent)
      : QSortFilterProxyModel(parent), m_patterns(std::move(patterns)) {}

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    // Without a file-system source model, every row is shown.
    if (!files) return true;
    const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
    // Folders always pass so the user can still move into them.
    return info.isDir() || info.isExecutable() || QDir::match(m_patterns, info.fileName());
  }

 private:
  QStringList m_patterns;
};

}  // namespace

QString getOpenExecutableFileName(QWidget* parent, const QString& title, const QString& filter) {
  QStringList patterns;
  const QRegularExpression inBrackets(QStringLiteral("\\(([^)]*)\\)"));
  if (const auto match = inBrackets.match(filter); match.hasMatch())
    patterns = match.captured(1).split(' ', Qt::SkipEmptyParts);
  // For "Tools (*.sh *.py)" the patterns are "*.sh" and "*.py" and the caption is "Tools". With no
  // bracket the patterns stay empty and the whole filter becomes the caption.
  const QString caption = filter.left(filter.indexOf('(')).trimmed();

  QFileDialog dialog(parent, title);
  dialog.setOption(QFileDialog::DontUseNativeDialog);  // a native dialog would not use the proxy
  dialog.setFileMode(QFileDialog::ExistingFile);
  // The catch-all pattern keeps the dialog's own filter from hiding anything the proxy accepts.
  dialog.setNameFilter(caption + QStringLiteral(" (*)"));
  dialog.setProxyModel(new ExecutableFilterModel(patterns, &dialog));
  // Cancelling, or accepting with no selection, gives an empty string.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace lz
