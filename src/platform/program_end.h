#pragma once
// The end of the program: a chain of exit handlers run newest first, each at most once, on every
// end (normal, fatal, user abort, a signal). A fatal end inside a handler ends the program at
// once, skipping the rest of the chain; the terminal is given back in every case.

#include <string_view>

#include "platform/services.h"

namespace kinfolio::platform {

using ExitHandler = void (*)();

// Adds a handler to the chain; it runs before every handler installed earlier.
void InstallExitHandler(ExitHandler handler);

// Runs the handlers that have not run yet, gives the terminal back and ends the process with
// `status`. Called from inside a handler, it ends at once without running the rest, with the
// status of that call.
[[noreturn]] void EndProgram(ExitStatus status = ExitStatus::kSuccess);

// Writes the message and a line break on standard error and ends the program with `status`: the
// fatal end of the start-up, the report, the export, the import and the sync.
[[noreturn]] void FatalExit(std::string_view message, ExitStatus status = ExitStatus::kError);

// True while the exit handlers are running.
bool RunningExitHandlers();

// Forgets every installed handler (tests start each case from a clean chain).
void ResetExitHandlers();

}  // namespace kinfolio::platform
