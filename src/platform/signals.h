#pragma once
// Signals of the process: the user's end signals only raise a flag that the key waits turn into
// an ordinary abort; crash signals give the terminal back and then take their default course.

#include <termios.h>

#include <string_view>

namespace kinfolio::platform {

// Ignores SIGPIPE and SIGXFSZ (a failing write is an error result), installs the end and crash
// handlers.
void InstallSignalHandlers();

// Installs the handlers of SIGHUP, SIGTERM, SIGINT and SIGQUIT again (ncurses puts in its own).
void InstallEndSignalHandlers();

// True once SIGHUP, SIGTERM, SIGINT or SIGQUIT has arrived.
bool EndRequested();

// True once the terminal is gone: SIGHUP, or an end of input or I/O error on it.
bool TerminalGone();
// Records that the terminal is gone (an end of input or an I/O error was seen).
void MarkTerminalGone();

// From now on a crash signal puts back these terminal settings and writes these escape
// sequences to standard output before the process dies.
void ArmTerminalRescue(const termios& settings, std::string_view escapes);
// The terminal is given back; a crash no longer touches it.
void DisarmTerminalRescue();

}  // namespace kinfolio::platform
