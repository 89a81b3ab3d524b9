#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/Ui.h"

namespace lz {

// Records every question and answers from queues the test fills; an empty queue answers OK,
// cancels an input box and cancels a dialog.
class FakeUi : public Ui {
 public:
  struct Shown {
    std::string kind;  // "message", "input", "file", "folder"
    std::string text;
    std::string title;
  };

  std::deque<int> messageAnswers;
  std::deque<std::optional<std::string>> inputAnswers;
  std::deque<std::string> fileAnswers;
  std::deque<std::string> folderAnswers;
  std::vector<Shown> shown;
  std::vector<MessageButtons> messageButtons;  // of each message box, in order
  std::vector<std::string> inputInitials;      // the initial text of each input box, in order
  int waitedMs = 0;

  int messageBox(std::string_view text, std::string_view title, MessageButtons buttons, MessageIcon) override {
    shown.push_back({"message", std::string(text), std::string(title)});
    messageButtons.push_back(buttons);
    return take(messageAnswers, kAnswerOk);
  }
  std::optional<std::string> inputBox(std::string_view prompt, std::string_view title, std::string_view initial,
                                      bool) override {
    shown.push_back({"input", std::string(prompt), std::string(title)});
    inputInitials.emplace_back(initial);
    return take(inputAnswers, std::optional<std::string>{});
  }
  std::string openFileDialog(std::string_view title, std::string_view filter) override {
    shown.push_back({"file", std::string(filter), std::string(title)});
    return take(fileAnswers, std::string{});
  }
  std::string browseForFolder(std::string_view title) override {
    shown.push_back({"folder", {}, std::string(title)});
    return take(folderAnswers, std::string{});
  }
  void waitProcessingEvents(int ms) override {
    waitedMs += ms;
    if (onWait) onWait();
  }
  std::function<void()> onWait;  // runs inside each wait, as other events would

  // Texts of the message boxes shown so far, in order.
  std::vector<std::string> messages() const {
    std::vector<std::string> result;
    for (const auto& s : shown)
      if (s.kind == "message") result.push_back(s.text);
    return result;
  }

 private:
  template <typename T>
  static T take(std::deque<T>& queue, T fallback) {
    if (queue.empty()) return fallback;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
  }
};

}  // namespace lz
