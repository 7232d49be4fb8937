// The entry of the curses module. The module's code calls the program's services and signal
// state by their usual names; here those calls are passed on to the program that loaded it, so
// the process keeps one of each.

#include "platform/curses/curses_terminal.h"
#include "platform/curses/module.h"
#include "platform/signals.h"

namespace kinfolio::platform {

namespace {

const CursesHost* host = nullptr;

}  // namespace

Services& Sys() {
  return *host->services;
}

bool EndRequested() {
  return host->end_requested();
}

bool TerminalGone() {
  return host->terminal_gone();
}

void MarkTerminalGone() {
  host->mark_terminal_gone();
}

void ArmTerminalRescue(const termios& settings, std::string_view escapes) {
  host->arm_terminal_rescue(settings, escapes);
}

void DisarmTerminalRescue() {
  host->disarm_terminal_rescue();
}

void InstallEndSignalHandlers() {
  host->install_end_signal_handlers();
}

}  // namespace kinfolio::platform

extern "C" __attribute__((visibility("default"))) const kinfolio::platform::CursesModule*
KinfolioCursesModule(int version, const kinfolio::platform::CursesHost* program) {
  using namespace kinfolio::platform;
  if (version != kCursesModuleVersion || program == nullptr) return nullptr;
  host = program;
  static CursesTerminal terminal;
  static CursesKeyboard keyboard(terminal);
  static const CursesModule module{&terminal, &keyboard, [] { terminal.Ring(); },
                                   [] { return keyboard.AbortKeyTyped(); }};
  return &module;
}
