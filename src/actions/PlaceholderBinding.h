#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

#include "actions/Placeholder.h"

class QLineEdit;

namespace lz {

// Applies a Placeholder's rules to a QLineEdit on its focus events and paints the hint in
// the given colour.
class PlaceholderBinding : public QObject {
  Q_OBJECT
 public:
  PlaceholderBinding(QLineEdit* edit, std::string hint, QColor hintColour, QObject* parent = nullptr);

  const Placeholder& rule() const { return m_rule; }
  // The same as the box gaining or losing the focus.
  void applyFocusIn();
  void applyFocusOut();

 signals:
  void focusGained();  // after the hint, if any, gave way
  void hintShown();    // after an empty box lost the focus

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void show(const Placeholder::Look& look);
  void applyColour();

  QPointer<QLineEdit> m_edit;
  const QObject* m_watched = nullptr;  // compared only: valid even while the edit is being destroyed
  Placeholder m_rule;
  QColor m_hintColour;
  bool m_hintShown = false;
};

}  // namespace lz
