#pragma once
// Physical keys and the (character, scan code) pair the PC keyboard reports for each: the one
// list of the keys. The terminal key decoder and the scripted test keyboard speak in these pairs;
// the screen's one-byte key codes (screen/keys.h) are made from them.

#include <cstdint>

namespace kinfolio::platform {

struct KeyPair {
  std::uint8_t ch = 0;    // 0 for an extended key
  std::uint8_t scan = 0;  // scan code of an extended key
};

// Kept as tables. The keys are named as their caps are labelled (Key::F2, Key::Enter), not
// as constants.
// clang-format off
// NOLINTBEGIN(readability-identifier-naming)
enum class Key {
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins, Del,
  Backspace, Tab, ShiftTab, Enter, Esc, Space,
  AltQ, AltX,
  CtrlA, CtrlC, CtrlD, CtrlE, CtrlF, CtrlG, CtrlS, CtrlX, CtrlY,
};
// NOLINTEND(readability-identifier-naming)

constexpr KeyPair PairOf(Key key) {
  switch (key) {
    case Key::F1: return {0, 59};
    case Key::F2: return {0, 60};
    case Key::F3: return {0, 61};
    case Key::F4: return {0, 62};
    case Key::F5: return {0, 63};
    case Key::F6: return {0, 64};
    case Key::F7: return {0, 65};
    case Key::F8: return {0, 66};
    case Key::F9: return {0, 67};
    case Key::F10: return {0, 68};
    case Key::F11: return {0, 133};
    case Key::F12: return {0, 134};
    case Key::Home: return {0, 71};
    case Key::Up: return {0, 72};
    case Key::PgUp: return {0, 73};
    case Key::Left: return {0, 75};
    case Key::Right: return {0, 77};
    case Key::End: return {0, 79};
    case Key::Down: return {0, 80};
    case Key::PgDn: return {0, 81};
    case Key::Ins: return {0, 82};
    case Key::Del: return {0, 83};
    case Key::Backspace: return {8, 0};
    case Key::Tab: return {9, 0};
    case Key::ShiftTab: return {0, 15};
    case Key::Enter: return {13, 0};
    case Key::Esc: return {27, 0};
    case Key::Space: return {32, 0};
    case Key::AltQ: return {0, 16};
    case Key::AltX: return {0, 45};
    case Key::CtrlA: return {1, 0};
    case Key::CtrlC: return {3, 0};
    case Key::CtrlD: return {4, 0};
    case Key::CtrlE: return {5, 0};
    case Key::CtrlF: return {6, 0};
    case Key::CtrlG: return {7, 0};
    case Key::CtrlS: return {19, 0};
    case Key::CtrlX: return {24, 0};
    case Key::CtrlY: return {25, 0};
  }
  return {};
}
// clang-format on

// An extended key with a scan code no PC key has: a key the program reads but never names.
inline constexpr KeyPair kUnnamedKey{0, 0x7F};

// The pair of a typed character that code page 437 cannot hold as a letter or symbol (€, emoji, a
// frame): an extended key whose scan code (255) no PC key has. GetKey gives it as key::kUnheld,
// a character that no field allows, so that a field refuses it with a beep.
inline constexpr KeyPair kUnheldCharacter{0, 0xFF};

}  // namespace kinfolio::platform
