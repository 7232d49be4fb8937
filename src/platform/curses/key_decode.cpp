/*
 * Compile-time proof that the curses_key constants equal ncurses' own KEY_ macros, so that codes
 * read from wget_wch or given to define_key mean the same on both sides. Nothing here runs; a
 * value that differs stops the build.
 */
#include "platform/key_decode.h"

#include <curses.h>

namespace kinfolio::platform {

static_assert(curses_key::kDown == KEY_DOWN);
static_assert(curses_key::kUp == KEY_UP);
static_assert(curses_key::kLeft == KEY_LEFT);
static_assert(curses_key::kRight == KEY_RIGHT);
static_assert(curses_key::kHome == KEY_HOME);
static_assert(curses_key::kBackspace == KEY_BACKSPACE);
static_assert(curses_key::kF0 == KEY_F0);
// Function keys are numbered upwards from kF0, so F10 is kF0 + 10.
static_assert(curses_key::kF0 + 10 == KEY_F(10));
static_assert(curses_key::kDeleteChar == KEY_DC);
static_assert(curses_key::kInsertChar == KEY_IC);
static_assert(curses_key::kNextPage == KEY_NPAGE);
static_assert(curses_key::kPreviousPage == KEY_PPAGE);
static_assert(curses_key::kEnter == KEY_ENTER);
static_assert(curses_key::kKeypadUpperLeft == KEY_A1);
static_assert(curses_key::kKeypadUpperRight == KEY_A3);
static_assert(curses_key::kKeypadLowerLeft == KEY_C1);
static_assert(curses_key::kKeypadLowerRight == KEY_C3);
static_assert(curses_key::kEnd == KEY_END);
static_assert(curses_key::kResize == KEY_RESIZE);

}  // namespace kinfolio::platform
