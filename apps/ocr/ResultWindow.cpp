/*
 * Window for the recognised text, with copy and translate buttons and a status line. The caller
 * calls showBusy() while recognition runs, then showText() or showError(). Until then the text is
 * read-only and both buttons are disabled. text() reads the editor, so copying and translation
 * requests use the user's edits.
 */
#include "ResultWindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace lz::ocr {

ResultWindow::ResultWindow(bool showTranslate, QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("ResultWindow"));
  setWindowTitle(QStringLiteral("文字识别结果"));
  resize(520, 320);

  m_text = new QPlainTextEdit(this);
  m_text->setObjectName(QStringLiteral("ResultText"));
  // Tab reaches the buttons; recognised text has no use for tab characters.
  m_text->setTabChangesFocus(true);
  m_status = new QLabel(this);
  m_status->setObjectName(QStringLiteral("StatusLabel"));
  m_copy = new QPushButton(QStringLiteral("复制"), this);
  m_copy->setObjectName(QStringLiteral("CopyButton"));
  m_translate = new QPushButton(QStringLiteral("翻译"), this);
  m_translate->setObjectName(QStringLiteral("TranslateButton"));
  // Hidden, not left out, so the enabling in showBusy and showText works whatever the setting.
  m_translate->setVisible(showTranslate);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_status, 1);
  buttons->addWidget(m_copy);
  buttons->addWidget(m_translate);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_text, 1);
  layout->addLayout(buttons);

  auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(close, &QShortcut::activated, this, &QWidget::close);
  connect(m_copy, &QPushButton::clicked, this, &ResultWindow::copyAll);
  connect(m_translate, &QPushButton::clicked, this, [this] { emit translateRequested(text()); });
}

void ResultWindow::showBusy() {
  m_text->clear();
  m_text->setReadOnly(true);
  m_status->setText(QStringLiteral("正在识别…"));
  m_copy->setEnabled(false);
  m_translate->setEnabled(false);
}

void ResultWindow::showText(const QString& text) {
  m_text->setReadOnly(false);
  m_text->setPlainText(text);
  // An empty result gets a hint; otherwise the status is cleared, which also removes 已复制 left from
  // an earlier copy.
  m_status->setText(text.isEmpty() ? QStringLiteral("没有识别到文字") : QString());
  m_copy->setEnabled(true);
  m_translate->setEnabled(true);
  m_text->setFocus();
}

void ResultWindow::showError(const QString& message) {
  // showText({}) empties the text and enables editing and both buttons; the message set afterwards
  // replaces its empty-result hint.
  showText({});
  m_status->setText(message);
}

QString ResultWindow::text() const {
  return m_text->toPlainText();
}

void ResultWindow::copyAll() {
  QGuiApplication::clipboard()->setText(text());
  m_status->setText(QStringLiteral("已复制"));
}

}  // namespace lz::ocr
