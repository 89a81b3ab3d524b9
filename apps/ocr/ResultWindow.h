#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace lz::ocr {

// The recognised text, editable, with 复制 (copies all of it) and, when the settings ask for
// it, 翻译 (hands the text to the caller, which opens a translation page). Esc closes it.
class ResultWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ResultWindow(bool showTranslate, QWidget* parent = nullptr);

  void showBusy();
  void showText(const QString& text);
  void showError(const QString& message);
  QString text() const;

 signals:
  void translateRequested(const QString& text);

 private:
  void copyAll();

  QPlainTextEdit* m_text = nullptr;
  QLabel* m_status = nullptr;
  QPushButton* m_copy = nullptr;
  QPushButton* m_translate = nullptr;
};

}  // namespace lz::ocr
