#pragma once
// The one-line field editor.

#include <bitset>
#include <string>

#include "screen/keys.h"

namespace kinfolio {

using CharSet = std::bitset<256>;

// The codes first..last, clipped to 0..255.
CharSet MakeCharSet(int first, int last);

// Ctrl-E, Tab, Enter, Ctrl-X, Esc, F2, Up, Down.
extern const CharSet FieldExitKeys;
extern const CharSet TextKeys;   // 32..127, and the CP437 letters and symbols 128..175, 224..254
extern const CharSet DigitKeys;  // 0..9
extern const CharSet DateKeys;   // * and 0..9

// Edits `text` in place at (column, row) of the console window, in the current colours, until
// a key of `exit_keys` (compared upper-cased) is pressed; that key comes back in `exit_key`.
void EditField(std::string& text, int max_length, int column, int row, const CharSet& allowed,
               const CharSet& exit_keys, KeyCode& exit_key);

}  // namespace kinfolio
