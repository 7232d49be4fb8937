#pragma once
// Terminal keys, as ncurses reports them, decoded into the PC keyboard's (character, scan code)
// pairs. This is the only place that knows which terminal key is which PC key.

#include <array>
#include <cstdint>
#include <optional>

#include "platform/keys.h"
#include "text/cp437.h"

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

// Every terminal function key that is a PC key, with its pair.
inline constexpr std::array<FunctionKeyRow, 26> kFunctionKeys = {{
    {curses_key::kF0 + 1, PairOf(Key::F1)},
    {curses_key::kF0 + 2, PairOf(Key::F2)},
    {curses_key::kF0 + 3, PairOf(Key::F3)},
    {curses_key::kF0 + 4, PairOf(Key::F4)},
    {curses_key::kF0 + 5, PairOf(Key::F5)},
    {curses_key::kF0 + 6, PairOf(Key::F6)},
    {curses_key::kF0 + 7, PairOf(Key::F7)},
    {curses_key::kF0 + 8, PairOf(Key::F8)},
    {curses_key::kF0 + 9, PairOf(Key::F9)},
    {curses_key::kF0 + 10, PairOf(Key::F10)},
    {curses_key::kHome, PairOf(Key::Home)},
    {curses_key::kKeypadUpperLeft, PairOf(Key::Home)},
    {curses_key::kUp, PairOf(Key::Up)},
    {curses_key::kPreviousPage, PairOf(Key::PgUp)},
    {curses_key::kKeypadUpperRight, PairOf(Key::PgUp)},
    {curses_key::kLeft, PairOf(Key::Left)},
    {curses_key::kRight, PairOf(Key::Right)},
    {curses_key::kEnd, PairOf(Key::End)},
    {curses_key::kKeypadLowerLeft, PairOf(Key::End)},
    {curses_key::kDown, PairOf(Key::Down)},
    {curses_key::kNextPage, PairOf(Key::PgDn)},
    {curses_key::kKeypadLowerRight, PairOf(Key::PgDn)},
    {curses_key::kInsertChar, PairOf(Key::Ins)},
    {curses_key::kDeleteChar, PairOf(Key::Del)},
    {curses_key::kBackspace, PairOf(Key::Backspace)},
    {curses_key::kEnter, PairOf(Key::Enter)},
}};

// The pair of a typed character that code page 437 cannot hold as a letter or symbol (€, emoji, a
// frame): an extended key that the program does not name, so that every field refuses it.
inline constexpr KeyPair kUnheldCharacter{0, 0xFF};

// The PC pair of a terminal key, or nothing for a key the PC keyboard does not have (an unknown
// function key, a resize, a NUL). A character beyond ASCII (get_wch gives the whole character of
// a multi-byte UTF-8 key) is its CP437 byte when that is a letter or symbol, else kUnheldCharacter.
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
      return PairOf(Key::Enter);
    case 127:
      return PairOf(Key::Backspace);
    default:
      break;
  }
  if (key.code < 127) return KeyPair{static_cast<std::uint8_t>(key.code), 0};
  const std::optional<std::uint8_t> byte = Cp437FromUnicode(static_cast<char32_t>(key.code));
  if (byte && IsTypedCp437Letter(*byte)) return KeyPair{*byte, 0};
  return kUnheldCharacter;
}

}  // namespace kinfolio::platform
