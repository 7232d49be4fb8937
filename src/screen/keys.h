#pragma once
// Keys as one byte, and the user's abort key.

#include <cstdint>

#include "text/key_code.h"

namespace kinfolio {

namespace key {
// A key that the program does not name: an unnamed extended key, or a typed character that code
// page 437 cannot hold. Text fields refuse it with a beep; menus ignore it; it is a key
// for "any key to continue".
inline constexpr KeyCode kNone = 0;
// A typed character that code page 437 cannot hold (€, emoji): no field takes it.
inline constexpr KeyCode kUnheld = 255;
inline constexpr KeyCode kCtrlA = 1;
inline constexpr KeyCode kCtrlC = 3;
inline constexpr KeyCode kCtrlD = 4;
inline constexpr KeyCode kCtrlE = 5;
inline constexpr KeyCode kCtrlF = 6;
inline constexpr KeyCode kCtrlG = 7;
inline constexpr KeyCode kBackspace = 8;
inline constexpr KeyCode kTab = 9;
inline constexpr KeyCode kEnter = 13;
inline constexpr KeyCode kCtrlS = 19;
inline constexpr KeyCode kCtrlX = 24;
inline constexpr KeyCode kCtrlY = 25;
inline constexpr KeyCode kEsc = 27;
inline constexpr KeyCode kSpace = 32;
inline constexpr KeyCode kF1 = 187;
inline constexpr KeyCode kF2 = 188;
inline constexpr KeyCode kHome = 199;
inline constexpr KeyCode kUp = 200;
inline constexpr KeyCode kPgUp = 201;
inline constexpr KeyCode kLeft = 203;
inline constexpr KeyCode kRight = 205;
inline constexpr KeyCode kEnd = 207;
inline constexpr KeyCode kDown = 208;
inline constexpr KeyCode kPgDn = 209;
inline constexpr KeyCode kIns = 210;
inline constexpr KeyCode kDel = 211;
}  // namespace key

// Waits for one key and returns its code. Ctrl-C (3) never comes back: it ends the program
// through UserAbort. When the terminal is gone or an end was asked for by a signal, it ends the
// program the same way, except inside the exit handlers, where it returns Esc at once.
KeyCode GetKey();

// Writes "Program terminated by user" on the bottom line and ends the program (exit code 0).
[[noreturn]] void UserAbort();

}  // namespace kinfolio
