/*
 * Runs one modal save dialog and returns its first selected file, or an empty string when the
 * dialog is rejected or selects nothing.
 */
#include "common/SaveDialog.h"

#include <QFileDialog>

namespace lz::tools {

QString askSaveFileName(QWidget* parent, const QString& title, const QString& startPath, const QString& filter,
                        const QString& suffix) {
  QFileDialog dialog(parent, title, startPath, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(suffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace lz::tools
