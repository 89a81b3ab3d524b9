#pragma once

#include <cstdint>

namespace lz {

// X keysym for a Windows virtual-key code; 0 when the program has no use for that key.
std::uint32_t keysymForVirtualKey(int virtualKey);

// Whether a key combination types or edits text in some program: a character key (letter,
// digit, punctuation, space, keypad) alone or with Shift; Enter, Tab, Backspace, Delete,
// Insert, the arrows, Home, End, PgUp and PgDown alone or with Shift; Ctrl (with or without
// Shift) and a letter or one of Backspace, Delete, Insert, the arrows, Home and End; Alt (with
// or without Shift) and a character key or Backspace, which terminals and editors read as word
// edits. No program of ours grabs such a chord: it would vanish from every other program.
bool editsText(int modifiers, int virtualKey);

}  // namespace lz
