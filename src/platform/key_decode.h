#pragma once
// Terminal keys, as ncurses reports them, decoded into the PC keyboard's (character, scan code)
// pairs. This is the only place that knows which terminal key is which PC key.

#include <array>
#include <cstdint>
#include <optional>

#include "platform/keys.h"

namespace kinfolio::platform {

// The ncurses key codes the decoder knows (their values are checked against <curses.h>).
namespace curses_key {
inline constexpr int kDown = 0402;
inline constexpr int kUp = 0403;
inline constexpr int kLeft = 0404;
inline constexpr int kRight = 0405;
inline constexpr int kHome = 0406;
inline constexpr int kBackspace = 0407;
inline constexpr int kF0 = 0410;  // function key n is kF0 + n
inline constexpr int kDeleteChar = 0512;
inline constexpr int kInsertChar = 0513;
inline constexpr int kNextPage = 0522;
inline constexpr int kPreviousPage = 0523;
inline constexpr int kEnter = 0527;
inline constexpr int kKeypadUpperLeft = 0534;   // keypad Home
inline constexpr int kKeypadUpperRight = 0535;  // keypad PgUp
inline constexpr int kKeypadLowerLeft = 0537;   // keypad End
inline constexpr int kKeypadLowerRight = 0540;  // keypad PgDn
inline constexpr int kEnd = 0550;
inline constexpr int kResize = 0632;
}  // namespace curses_key

// One input from the terminal: a key code (get_wch said KEY_CODE_YES) or a character.
struct TerminalKey {
  bool function_key = false;
  std::uint32_t code = 0;
};

struct FunctionKeyRow {
  int curses_code;
  KeyPair pair;
};

// Every function key the PC program knows, with its pair.
inline constexpr std::array<FunctionKeyRow, 26> kFunctionKeys = {{
    {curses_key::kF0 + 1, {0, 59}},
    {curses_key::kF0 + 2, {0, 60}},
    {curses_key::kF0 + 3, {0, 61}},
    {curses_key::kF0 + 4, {0, 62}},
    {curses_key::kF0 + 5, {0, 63}},
    {curses_key::kF0 + 6, {0, 64}},
    {curses_key::kF0 + 7, {0, 65}},
    {curses_key::kF0 + 8, {0, 66}},
    {curses_key::kF0 + 9, {0, 67}},
    {curses_key::kF0 + 10, {0, 68}},
    {curses_key::kHome, {0, 71}},
    {curses_key::kKeypadUpperLeft, {0, 71}},
    {curses_key::kUp, {0, 72}},
    {curses_key::kPreviousPage, {0, 73}},
    {curses_key::kKeypadUpperRight, {0, 73}},
    {curses_key::kLeft, {0, 75}},
    {curses_key::kRight, {0, 77}},
    {curses_key::kEnd, {0, 79}},
    {curses_key::kKeypadLowerLeft, {0, 79}},
    {curses_key::kDown, {0, 80}},
    {curses_key::kNextPage, {0, 81}},
    {curses_key::kKeypadLowerRight, {0, 81}},
    {curses_key::kInsertChar, {0, 82}},
    {curses_key::kDeleteChar, {0, 83}},
    {curses_key::kBackspace, {8, 0}},
    {curses_key::kEnter, {13, 0}},
}};

// The PC pair of a terminal key, or nothing for a key the PC program does not have (an unknown
// function key, a resize, a NUL, a character beyond ASCII such as multi-byte UTF-8 input).
constexpr std::optional<KeyPair> DecodeTerminalKey(TerminalKey key) {
  if (key.function_key) {
    for (const FunctionKeyRow& row : kFunctionKeys) {
      if (static_cast<std::uint32_t>(row.curses_code) == key.code) return row.pair;
    }
    return std::nullopt;
  }
  switch (key.code) {
    case 0:
      return std::nullopt;
    case 10:
    case 13:
      return KeyPair{13, 0};
    case 127:
      return KeyPair{8, 0};
    default:
      break;
  }
  if (key.code < 127) return KeyPair{static_cast<std::uint8_t>(key.code), 0};
  return std::nullopt;
}

}  // namespace kinfolio::platform
