#include "platform/key_decode.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace kinfolio::platform {
namespace {

constexpr TerminalKey Function(int code) {
  return {true, static_cast<std::uint32_t>(code)};
}
constexpr TerminalKey Character(std::uint32_t code) {
  return {false, code};
}

struct NamedKeyCase {
  TerminalKey input;
  Key key;
};

// Each terminal key arrives as the pair the PC reports for the same key.
TEST(DecodeTerminalKey, GivesThePcPairOfEveryKnownKey) {
  const NamedKeyCase cases[] = {
      {Function(curses_key::kF0 + 1), Key::F1},
      {Function(curses_key::kF0 + 2), Key::F2},
      {Function(curses_key::kF0 + 3), Key::F3},
      {Function(curses_key::kF0 + 4), Key::F4},
      {Function(curses_key::kF0 + 5), Key::F5},
      {Function(curses_key::kF0 + 6), Key::F6},
      {Function(curses_key::kF0 + 7), Key::F7},
      {Function(curses_key::kF0 + 8), Key::F8},
      {Function(curses_key::kF0 + 9), Key::F9},
      {Function(curses_key::kF0 + 10), Key::F10},
      {Function(curses_key::kF0 + 11), Key::F11},
      {Function(curses_key::kF0 + 12), Key::F12},
      {Function(curses_key::kBackTab), Key::ShiftTab},
      {Function(curses_key::kHome), Key::Home},
      {Function(curses_key::kKeypadUpperLeft), Key::Home},
      {Function(curses_key::kEnd), Key::End},
      {Function(curses_key::kKeypadLowerLeft), Key::End},
      {Function(curses_key::kUp), Key::Up},
      {Function(curses_key::kDown), Key::Down},
      {Function(curses_key::kLeft), Key::Left},
      {Function(curses_key::kRight), Key::Right},
      {Function(curses_key::kDeleteChar), Key::Del},
      {Function(curses_key::kPreviousPage), Key::PgUp},
      {Function(curses_key::kKeypadUpperRight), Key::PgUp},
      {Function(curses_key::kNextPage), Key::PgDn},
      {Function(curses_key::kKeypadLowerRight), Key::PgDn},
      {Function(curses_key::kInsertChar), Key::Ins},
      {Function(curses_key::kBackspace), Key::Backspace},
      {Character(127), Key::Backspace},
      {Character(8), Key::Backspace},
      {Function(curses_key::kEnter), Key::Enter},
      {Character(13), Key::Enter},
      {Character(10), Key::Enter},
      {Character(9), Key::Tab},
      {Character(27), Key::Esc},
      {Character(' '), Key::Space},
      {Character(1), Key::CtrlA},
      {Character(3), Key::CtrlC},
      {Character(19), Key::CtrlS},
      {Character(25), Key::CtrlY},
  };
  for (const NamedKeyCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << (c.input.function_key ? "key code " : "character ") << c.input.code);
    const std::optional<KeyPair> pair = DecodeTerminalKey(c.input);
    ASSERT_TRUE(pair.has_value());
    EXPECT_EQ(pair->ch, PairOf(c.key).ch);
    EXPECT_EQ(pair->scan, PairOf(c.key).scan);
  }
}

TEST(DecodeTerminalKey, FunctionKeysAreExtendedKeysWithTheirScanCodes) {
  EXPECT_EQ(DecodeTerminalKey(Function(curses_key::kF0 + 1)).value().scan, 59);
  EXPECT_EQ(DecodeTerminalKey(Function(curses_key::kF0 + 10)).value().scan, 68);
  EXPECT_EQ(DecodeTerminalKey(Function(curses_key::kDown)).value().ch, 0);
  EXPECT_EQ(DecodeTerminalKey(Function(curses_key::kDown)).value().scan, 80);
}

TEST(DecodeTerminalKey, PrintableAsciiAndControlBytesAreThemselves) {
  // a Z 0 ~ *, Ctrl-Z, Ctrl-\, Ctrl-_
  for (const std::uint32_t code : {97u, 90u, 48u, 126u, 42u, 26u, 28u, 31u}) {
    SCOPED_TRACE(code);
    const std::optional<KeyPair> pair = DecodeTerminalKey(Character(code));
    ASSERT_TRUE(pair.has_value());
    EXPECT_EQ(pair->ch, code);
    EXPECT_EQ(pair->scan, 0);
  }
}

TEST(DecodeTerminalKey, WhatThePcKeyboardCannotTypeIsNoKey) {
  const TerminalKey cases[] = {
      Character(0),                   // NUL would look like the first half of an extended key
      Function(curses_key::kResize),  // handled by the keyboard itself
      Function(curses_key::kF0 + 13),
      Function('a'),  // a key code is never taken for a character
      Function(curses_key::kCharacter),
      Function(curses_key::kCharacter + 128),
  };
  for (const TerminalKey& input : cases) {
    EXPECT_FALSE(DecodeTerminalKey(input).has_value()) << input.code;
  }
}

// A character beyond ASCII, as get_wch gives it for a multi-byte UTF-8 key, is its CP437 byte.
TEST(DecodeTerminalKey, LettersAndSymbolsOfCodePage437AreTheirBytes) {
  const struct {
    char32_t typed;
    std::uint8_t byte;
  } cases[] = {
      {U'Ç', 128}, {U'ü', 129}, {U'é', 130}, {U'É', 144}, {U'Ñ', 165},
      {U'»', 175}, {U'α', 224}, {U'ß', 225}, {U'±', 241}, {U'■', 254},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.byte);
    const std::optional<KeyPair> pair = DecodeTerminalKey(Character(c.typed));
    ASSERT_TRUE(pair.has_value());
    EXPECT_EQ(pair->ch, c.byte);
    EXPECT_EQ(pair->scan, 0);
  }
}

// Characters the code page cannot hold, and its frames and PC symbols (whose bytes are control
// characters or the codes of named keys), arrive as an extended key that no name gives.
TEST(DecodeTerminalKey, OtherCharactersBeyondAsciiAreAnUnnamedExtendedKey) {
  for (const char32_t typed : {U'€', U'Ó', U'中', U'\U0001F600', U'\x80', U'\x9F', U'\u00A0', U'╔',
                               U'╗', U'░', U'▀', U'☺', U'♪', U'⌂'}) {
    SCOPED_TRACE(static_cast<std::uint32_t>(typed));
    const std::optional<KeyPair> pair = DecodeTerminalKey(Character(typed));
    ASSERT_TRUE(pair.has_value());
    EXPECT_EQ(pair->ch, kUnheldCharacter.ch);
    EXPECT_EQ(pair->scan, kUnheldCharacter.scan);
  }
  EXPECT_EQ(kUnheldCharacter.ch, 0);
  for (int k = static_cast<int>(Key::F1); k <= static_cast<int>(Key::CtrlY); ++k) {
    const KeyPair named = PairOf(static_cast<Key>(k));
    EXPECT_FALSE(named.ch == 0 && named.scan == kUnheldCharacter.scan) << k;
  }
}

// The code a table gives a terminal string; -1 when the table lacks it.
template <std::size_t N>
int CodeOf(const std::array<KeyString, N>& table, std::string_view text) {
  for (const KeyString& key : table) {
    if (key.text == text) return key.curses_code;
  }
  return -1;
}

struct StringCase {
  std::string_view text;
  KeyPair pair;
};

void ExpectStringsRead(std::span<const StringCase> cases, bool keypad) {
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.text.substr(1));
    const int code = keypad ? CodeOf(kKeypadStrings, c.text) : CodeOf(kCommonKeyStrings, c.text);
    ASSERT_NE(code, -1);
    const std::optional<KeyPair> pair = DecodeTerminalKey(Function(code));
    ASSERT_TRUE(pair.has_value());
    EXPECT_EQ(pair->ch, c.pair.ch);
    EXPECT_EQ(pair->scan, c.pair.scan);
  }
}

// The keypad in application mode, as tmux, screen and xterm send it, types what the PC keypad
// types with NumLock on.
TEST(KeypadStrings, AreTheCharactersOfThePcKeypad) {
  const StringCase cases[] = {
      {"\033OM", PairOf(Key::Enter)}, {"\033Op", {'0', 0}}, {"\033Oq", {'1', 0}},
      {"\033Or", {'2', 0}},           {"\033Ou", {'5', 0}}, {"\033Ow", {'7', 0}},
      {"\033Oy", {'9', 0}},           {"\033Ok", {'+', 0}}, {"\033Om", {'-', 0}},
      {"\033Oj", {'*', 0}},           {"\033Oo", {'/', 0}}, {"\033On", {'.', 0}},
  };
  ExpectStringsRead(cases, true);
  for (const KeyString& key : kKeypadStrings) {
    EXPECT_EQ(CodeOf(kCommonKeyStrings, key.text), -1) << key.text.substr(1);
  }
}

// What xterm, tmux, screen and the Linux console send for their cursor and function keys is
// read as those keys whatever TERM says.
TEST(CommonKeyStrings, AreTheCursorAndFunctionKeysOfCommonTerminals) {
  const StringCase cases[] = {
      {"\033OP", PairOf(Key::F1)},       {"\033[[A", PairOf(Key::F1)},
      {"\033[11~", PairOf(Key::F1)},     {"\033OQ", PairOf(Key::F2)},
      {"\033[[B", PairOf(Key::F2)},      {"\033[21~", PairOf(Key::F10)},
      {"\033[A", PairOf(Key::Up)},       {"\033OD", PairOf(Key::Left)},
      {"\033[1~", PairOf(Key::Home)},    {"\033OH", PairOf(Key::Home)},
      {"\033[4~", PairOf(Key::End)},     {"\033[F", PairOf(Key::End)},
      {"\033[3~", PairOf(Key::Del)},     {"\033[6~", PairOf(Key::PgDn)},
      {"\033[Z", PairOf(Key::ShiftTab)},
  };
  ExpectStringsRead(cases, false);
  for (const KeyString& key : kCommonKeyStrings) {
    SCOPED_TRACE(key.text.substr(1));
    EXPECT_EQ(key.text.front(), '\033');
    EXPECT_TRUE(DecodeTerminalKey(Function(key.curses_code)).has_value());
  }
}

// Esc and a key within the escape delay is Alt and that key: an extended key, never Esc.
TEST(DecodeAltKey, GivesThePcAltCodeOfTheKeyAfterEsc) {
  const struct {
    TerminalKey next;
    KeyPair pair;
  } cases[] = {
      {Character('q'), PairOf(Key::AltQ)},
      {Character('Q'), PairOf(Key::AltQ)},
      {Character('x'), PairOf(Key::AltX)},
      {Character('p'), {0, 25}},
      {Character('a'), {0, 30}},
      {Character('l'), {0, 38}},
      {Character('z'), {0, 44}},
      {Character('m'), {0, 50}},
      {Character('1'), {0, 120}},
      {Character('!'), {0, 120}},
      {Character('0'), {0, 129}},
      {Character('='), {0, 131}},
      {Character('['), {0, 26}},
      {Character('"'), {0, 40}},
      {Character('\\'), {0, 43}},
      {Character('|'), {0, 43}},
      {Character('/'), {0, 53}},
      {Character('?'), {0, 53}},
      {Character(13), {0, 28}},
      {Character(10), {0, 28}},
      {Character(127), {0, 14}},
      {Character(27), {0, 1}},
      {Character(' '), PairOf(Key::Space)},
      {Character(3), PairOf(Key::CtrlC)},  // the interrupt key is never swallowed
      {Character(1), kUnnamedKey},
      {Character(0xE9), kUnnamedKey},  // Alt-é: a letter beyond ASCII is never an Alt code
      {Function(curses_key::kUp), kUnnamedKey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.next.code);
    const KeyPair pair = DecodeAltKey(c.next);
    EXPECT_EQ(pair.ch, c.pair.ch);
    EXPECT_EQ(pair.scan, c.pair.scan);
  }
}

}  // namespace
}  // namespace kinfolio::platform
