#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/TaskProgress.h"

namespace lz {

// OkCancelDefaultCancel: a destructive question, where Enter must keep things as they are.
// RemoveTabOrKeep: 删除标签 answers kAnswerOk; 保留, the default and Escape, kAnswerCancel.
enum class MessageButtons { Ok, OkCancel, YesNo, OkCancelDefaultCancel, RemoveTabOrKeep };
enum class MessageIcon { None, Information, Exclamation, Question, Error };

// Answers compare as the original's message boxes did.
inline constexpr int kAnswerOk = 0;
inline constexpr int kAnswerCancel = 1;
inline constexpr int kAnswerYes = 5;
inline constexpr int kAnswerNo = 6;

inline constexpr const char* kDefaultMessageTitle = "信息：";

// Everything the logic asks of the user, modal to the active window of the program.
class Ui {
 public:
  virtual ~Ui() = default;

  virtual int messageBox(std::string_view text, std::string_view title = kDefaultMessageTitle,
                         MessageButtons buttons = MessageButtons::Ok, MessageIcon icon = MessageIcon::None) = 0;
  // nullopt when cancelled.
  virtual std::optional<std::string> inputBox(std::string_view prompt, std::string_view title,
                                              std::string_view initial = {}, bool masked = false) = 0;
  // `filter` in Qt's form, "Caption (*.a *.b)"; empty result when cancelled.
  virtual std::string openFileDialog(std::string_view title, std::string_view filter) = 0;
  // Empty result when cancelled.
  virtual std::string browseForFolder(std::string_view title) = 0;
  // Lets pending events run for about `ms` milliseconds, then returns.
  virtual void waitProcessingEvents(int ms) = 0;
  // Runs `work` on a worker thread and returns when it has ended; meanwhile the event loop
  // runs, and when the work takes more than a moment a window titled `title` shows
  // `progress` with a cancel button that sets `progress.cancelled`. Without an event loop
  // (tests) the work simply runs.
  virtual void runWithProgress(std::string_view title, TaskProgress& progress, const std::function<void()>& work) {
    static_cast<void>(title);
    static_cast<void>(progress);
    work();
  }
};

}  // namespace lz
