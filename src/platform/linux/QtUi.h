/*
 * Declares the Qt implementation of the platform Ui interface: message and input boxes, file and
 * folder dialogs, waiting on events and work run with progress, with a settable fallback owner
 * widget.
 */
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/Ui.h"

namespace lz {

// Message boxes and dialogs modal to the program's active window (or `fallbackOwner`).
class QtUi final : public Ui {
 public:
  void setFallbackOwner(QWidget* owner) { m_fallbackOwner = owner; }

  int messageBox(std::string_view text, std::string_view title, MessageButtons buttons, MessageIcon icon) override;
  std::optional<std::string> inputBox(std::string_view prompt, std::string_view title, std::string_view initial,
                                      bool masked) override;
  std::string openFileDialog(std::string_view title, std::string_view filter) override;
  std::string browseForFolder(std::string_view title) override;
  void waitProcessingEvents(int ms) override;
  void runWithProgress(std::string_view title, TaskProgress& progress, const std::function<void()>& work) override;

 private:
  QWidget* owner() const;
  // QPointer clears itself when the widget is destroyed, so a fallback owner that is gone reads as
  // null.
  QPointer<QWidget> m_fallbackOwner;
};

}  // namespace lz
