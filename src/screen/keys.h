#pragma once
// Keys as one byte, and the user's abort key.

#include <cstdint>

#include "platform/keys.h"
#include "text/key_code.h"

namespace kinfolio {

namespace key {
// A key that the program does not name: an unnamed extended key, or a typed character that code
// page 437 cannot hold. Text fields refuse it with a beep; menus ignore it; it is a key
// for "any key to continue".
inline constexpr KeyCode kNone = 0;
// A typed character that code page 437 cannot hold (€, emoji): no field takes it.
inline constexpr KeyCode kUnheld = 255;
}  // namespace key

// The extended keys the program names: F1..F10 (scan codes 59..68) and the cursor pad, Home to
// Del (71..83) without the keypad's minus (74) and centre (76).
constexpr bool NamedScanCode(std::uint8_t scan) {
  return (scan >= 59 && scan <= 68) || (scan >= 71 && scan <= 83 && scan != 74 && scan != 76);
}

// The one byte of a key pair: an ordinary key's character; for an extended key 128 + the scan
// code of a named key, kUnheld for a character code page 437 cannot hold, kNone for any other.
// Ctrl-Break, an empty key (zero character, zero scan code), is Ctrl-C.
constexpr KeyCode KeyCodeOf(platform::KeyPair pair) {
  constexpr KeyCode kCtrlBreak = 3;
  if (pair.ch != 0) return pair.ch;
  if (pair.scan == 0) return kCtrlBreak;
  if (pair.scan == platform::kUnheldCharacter.scan) return key::kUnheld;
  return NamedScanCode(pair.scan) ? static_cast<KeyCode>(128 + pair.scan) : key::kNone;
}
constexpr KeyCode KeyCodeOf(platform::Key named) {
  return KeyCodeOf(platform::PairOf(named));
}

// The keys the program reads by name, each the code of its pair in platform/keys.h.
namespace key {
inline constexpr KeyCode kCtrlA = KeyCodeOf(platform::Key::CtrlA);
inline constexpr KeyCode kCtrlC = KeyCodeOf(platform::Key::CtrlC);
inline constexpr KeyCode kCtrlD = KeyCodeOf(platform::Key::CtrlD);
inline constexpr KeyCode kCtrlE = KeyCodeOf(platform::Key::CtrlE);
inline constexpr KeyCode kCtrlF = KeyCodeOf(platform::Key::CtrlF);
inline constexpr KeyCode kCtrlG = KeyCodeOf(platform::Key::CtrlG);
inline constexpr KeyCode kBackspace = KeyCodeOf(platform::Key::Backspace);
inline constexpr KeyCode kTab = KeyCodeOf(platform::Key::Tab);
inline constexpr KeyCode kEnter = KeyCodeOf(platform::Key::Enter);
inline constexpr KeyCode kCtrlS = KeyCodeOf(platform::Key::CtrlS);
inline constexpr KeyCode kCtrlX = KeyCodeOf(platform::Key::CtrlX);
inline constexpr KeyCode kCtrlY = KeyCodeOf(platform::Key::CtrlY);
inline constexpr KeyCode kEsc = KeyCodeOf(platform::Key::Esc);
inline constexpr KeyCode kSpace = KeyCodeOf(platform::Key::Space);
inline constexpr KeyCode kF1 = KeyCodeOf(platform::Key::F1);
inline constexpr KeyCode kF2 = KeyCodeOf(platform::Key::F2);
inline constexpr KeyCode kHome = KeyCodeOf(platform::Key::Home);
inline constexpr KeyCode kUp = KeyCodeOf(platform::Key::Up);
inline constexpr KeyCode kPgUp = KeyCodeOf(platform::Key::PgUp);
inline constexpr KeyCode kLeft = KeyCodeOf(platform::Key::Left);
inline constexpr KeyCode kRight = KeyCodeOf(platform::Key::Right);
inline constexpr KeyCode kEnd = KeyCodeOf(platform::Key::End);
inline constexpr KeyCode kDown = KeyCodeOf(platform::Key::Down);
inline constexpr KeyCode kPgDn = KeyCodeOf(platform::Key::PgDn);
inline constexpr KeyCode kIns = KeyCodeOf(platform::Key::Ins);
inline constexpr KeyCode kDel = KeyCodeOf(platform::Key::Del);
}  // namespace key

// The codes the rest of the program has always known these keys by.
static_assert(key::kCtrlC == 3 && key::kEnter == 13 && key::kEsc == 27 && key::kSpace == 32);
static_assert(key::kF1 == 187 && key::kHome == 199 && key::kDel == 211);
static_assert(KeyCodeOf(platform::Key::AltQ) == key::kNone &&
              KeyCodeOf(platform::Key::F11) == key::kNone);
static_assert(KeyCodeOf(platform::kUnnamedKey) == key::kNone);

// Waits for one key and returns its code. Ctrl-C (3) never comes back: it ends the program
// through UserAbort. When the terminal is gone or an end was asked for by a signal, it ends the
// program the same way, except inside the exit handlers, where it returns Esc at once.
KeyCode GetKey();

// Writes "Program terminated by user" on the bottom line and ends the program (exit code 0).
[[noreturn]] void UserAbort();

}  // namespace kinfolio
