// The services of a Linux terminal: the screen and the keyboard from the curses module, line
// output on standard output and error, the bell, the local clock and the process end.

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/bell_speaker.h"
#include "platform/environment.h"
#include "platform/line_console.h"
#include "platform/module_terminal.h"
#include "platform/printer_channel.h"
#include "platform/services.h"
#include "platform/signals.h"

namespace kinfolio::platform {

namespace {

// The local date from the system clock.
class LocalClock : public Clock {
 public:
  Date Today() override {
    const time_t now = time(nullptr);
    tm local{};
    if (localtime_r(&now, &local) == nullptr) return Date{};
    return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday};
  }
};

class ProcessEnvironment : public Environment {
 public:
  std::string Value(std::string_view name) override { return EnvironmentValue(name); }
};

class ProcessTerminator : public Terminator {
 public:
  [[noreturn]] void Finish(ExitStatus status) override {
    std::fflush(nullptr);
    std::exit(static_cast<int>(status));
  }
};

// Opens /dev/null on each of standard input, output and error that is closed, so that no file
// the program opens later (the book above all) can take one of their numbers and receive what
// is written there. True when standard output was closed: an export's product must not go to
// the stand-in.
bool FillClosedStandardDescriptors() {
  bool output_was_closed = false;
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) output_was_closed = true;
    const int null = open("/dev/null", O_RDWR | O_NOCTTY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
  return output_was_closed;
}

}  // namespace

void InstallRealServices() {
  const bool output_was_closed = FillClosedStandardDescriptors();
  static ScreenBuffer screen;
  static ModuleTerminal terminal;
  static ModuleKeyboard keyboard(terminal);
  static PosixLineConsole line(output_was_closed);
  static TerminalBell bell(terminal, line);
  static BellSpeaker speaker(bell, keyboard);
  static LocalClock clock;
  static ProcessTerminator terminator;
  static ProcessEnvironment environment;
  Services& sys = Sys();
  sys.screen = &screen;
  sys.terminal = &terminal;
  sys.keyboard = &keyboard;
  sys.speaker = &speaker;
  sys.clock = &clock;
  sys.line = &line;
  sys.terminator = &terminator;
  sys.environment = &environment;
  // Ctrl-C, or a terminal that is gone, ends a print that waits for its printer.
  InstallRealPrinter({STDIN_FILENO, [] { return keyboard.AbortKeyTyped(); }});
  InstallSignalHandlers();
}

}  // namespace kinfolio::platform
