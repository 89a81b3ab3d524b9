#pragma once

#include "tools/KeySender.h"

namespace lz {

// Sends the keys through the XTest extension of the program's X connection. Keys the user
// still holds (the F2 that started the action) keep the program's own key grab active, which
// would take the sent keys for itself: the keys go out once those are released (at most a
// second later). Does nothing without an X connection.
class XTestKeySender final : public KeySender {
 public:
  void pressKeys(const std::vector<int>& virtualKeys) override;
};

}  // namespace lz
