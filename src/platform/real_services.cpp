#include "platform/real_services.h"

#include <unistd.h>

#include "platform/printer_channel.h"
#include "platform/services.h"
#include "platform/signals.h"

namespace kinfolio::platform {

void InstallRealServices() {
  static ScreenBuffer screen;
  static CursesTerminal terminal;
  static CursesKeyboard keyboard(terminal);
  static TerminalBell bell(terminal);
  static BellSpeaker speaker(bell, keyboard);
  static LocalClock clock;
  static PosixLineConsole line;
  static ProcessTerminator terminator;
  Services& sys = Sys();
  sys.screen = &screen;
  sys.terminal = &terminal;
  sys.keyboard = &keyboard;
  sys.speaker = &speaker;
  sys.clock = &clock;
  sys.line = &line;
  sys.terminator = &terminator;
  // Ctrl-C, or a terminal that is gone, ends a print that waits for its printer.
  InstallRealPrinter({STDIN_FILENO, [] { return keyboard.AbortKeyTyped(); }});
  InstallSignalHandlers();
}

}  // namespace kinfolio::platform
