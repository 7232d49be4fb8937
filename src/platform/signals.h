#pragma once
// Signals of the process: the user's end signals only raise a flag that the key waits turn into
// an ordinary abort; crash signals give the terminal back and then take their default course.

#include <signal.h>

#include <string_view>

#include "platform/services.h"

struct termios;

namespace kinfolio::platform {

// Ignores SIGPIPE and SIGXFSZ (a failing write is an error result), installs the end and crash
// handlers.
void InstallSignalHandlers();

// Installs the handlers of SIGHUP, SIGTERM, SIGINT and SIGQUIT again (ncurses puts in its own).
void InstallEndSignalHandlers();

// What an end signal does besides being noted, for a run without a screen to give back (the
// export and the import). NoteEndSignals, the start's choice: nothing more. EndAtOnceOnSignal:
// it ends the process at once, from inside its handler and without the exit handlers, with
// 128 + the signal's number, or with `status`; for the stretches of a run where nothing is left
// half done, so that no stuck read or write can hold up the end.
void NoteEndSignals();
void EndAtOnceOnSignal();
void EndAtOnceOnSignal(ExitStatus status);

// True while an end signal ends the process from its handler (EndAtOnceOnSignal): nothing may be
// held back then that the end would lose.
bool EndsAtOnceOnSignal();

// True once SIGHUP, SIGTERM, SIGINT or SIGQUIT has arrived.
bool EndRequested();
// The number of the end signal that arrived last; 0 when none has.
int EndSignal();

// True once the terminal is gone: SIGHUP, or an end of input or I/O error on it.
bool TerminalGone();
// Records that the terminal is gone (an end of input or an I/O error was seen).
void MarkTerminalGone();

// For the length of a wait for a key of the line console: SIGCONT (the job was stopped and goes
// on; meanwhile the shell may have put the terminal in another mode) is noted, and SIGCONT and
// the end signals are held back everywhere but inside WaitForInput, so that none can slip in
// between a check and the wait.
class KeyWaitSignals {
 public:
  KeyWaitSignals();
  ~KeyWaitSignals();
  KeyWaitSignals(const KeyWaitSignals&) = delete;
  KeyWaitSignals& operator=(const KeyWaitSignals&) = delete;

  // True once for every run of SIGCONTs since the last call.
  bool Continued();
  // Waits until `fd` can be read; false when a signal came first or the wait failed (errno
  // tells which: EINTR for a signal).
  bool WaitForInput(int fd);

 private:
  sigset_t saved_mask_{};
  struct sigaction saved_continue_ {};
};

// From now on a crash signal puts back these terminal settings and writes these escape
// sequences to standard output before the process dies.
void ArmTerminalRescue(const ::termios& settings, std::string_view escapes);
// The terminal is given back; a crash no longer touches it.
void DisarmTerminalRescue();

}  // namespace kinfolio::platform
