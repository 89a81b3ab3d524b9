#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lz {

enum class MessageButtons { Ok, OkCancel, YesNo };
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
};

}  // namespace lz
