#pragma once

#include <QObject>
#include <vector>

#include "platform/Hotkeys.h"

struct xcb_connection_t;
struct _XCBKeySymbols;
class QSocketNotifier;

namespace lz {

// Global keys grabbed on the X root window through a connection of our own. Each key is
// grabbed with every NumLock/CapsLock combination so it fires whatever the lock state. A chord
// that types or edits text (editsText) is never grabbed: registering one gives 0.
class XcbHotkeys final : public QObject, public Hotkeys {
  Q_OBJECT
 public:
  XcbHotkeys();
  ~XcbHotkeys() override;

  int registerHotkey(int modifiers, int virtualKey) override;
  void unregisterHotkey(int id) override;
  void setHandler(Handler handler) override { m_handler = std::move(handler); }
  void setTextEntryActive(bool active) override;
  void setSuspended(bool suspended) override;

 private:
  struct Grab {
    std::uint16_t modifiers;
    std::uint8_t keycode;
    int id;
    bool editsText;
    bool held = true;
  };
  void drainEvents();
  // Grabs or gives back each key as the text entry and suspension states ask.
  void applyHolds();

  xcb_connection_t* m_connection = nullptr;
  _XCBKeySymbols* m_symbols = nullptr;
  std::uint32_t m_root = 0;
  QSocketNotifier* m_notifier = nullptr;
  std::vector<Grab> m_grabs;
  int m_nextId = kFirstHotkeyId;
  bool m_textEntryActive = false;
  bool m_suspended = false;
  Handler m_handler;
};

}  // namespace lz
