#include "platform/linux/QtUi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include "platform/linux/ExecutableFileDialog.h"
#include "platform/linux/QtText.h"

namespace lz {
namespace {

QMessageBox::Icon toQtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information:
      return QMessageBox::Information;
    case MessageIcon::Exclamation:
      return QMessageBox::Warning;
    case MessageIcon::Question:
      return QMessageBox::Question;
    case MessageIcon::Error:
      return QMessageBox::Critical;
    case MessageIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

QWidget* QtUi::owner() const {
  if (QWidget* active = QApplication::activeWindow()) return active;
  return m_fallbackOwner.data();
}

int QtUi::messageBox(std::string_view text, std::string_view title, MessageButtons buttons, MessageIcon icon) {
  QMessageBox box(toQtIcon(icon), toQt(title), toQt(text), QMessageBox::NoButton, owner());
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  switch (buttons) {
    case MessageButtons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case MessageButtons::OkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case MessageButtons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
  }
  const struct {
    QMessageBox::StandardButton button;
    const char* text;
  } captions[] = {
      {QMessageBox::Ok, "确定"}, {QMessageBox::Cancel, "取消"}, {QMessageBox::Yes, "是"}, {QMessageBox::No, "否"}};
  for (const auto& caption : captions)
    if (QAbstractButton* button = box.button(caption.button)) button->setText(QString::fromUtf8(caption.text));
  switch (box.exec()) {
    case QMessageBox::Ok:
      return kAnswerOk;
    case QMessageBox::Yes:
      return kAnswerYes;
    case QMessageBox::No:
      return kAnswerNo;
    default:
      return buttons == MessageButtons::YesNo ? kAnswerNo : kAnswerCancel;
  }
}

std::optional<std::string> QtUi::inputBox(std::string_view prompt, std::string_view title, std::string_view initial,
                                          bool masked) {
  QInputDialog dialog(owner());
  dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
  dialog.setWindowTitle(toQt(title));
  dialog.setLabelText(toQt(prompt));
  dialog.setTextValue(toQt(initial));
  dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
  dialog.setOkButtonText(QStringLiteral("确定"));
  dialog.setCancelButtonText(QStringLiteral("取消"));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue().toStdString();
}

std::string QtUi::openFileDialog(std::string_view title, std::string_view filter) {
  // Programs on Linux are files with an execute bit, whatever their name.
  if (filter.starts_with("可执行文件"))
    return getOpenExecutableFileName(owner(), toQt(title), toQt(filter)).toStdString();
  return QFileDialog::getOpenFileName(owner(), toQt(title), QString(), toQt(filter)).toStdString();
}

std::string QtUi::browseForFolder(std::string_view title) {
  return QFileDialog::getExistingDirectory(owner(), toQt(title)).toStdString();
}

void QtUi::waitProcessingEvents(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace lz
