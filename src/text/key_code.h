#pragma once
// A key as one byte, and the capital of a letter key.

#include <cstdint>

namespace kinfolio {

// An ordinary key is its CP437 character; an extended key the program names (F1..F10, the cursor
// pad) is 128 + its scan code, and every other extended key is key::kNone (screen/keys.h).
using KeyCode = std::uint8_t;

// The key with a..z made A..Z; every other code unchanged.
constexpr KeyCode UpperKey(KeyCode key) {
  return key >= 'a' && key <= 'z' ? static_cast<KeyCode>(key - 'a' + 'A') : key;
}

}  // namespace kinfolio
