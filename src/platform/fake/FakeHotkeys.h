/*
 * Records hotkey registrations instead of grabbing keys and refuses the chords listed in
 * heldElsewhere. A test fires a registered id through press. held() checks registered against
 * unregistered to give the chords still owned.
 */
#pragma once

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "platform/Hotkeys.h"

namespace lz {

class FakeHotkeys : public Hotkeys {
 public:
  struct Registration {
    int modifiers;
    int virtualKey;
    int id;
  };
  std::vector<Registration> registered;
  std::set<std::pair<int, int>> heldElsewhere;  // (modifiers, key) another program holds
  std::vector<int> unregistered;

  int registerHotkey(int modifiers, int virtualKey) override {
    // The counter moves even for a refused chord, so ids stay unique. The refusal returns 0 and is
    // still recorded.
    int id = m_next++;
    if (heldElsewhere.count({modifiers, virtualKey})) id = 0;
    registered.push_back({modifiers, virtualKey, id});
    return id;
  }
  void unregisterHotkey(int id) override { unregistered.push_back(id); }
  // The (modifiers, key) pairs held now.
  std::set<std::pair<int, int>> held() const {
    std::set<std::pair<int, int>> keys;
    for (const Registration& r : registered)
      if (r.id != 0 && std::find(unregistered.begin(), unregistered.end(), r.id) == unregistered.end())
        keys.insert({r.modifiers, r.virtualKey});
    return keys;
  }
  void setHandler(Handler handler) override { m_handler = std::move(handler); }
  void setTextEntryActive(bool active) override { textEntryActive = active; }
  bool textEntryActive = false;
  void setSuspended(bool on) override { suspended = on; }
  bool suspended = false;
  // Calls the handler with whatever id is given, registered or not; without a handler nothing
  // happens.
  void press(int id) {
    if (m_handler) m_handler(id);
  }

 private:
  int m_next = kFirstHotkeyId;
  Handler m_handler;
};

}  // namespace lz
