#include "actions/PlaceholderBinding.h"

#include <QEvent>
#include <QLineEdit>

namespace lz {

PlaceholderBinding::PlaceholderBinding(QLineEdit* edit, std::string hint, QColor hintColour, QObject* parent)
    : QObject(parent), m_edit(edit), m_watched(edit), m_rule(std::move(hint)), m_hintColour(hintColour) {
  if (!m_edit) return;
  m_edit->installEventFilter(this);
  // The box starts out showing its hint, whatever text it was laid out with.
  const std::string text = m_edit->text().toStdString();
  if (!m_edit->hasFocus() && !m_rule.isRealText(text)) show({m_rule.hint(), true});
}

void PlaceholderBinding::applyFocusIn() {
  if (!m_edit) return;
  if (auto look = m_rule.onFocusIn(m_edit->text().toStdString())) show(*look);
  emit focusGained();
}

void PlaceholderBinding::applyFocusOut() {
  if (!m_edit) return;
  if (auto look = m_rule.onFocusOut(m_edit->text().toStdString())) {
    show(*look);
    emit hintShown();
  }
}

bool PlaceholderBinding::eventFilter(QObject* watched, QEvent* event) {
  // While the edit is being destroyed it is no longer a QLineEdit and must not be touched.
  if (watched == m_watched && qobject_cast<QLineEdit*>(watched)) {
    switch (event->type()) {
      case QEvent::FocusIn:
        applyFocusIn();
        break;
      case QEvent::FocusOut:
        applyFocusOut();
        break;
      // A style sheet sets the box's palette when it polishes the box (which the box does
      // after its filters have seen the Polish event, just before it is first shown) and
      // whenever the sheet changes: the colour goes back on before the box is painted.
      case QEvent::Show:
      case QEvent::StyleChange:
        applyColour();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

void PlaceholderBinding::show(const Placeholder::Look& look) {
  m_hintShown = look.hint;
  applyColour();
  m_edit->setText(QString::fromStdString(look.text));
}

void PlaceholderBinding::applyColour() {
  QPalette palette = m_edit->palette();
  palette.setColor(QPalette::Text, m_hintShown ? m_hintColour : QColor(Qt::black));
  m_edit->setPalette(palette);
}

}  // namespace lz
