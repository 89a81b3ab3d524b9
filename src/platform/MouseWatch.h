#pragma once

#include <functional>

namespace lz {

// Mouse buttons pressed or released anywhere on the screen, with the pointer position in
// global logical pixels (those of widget geometry, whatever the screen's scale).
// Codes: 256 left, 257 right, 258 middle; state 1 pressed, 0 released.
class MouseWatch {
 public:
  using Handler = std::function<void(int code, int state, int x, int y)>;
  virtual ~MouseWatch() = default;
  // False when no device could be watched; the panel then works without mouse hiding.
  [[nodiscard]] virtual bool start(Handler handler) = 0;
  // Queues every button change made so far for the handler, ahead of anything posted after
  // this call returns.
  virtual void sync() = 0;
};

}  // namespace lz
