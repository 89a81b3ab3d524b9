#pragma once

#include <QMetaObject>
#include <QObject>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace lz {

// Lets a worker thread run a function on the thread of a QObject (a window) and wait for its
// result, such as the answer to a question. The owner calls abandon() before it joins the
// worker: a worker still waiting is released, and later calls return at once with nothing.
class UiCallGate {
 public:
  template <typename R>
  std::optional<R> call(QObject* context, std::function<R()> function) {
    auto state = m_state;
    auto result = std::make_shared<std::optional<R>>();
    {
      std::lock_guard lock(state->mutex);
      if (state->abandoned) return std::nullopt;
    }
    QMetaObject::invokeMethod(
        context,
        [state, result, function = std::move(function)] {
          {
            // The owner may be gone by now; the function must not run then.
            std::lock_guard lock(state->mutex);
            if (state->abandoned) return;
          }
          R value = function();
          std::lock_guard lock(state->mutex);
          *result = std::move(value);
          state->answered.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(state->mutex);
    state->answered.wait(lock, [&] { return result->has_value() || state->abandoned; });
    return *result;
  }

  void abandon() {
    std::lock_guard lock(m_state->mutex);
    m_state->abandoned = true;
    m_state->answered.notify_all();
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable answered;
    bool abandoned = false;
  };
  std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace lz
