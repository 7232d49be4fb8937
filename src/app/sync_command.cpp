/*
 * Parses a sync command line into a folder and a dry-run flag, then runs the sync on the chosen
 * data file. Refusals end the program during parsing, before the environment or any book is
 * touched.
 */
#include "app/sync_command.h"

#include <algorithm>
#include <string>

#include "app/start.h"
#include "store/book_file.h"
#include "transfer/sync.h"

namespace kinfolio {

namespace {

constexpr std::string_view kNeedsFolder = "Kinfolio: --sync needs the name of a folder.";

transfer::SyncCommand ParseSyncCommand(std::span<const std::string_view> arguments) {
  transfer::SyncCommand command;
  bool have_folder = false;
  DataFileName.clear();
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--sync") {
      // This refuses a second --sync, and also a --sync with no word after it, which keeps the
      // index below within the arguments.
      if (have_folder || i + 1 == arguments.size()) RefuseCommandLine(kNeedsFolder, argument);
      command.Folder = std::string(arguments[++i]);  // the next word, whatever it looks like
      have_folder = true;
    } else if (argument == "--dry-run") {
      command.DryRun = true;
    } else if (TakeDataFileOption(argument)) {
      // DataFileName is set: the last /F wins.
    } else {
      RefuseCommandLine(kUnknownOption, argument);
    }
  }
  // Catches a folder given as an empty word, which the loop accepts.
  if (command.Folder.empty()) RefuseCommandLine(kNeedsFolder, "--sync");
  return command;
}

}  // namespace

bool IsSyncCommand(std::span<const std::string_view> arguments) {
  // Only the exact word counts, so "--sync=DIR" is not claimed here.
  return std::find(arguments.begin(), arguments.end(), "--sync") != arguments.end();
}

void RunSyncCommand(std::span<const std::string_view> arguments) {
  const transfer::SyncCommand command = ParseSyncCommand(arguments);
  if (DataFileName.empty()) EnvironmentDataFileName();
  transfer::RunSync(command);
}

}  // namespace kinfolio
