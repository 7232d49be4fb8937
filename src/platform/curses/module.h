#pragma once
// The curses module: the interactive mode's terminal and keyboard on ncursesw, in a shared object
// of their own (kinfolio-curses.so in a library folder beside the program's), so that the
// birthday report never loads curses. The program opens it when the interactive mode first takes
// the terminal; this header is the whole contract between the two.

#include <termios.h>

#include <string_view>

#include "platform/services.h"

namespace kinfolio::platform {

// Raised whenever the structs below change; a module of another version is refused.
inline constexpr int kCursesModuleVersion = 1;

// What the module uses of the program: its services and the signal state of the process.
struct CursesHost {
  Services* services = nullptr;
  bool (*end_requested)() = nullptr;
  bool (*terminal_gone)() = nullptr;
  void (*mark_terminal_gone)() = nullptr;
  void (*arm_terminal_rescue)(const termios& settings, std::string_view escapes) = nullptr;
  void (*disarm_terminal_rescue)() = nullptr;
  void (*install_end_signal_handlers)() = nullptr;
};

// What the module gives the program.
struct CursesModule {
  ScreenTerminal* terminal = nullptr;
  Keyboard* keyboard = nullptr;
  void (*ring)() = nullptr;  // rings the terminal bell while the terminal is started
  // Whether the user's abort key is among the keys typed, or the run is to end
  // (CursesKeyboard::AbortKeyTyped).
  bool (*abort_key_typed)() = nullptr;
};

// The one function the module exports, under kCursesModuleEntry. Nullptr when `version` is not
// the module's own.
using CursesModuleEntry = const CursesModule* (*)(int version, const CursesHost* host);
inline constexpr char kCursesModuleEntry[] = "KinfolioCursesModule";

}  // namespace kinfolio::platform
