#include "platform/VirtualKeys.h"

#include "platform/Hotkeys.h"

namespace lz {

std::uint32_t keysymForVirtualKey(int vk) {
  if (vk >= 'A' && vk <= 'Z') return static_cast<std::uint32_t>('a' + (vk - 'A'));
  if (vk >= '0' && vk <= '9') return static_cast<std::uint32_t>(vk);
  if (vk >= 112 && vk <= 123) return 0xFFBE + static_cast<std::uint32_t>(vk - 112);  // F1 … F12
  switch (vk) {
    case 8:
      return 0xFF08;  // Backspace
    case 9:
      return 0xFF09;  // Tab
    case 13:
      return 0xFF0D;  // Return
    case 16:
      return 0xFFE1;  // Shift
    case 17:
      return 0xFFE3;  // Control
    case 18:
      return 0xFFE9;  // Alt
    case 27:
      return 0xFF1B;  // Escape
    case 32:
      return 0x20;  // Space
    case 37:
      return 0xFF51;  // Left
    case 38:
      return 0xFF52;  // Up
    case 39:
      return 0xFF53;  // Right
    case 40:
      return 0xFF54;  // Down
    default:
      return 0;
  }
}

bool editsText(int modifiers, int virtualKey) {
  const bool letterOrDigit = (virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9');
  const bool arrow = virtualKey >= 37 && virtualKey <= 40;
  if (modifiers == 0 || modifiers == kModShift) return letterOrDigit || virtualKey == 32;
  if (modifiers == kModControl || modifiers == (kModControl | kModShift)) return arrow;
  return false;
}

}  // namespace lz
