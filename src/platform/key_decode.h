#pragma once
// Terminal keys, as ncurses reports them, decoded into the PC keyboard's (character, scan code)
// pairs. This is the only place that knows which terminal key is which PC key.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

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
inline constexpr int kBackTab = 0541;
inline constexpr int kEnd = 0550;
inline constexpr int kResize = 0632;
// Codes of our own, far above those ncurses gives the terminfo entry's keys, for terminal strings
// that stand for a character: kCharacter + the character.
inline constexpr int kCharacter = 0x4000;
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
inline constexpr std::array<FunctionKeyRow, 29> kFunctionKeys = {{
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
    {curses_key::kF0 + 11, PairOf(Key::F11)},
    {curses_key::kF0 + 12, PairOf(Key::F12)},
    {curses_key::kBackTab, PairOf(Key::ShiftTab)},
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

// A string a terminal sends for one key, and the ncurses code it is read as.
struct KeyString {
  std::string_view text;
  int curses_code;
};

constexpr int CharacterCode(char ch) {
  return curses_key::kCharacter + ch;
}

// The keypad in application mode (tmux, screen and xterm put it there with the keypad on), read as
// the PC keypad with NumLock on reads: its characters. They replace what the terminfo entry says
// (xterm's names keypad 1 and 7 as the corners of a cursor pad, tmux's and screen's lack them).
inline constexpr std::array<KeyString, 16> kKeypadStrings = {{
    {"\033OM", CharacterCode('\r')},
    {"\033Op", CharacterCode('0')},
    {"\033Oq", CharacterCode('1')},
    {"\033Or", CharacterCode('2')},
    {"\033Os", CharacterCode('3')},
    {"\033Ot", CharacterCode('4')},
    {"\033Ou", CharacterCode('5')},
    {"\033Ov", CharacterCode('6')},
    {"\033Ow", CharacterCode('7')},
    {"\033Ox", CharacterCode('8')},
    {"\033Oy", CharacterCode('9')},
    {"\033Ok", CharacterCode('+')},
    {"\033Om", CharacterCode('-')},
    {"\033Oj", CharacterCode('*')},
    {"\033Oo", CharacterCode('/')},
    {"\033On", CharacterCode('.')},
}};

// What xterm, tmux, screen, rxvt and the Linux console send for the cursor and function keys. An
// entry names only its own terminal's strings, and a terminal in another one's window (TERM=linux
// in a tmux pane) sends those of the window; each is read as its key unless the entry gives the
// string a meaning of its own.
inline constexpr std::array<KeyString, 42> kCommonKeyStrings = {{
    {"\033[A", curses_key::kUp},
    {"\033OA", curses_key::kUp},
    {"\033[B", curses_key::kDown},
    {"\033OB", curses_key::kDown},
    {"\033[C", curses_key::kRight},
    {"\033OC", curses_key::kRight},
    {"\033[D", curses_key::kLeft},
    {"\033OD", curses_key::kLeft},
    {"\033[H", curses_key::kHome},
    {"\033OH", curses_key::kHome},
    {"\033[1~", curses_key::kHome},
    {"\033[7~", curses_key::kHome},
    {"\033[F", curses_key::kEnd},
    {"\033OF", curses_key::kEnd},
    {"\033[4~", curses_key::kEnd},
    {"\033[8~", curses_key::kEnd},
    {"\033[2~", curses_key::kInsertChar},
    {"\033[3~", curses_key::kDeleteChar},
    {"\033[5~", curses_key::kPreviousPage},
    {"\033[6~", curses_key::kNextPage},
    {"\033OP", curses_key::kF0 + 1},
    {"\033OQ", curses_key::kF0 + 2},
    {"\033OR", curses_key::kF0 + 3},
    {"\033OS", curses_key::kF0 + 4},
    {"\033[11~", curses_key::kF0 + 1},
    {"\033[12~", curses_key::kF0 + 2},
    {"\033[13~", curses_key::kF0 + 3},
    {"\033[14~", curses_key::kF0 + 4},
    {"\033[[A", curses_key::kF0 + 1},
    {"\033[[B", curses_key::kF0 + 2},
    {"\033[[C", curses_key::kF0 + 3},
    {"\033[[D", curses_key::kF0 + 4},
    {"\033[[E", curses_key::kF0 + 5},
    {"\033[15~", curses_key::kF0 + 5},
    {"\033[17~", curses_key::kF0 + 6},
    {"\033[18~", curses_key::kF0 + 7},
    {"\033[19~", curses_key::kF0 + 8},
    {"\033[20~", curses_key::kF0 + 9},
    {"\033[21~", curses_key::kF0 + 10},
    {"\033[23~", curses_key::kF0 + 11},
    {"\033[24~", curses_key::kF0 + 12},
    {"\033[Z", curses_key::kBackTab},
}};

// The PC's Alt code of the key that types an ASCII character on a US keyboard: the key's scan
// code, except the digit row, whose Alt codes are 120 to 131. 0 where Alt and that key give no
// key of its own.
constexpr std::uint8_t AltScanCode(std::uint32_t ch) {
  constexpr std::string_view kDigitRow = "1234567890-=";
  constexpr std::string_view kShiftedDigitRow = "!@#$%^&*()_+";
  // Scan codes 16 to 53, one character per key (a blank where the key types no character).
  constexpr std::string_view kKeys = "qwertyuiop[]  asdfghjkl;'` \\zxcvbnm,./";
  constexpr std::string_view kShiftedKeys = "QWERTYUIOP{}  ASDFGHJKL:\"~ |ZXCVBNM<>?";
  static_assert(kKeys.size() == 53 - 16 + 1 && kShiftedKeys.size() == kKeys.size());
  if (ch > 127) return 0;
  const char c = static_cast<char>(ch);
  for (const std::string_view row : {kDigitRow, kShiftedDigitRow}) {
    if (const auto at = row.find(c); at != std::string_view::npos)
      return static_cast<std::uint8_t>(120 + at);
  }
  for (const std::string_view row : {kKeys, kShiftedKeys}) {
    if (const auto at = row.find(c); at != std::string_view::npos && c != ' ')
      return static_cast<std::uint8_t>(16 + at);
  }
  switch (c) {
    case '\r':
    case '\n':
      return 28;  // Alt-Enter
    case '\t':
      return 165;  // Alt-Tab
    case '\b':
    case 127:
      return 14;  // Alt-Backspace
    case 27:
      return 1;  // Alt-Esc
    default:
      return 0;
  }
}

// The key of Esc followed, within the escape delay, by `next`: Alt and that key. The PC gives
// Alt with a letter, a digit, a punctuation key, Enter, Tab, Backspace or Esc as an extended key
// with the key's Alt code; Alt-Space is a space. Ctrl-C stays the interrupt key; Alt with any
// other key (a control character, a function key, a letter beyond ASCII) is an extended key
// the program does not name.
constexpr KeyPair DecodeAltKey(TerminalKey next) {
  if (!next.function_key) {
    if (next.code == ' ') return PairOf(Key::Space);
    if (next.code == 3) return PairOf(Key::CtrlC);
    if (const std::uint8_t scan = AltScanCode(next.code); scan != 0) return {0, scan};
  }
  return kUnnamedKey;
}

// The PC pair of a terminal key, or nothing for a key the PC keyboard does not have (an unknown
// function key, a resize, a NUL). A character beyond ASCII (get_wch gives the whole character of
// a multi-byte UTF-8 key) is its CP437 byte when that is a letter or symbol, else kUnheldCharacter.
constexpr std::optional<KeyPair> DecodeTerminalKey(TerminalKey key) {
  if (key.function_key) {
    if (key.code > static_cast<std::uint32_t>(curses_key::kCharacter) &&
        key.code < static_cast<std::uint32_t>(curses_key::kCharacter + 128)) {
      return DecodeTerminalKey({false, key.code - curses_key::kCharacter});
    }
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
