#pragma once
// The command line: the DOS options of the book's two modes (/I, /D<number>, /B, /F<filename>)
// in their order, beside the long options of the export, the import and the sync, read as GNU
// tools read theirs.

#include <span>
#include <string_view>

#include "transfer/sync.h"
#include "transfer/transfer.h"

namespace kinfolio {

// What the command line asks for.
enum class CommandLine {
  kRun,       // a mode, with the settings filled
  kAnswered,  // --help or --version, already answered
  kRefused,   // nothing: an argument was refused and the usage text shown
};

// The mode a command line runs.
enum class Mode {
  kBook,  // the reminder or, with InteractiveRequested, the interactive mode
  kTransfer,
  kSync,
};

struct Command {
  Mode Run = Mode::kBook;
  transfer::TransferCommand Transfer;
  transfer::SyncCommand Sync;
};

// Fills the settings and `command` from the arguments, or answers --help (-h) and --version, or
// shows the usage text for the first argument it refuses.
CommandLine ParseCommandLine(std::span<const std::string_view> arguments, Command& command);

}  // namespace kinfolio
