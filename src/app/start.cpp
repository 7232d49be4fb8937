/*
 * Takes the program from its arguments to the mode that runs, and writes the help, version and
 * usage texts. RunProgram parses the command line first, then makes sure DataFileName is filled,
 * and only then starts the book, transfer or sync mode. A name from /F comes before the
 * environment, which is asked only when the parse left the name empty. Help and version go out
 * through the line service's Write, a refusal through its WriteError.
 */
#include "app/start.h"

#include <array>
#include <cstddef>
#include <string>

#include "app/command_line.h"
#include "app/settings.h"
#include "common/windows.h"
#include "interactive/interactive.h"
#include "listing/list_command.h"
#include "platform/program_end.h"
#include "platform/services.h"
#include "reminder/report.h"
#include "reminder/report_book.h"
#include "screen/beep.h"
#include "store/book_file.h"
#include "transfer/sync.h"
#include "transfer/transfer.h"

namespace kinfolio {

namespace {

// Shown for a variable that is set but empty as well, since only the emptiness of the value is
// tested.
constexpr std::string_view kNoEnvironment =
    "Kinfolio: [906] - Environment variable KINFOLIO not defined.";
// The usage text begins and ends with the program's title, indented by this many blanks.
constexpr std::size_t kTitleIndent = 7;
// Carries its own line end because ShowVersion writes it unchanged.
constexpr std::string_view kVersion = "kinfolio 1.0\n";

// The usage text after its error line (lines 3 to 21).
constexpr std::array<std::string_view, 19> kUsageBody = {
    "Usage:",
    "  Kinfolio /I [/B] [/F<filename>]",
    "  Kinfolio [ [/D<number>] [/B] [/F<filename>] ]",
    "",
    "  Options:",
    "    /I                  ; Interactive mode for adding, searching",
    "                          editing, viewing or printing data.",
    "    /D<number>          ; Report any birthdays occurring <number>",
    "                          days ahead. 0<=NUMBER<=255, default is 7.",
    "    /B                  ; Use BIOS writes. Useful for multitasking",
    "                          environment. Default is BIOS writes off.",
    "    /F<filename>        ; Specifies <filename> as data file.",
    "                          Default file is \\KINFOLIO\\KINFOLIO.DAT.",
    "  Examples: ",
    "    Kinfolio            ; Scan ahead 7 days for a birthday.",
    "    Kinfolio /D50       ; Scan ahead 50 days for a birthday.",
    "    Kinfolio /I         ; Go into interactive mode.",
    "    Kinfolio /I /B      ; Interactive mode with BIOS writes.",
    "    Kinfolio /Fnew.dat  ; Search ahead 7 days, using data in new.dat.",
};

// What --help adds after the examples: the long options of the export, import and sync, and the
// settings read from the environment.
constexpr std::array<std::string_view, 26> kHelpSettings = {
    "  Exchange:",
    "    --export=vcard      ; Write the book on standard output as vCard 4.0,",
    "    --export=csv          as CSV, or its birthdays as iCalendar events.",
    "    --export=ics",
    "    --import=vcard FILE ; Add the people of a vCard or CSV file to the",
    "    --import=csv FILE     book; with --dry-run only say what it would do.",
    "    --sync=DIR          ; Keep the book and a folder of vCard files (a",
    "                          vdir) in step both ways; --dry-run as above.",
    "    --quiet             ; Write nothing when the report finds no birthday",
    "                          or the sync changes nothing.",
    "    --force-delete      ; With --sync: remove from the book the people of",
    "                          a folder that was emptied (it is refused else).",
    "    --follow=WHO        ; With --sync: whom the book follows: all (the",
    "                          default), birthdays, group:NAME, or both joined",
    "                          by a comma; later syncs keep it.",
    "    --help, -h          ; This text. --version: the program's version.",
    "  A long option takes its value as --sync=DIR or --sync DIR, and may be",
    "  cut short while it stays unique (--exp csv). The word after",
    "  --import=FORMAT is its file, whatever it looks like; -- ends the options.",
    "  Settings:",
    "    KINFOLIO            ; Folder of the data file KINFOLIO.DAT, used when",
    "                          no /F<filename> is given.",
    "    KINFOLIO_PRINTER    ; Where printed pages go: a file or device, or",
    "                          |command for a spooler. Default is |lp.",
    "    NO_COLOR            ; When set and not empty, the report has no",
    "                          colours.",
};

// Used at both ends of the help and usage texts, so the two titles stay alike.
void AppendTitle(std::string& text) {
  text.append(kTitleIndent, ' ').append(kProgramTitle).append("\n");
}

// Adds the line ends, so the table rows hold none and an empty row becomes a blank line.
void AppendLines(std::string& text, std::span<const std::string_view> lines) {
  for (const std::string_view line : lines) text.append(line).append("\n");
}

// Cuts the name to the same limit as /F does. The new string is built before the old one is
// replaced, so the view may even point into DataFileName.
void SetDataFileName(std::string_view name) {
  DataFileName = std::string(name.substr(0, kMaxDataFileName));
}

}  // namespace

// The whole text is gathered first and handed over in a single write. It shares kUsageBody with
// ShowUsage; only the help adds the long options and the environment settings.
void ShowHelp() {
  std::string text;
  AppendTitle(text);
  AppendLines(text, kUsageBody);
  AppendLines(text, kHelpSettings);
  AppendTitle(text);
  platform::Sys().line->Write(text);
}

void ShowVersion() {
  platform::Sys().line->Write(kVersion);
}

// Puts the error on the second line, under the title: "/D300" gives "Kinfolio: [803] - Invalid
// numeric argument. {/D300}". It only shows the text; ending the program with the usage status is
// left to RunProgram.
void ShowUsage(std::string_view message, std::string_view argument) {
  Beep();
  std::string text;
  AppendTitle(text);
  text.append(message).append(" {").append(argument).append("}\n");
  AppendLines(text, kUsageBody);
  AppendTitle(text);
  platform::Sys().line->WriteError(text);
}

// Builds the name from the folder in KINFOLIO: "/home/book" becomes "/home/book/KINFOLIO.DAT". It
// overwrites DataFileName, so it must run only when /F gave no name.
void EnvironmentDataFileName() {
  SetDataFileName(platform::Sys().environment->Value("KINFOLIO"));
  // Has to come before the file name is added. Afterwards the name could no longer be empty, and a
  // missing variable would lead to "/KINFOLIO.DAT" in the root folder.
  if (DataFileName.empty()) platform::FatalExit(kNoEnvironment);
  SetDataFileName(DataFileName + "/KINFOLIO.DAT");
}

void RunReminderMode() {
  OpenForReport();
  ReminderReport(DaysAhead, QuietRequested);
}

// The order matters: parsing clears DataFileName, so the fallback to the environment must follow
// it, and every mode starts with a name in place.
void RunProgram(std::span<const std::string_view> arguments) {
  Command command;
  switch (ParseCommandLine(arguments, command)) {
    case CommandLine::kRun:
      break;
    case CommandLine::kAnswered:
      // Returns before the data file name is needed, so --help and --version work without
      // KINFOLIO.
      return;
    case CommandLine::kRefused:
      // The usage text is already out by now. This call must not return, or the half-read command
      // would go on to the mode switch below.
      platform::EndProgram(platform::ExitStatus::kUsage);
  }
  // Holds for all three modes, and also for a bare "/F", which leaves the name empty.
  if (DataFileName.empty()) EnvironmentDataFileName();
  switch (command.Run) {
    case Mode::kBook:
      // kBook stands for two modes, and this setting picks between them; with no arguments at all
      // the reminder runs.
      if (InteractiveRequested) {
        RunInteractiveMode(RunListCommand);
      } else {
        RunReminderMode();
      }
      break;
    // Transfer and sync each get only their own part of the command. The data file's name is not
    // in it; it stays in the global DataFileName.
    case Mode::kTransfer:
      transfer::RunTransfer(command.Transfer);
      break;
    case Mode::kSync:
      transfer::RunSync(command.Sync);
      break;
  }
}

}  // namespace kinfolio
