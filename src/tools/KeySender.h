#pragma once

#include <vector>

namespace lz {

// Key presses on the user's behalf, as if typed on the keyboard (X: XTest).
class KeySender {
 public:
  virtual ~KeySender() = default;
  // Presses the keys (Windows virtual-key codes) in the order given, then releases them in
  // the same order.
  virtual void pressKeys(const std::vector<int>& virtualKeys) = 0;
};

}  // namespace lz
