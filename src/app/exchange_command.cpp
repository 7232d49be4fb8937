/*
 * Turns the words of an export or import command line into one TransferCommand and hands it to the
 * transfer code. IsExchangeCommand decides whether the line belongs here, and RunExchangeCommand
 * then parses it, settles the data file name and runs the transfer. A refused line ends the
 * program inside the parser, so a command that comes back has a format and, for an import, a file.
 */
#include "app/exchange_command.h"

#include "app/start.h"
#include "store/book_file.h"
#include "transfer/transfer.h"

namespace kinfolio {

namespace {

constexpr std::string_view kNeedsFile = "Kinfolio: --import needs the name of a file to read.";
constexpr std::string_view kOneCommand = "Kinfolio: give one --export or one --import.";
constexpr std::string_view kDryRunOnlyImport = "Kinfolio: --dry-run goes with --import.";

// Reads the command line of an export or import, or refuses it.
transfer::TransferCommand ParseExchangeCommand(std::span<const std::string_view> arguments) {
  transfer::TransferCommand command;
  bool have_command = false;
  bool want_file = false;
  DataFileName.clear();
  for (const std::string_view argument : arguments) {
    if (want_file) {  // the word after --import=FORMAT, whatever it looks like
      command.File = argument;
      want_file = false;
      continue;
    }
    const bool is_export = argument.starts_with("--export=");
    const bool is_import = argument.starts_with("--import=");
    if (is_export || is_import) {
      // Both prefixes are nine characters long, so "--export=csv" leaves "csv". The direction is
      // passed along because the formats offered for import and export differ.
      const transfer::Format* format = transfer::FormatNamed(argument.substr(9), is_import);
      if (!format) {
        RefuseCommandLine(kUnknownOption, argument);
      }
      if (have_command) {
        RefuseCommandLine(kOneCommand, argument);
      }
      have_command = true;
      command.Import = is_import;
      command.Kind = format;
      want_file = is_import;
    } else if (argument == "--dry-run") {
      command.DryRun = true;
    } else if (TakeDataFileOption(argument)) {
      // DataFileName is set: the last /F wins.
    } else {
      RefuseCommandLine(kUnknownOption, argument);
    }
  }
  // When IsExchangeCommand has claimed the line, only --dry-run can lead here: an --export or
  // --import without a format was already refused as unknown.
  if (!have_command) {
    RefuseCommandLine(kDryRunOnlyImport, "--dry-run");
  }
  // An empty name means that --import was the last word or that the word after it was empty.
  if (command.Import && command.File.empty()) {
    RefuseCommandLine(kNeedsFile, arguments.back());
  }
  // Tested after the loop so that --dry-run may stand before or after --import.
  if (command.DryRun && !command.Import) {
    RefuseCommandLine(kDryRunOnlyImport, "--dry-run");
  }
  return command;
}

}  // namespace

bool IsExchangeCommand(std::span<const std::string_view> arguments) {
  for (const std::string_view argument : arguments) {
    if (argument.starts_with("--export") || argument.starts_with("--import") ||
        argument == "--dry-run") {
      return true;
    }
  }
  return false;
}

void RunExchangeCommand(std::span<const std::string_view> arguments) {
  const transfer::TransferCommand command = ParseExchangeCommand(arguments);
  // The environment is read only when no /F gave a name, so KINFOLIO may be unset otherwise.
  if (DataFileName.empty()) EnvironmentDataFileName();
  transfer::RunTransfer(command);
}

}  // namespace kinfolio
