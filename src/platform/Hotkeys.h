#pragma once

#include <functional>

namespace lz {

// Modifier bits of a global hotkey.
inline constexpr int kModShift = 1;
inline constexpr int kModControl = 2;
inline constexpr int kModAlt = 4;
// The Windows logo key (X: Mod4).
inline constexpr int kModSuper = 8;

inline constexpr int kFirstHotkeyId = 33001;

// Messages a resident tool takes through its single-instance channel: "--keys-off" with the
// asking program's process id gives the tool's keys back to the desktop until "--keys-on"
// arrives or that program has ended.
inline constexpr const char* kKeysOffArgument = "--keys-off";
inline constexpr const char* kKeysOnArgument = "--keys-on";

// System-wide keys. Every registration takes the next identifier, counting from 33001 in
// registration order; a key that another program holds gives 0 and never fires.
class Hotkeys {
 public:
  using Handler = std::function<void(int id)>;
  virtual ~Hotkeys() = default;
  // `virtualKey` is a Windows virtual-key code (75 = K, 112 = F1, 37 … 40 = arrows).
  virtual int registerHotkey(int modifiers, int virtualKey) = 0;
  // Gives a registered key back to the other programs; its identifier is not used again.
  virtual void unregisterHotkey(int id) = 0;
  virtual void setHandler(Handler handler) = 0;
  // While true, keys that type or edit text (see editsText) are released to the focused text
  // box of the program, and grabbed again when it turns false.
  virtual void setTextEntryActive(bool active) = 0;
  // While true every registered key is given back to the desktop (a key being recorded must
  // reach the recording dialog); false grabs them again.
  virtual void setSuspended(bool suspended) = 0;
};

}  // namespace lz
