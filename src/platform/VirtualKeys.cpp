/*
 * Translates Windows virtual-key codes into X keysyms and decides whether a modifier-and-key chord
 * edits text. The private helpers sort key codes into classes by range. keysymForVirtualKey maps
 * letters to lower-case keysyms, digits to themselves and the rest through a table. editsText
 * removes Shift from the modifiers first and then picks the set of keys that counts for what is
 * left.
 */
#include "platform/VirtualKeys.h"

#include "platform/Hotkeys.h"

namespace lz {
namespace {

// Windows virtual-key codes. End is written as kVkHome - 1 and PgDown as kVkPageUp + 1, so those
// two have no names of their own.
constexpr int kVkBackspace = 8, kVkTab = 9, kVkReturn = 13, kVkSpace = 32, kVkPageUp = 33, kVkHome = 36;
constexpr int kVkLeft = 37, kVkDown = 40, kVkInsert = 45, kVkDelete = 46;

bool letter(int vk) {
  return vk >= 'A' && vk <= 'Z';
}

// Keys that put a character into a text box: letters, digits, space, the keypad's digits and
// operators, and the punctuation keys of the main block (VK_OEM_1 … VK_OEM_8, VK_OEM_102).
bool characterKey(int vk) {
  return letter(vk) || (vk >= '0' && vk <= '9') || vk == kVkSpace || (vk >= 96 && vk <= 111) ||
         (vk >= 186 && vk <= 192) || (vk >= 219 && vk <= 223) || vk == 226;
}

bool caretKey(int vk) {
  return (vk >= kVkLeft && vk <= kVkDown) || vk == kVkHome || vk == kVkHome - 1;  // arrows, Home, End
}

}  // namespace

std::uint32_t keysymForVirtualKey(int vk) {
  // Letters map to lower-case keysyms with no regard to Shift: 'C' (67) gives 'a' + 2, which is
  // 'c'.
  if (vk >= 'A' && vk <= 'Z') return static_cast<std::uint32_t>('a' + (vk - 'A'));
  if (vk >= '0' && vk <= '9') return static_cast<std::uint32_t>(vk);
  // F1 … F24 are consecutive in both schemes: vk 115 gives 0xFFBE + (115 - 112) = 0xFFC1.
  if (vk >= 112 && vk <= 135) return 0xFFBE + static_cast<std::uint32_t>(vk - 112);  // F1 … F24
  switch (vk) {
    case kVkBackspace:
      return 0xFF08;
    case kVkTab:
      return 0xFF09;
    case kVkReturn:
      return 0xFF0D;
    case 16:
      return 0xFFE1;  // Shift
    case 17:
      return 0xFFE3;  // Control
    case 18:
      return 0xFFE9;  // Alt
    case 19:
      return 0xFF13;  // Pause
    case 27:
      return 0xFF1B;  // Escape
    case kVkSpace:
      return 0x20;
    case kVkPageUp:
      return 0xFF55;
    case kVkPageUp + 1:
      return 0xFF56;  // PgDown
    case kVkHome - 1:
      return 0xFF57;  // End
    case kVkHome:
      return 0xFF50;
    case kVkLeft:
      return 0xFF51;
    case kVkLeft + 1:
      return 0xFF52;  // Up
    case kVkLeft + 2:
      return 0xFF53;  // Right
    case kVkDown:
      return 0xFF54;
    case 44:
      return 0xFF61;  // Print
    case kVkInsert:
      return 0xFF63;
    case kVkDelete:
      return 0xFFFF;
    default:
      // Any code not handled above gives 0, the value the header uses for a key the program has no
      // use for.
      return 0;
  }
}

bool editsText(int modifiers, int vk) {
  // Shift never changes which set applies: Shift+A is judged as A, and Ctrl+Shift+Left as
  // Ctrl+Left.
  const int withoutShift = modifiers & ~kModShift;
  if (withoutShift == 0)
    return characterKey(vk) || caretKey(vk) || vk == kVkReturn || vk == kVkTab || vk == kVkBackspace ||
           vk == kVkDelete || vk == kVkInsert || vk == kVkPageUp || vk == kVkPageUp + 1;
  if (withoutShift == kModControl)
    return letter(vk) || caretKey(vk) || vk == kVkBackspace || vk == kVkDelete || vk == kVkInsert;
  if (withoutShift == kModAlt) return characterKey(vk) || vk == kVkBackspace;
  // Any other combination, such as Ctrl with Alt, falls through to false.
  return false;
}

}  // namespace lz
