#pragma once
// The program's entry: command line, data file name and the choice of mode.

#include <span>
#include <string_view>

namespace kinfolio {

// What the command line asks for.
enum class CommandLine {
  kRun,       // a mode, with the settings filled
  kAnswered,  // --help or --version, already answered
  kRefused,   // nothing: an argument was refused and the usage text shown
};

// When `argument` is /F<filename> (either case), makes the rest of it DataFileName (cut to 79
// characters) and answers true.
bool TakeDataFileOption(std::string_view argument);
// Fills the settings from the arguments, or answers --help (-h) and --version, or shows the usage
// text for the first argument it refuses.
CommandLine ParseCommandLine(std::span<const std::string_view> arguments);
// The message of an argument that is no option, before the usage text (exit status 2).
inline constexpr std::string_view kUnknownOption = "Kinfolio: [804] - Option unknown.";

// Beeps and writes the usage text, with `message` and the argument it is about, to standard error.
void ShowUsage(std::string_view message, std::string_view argument);
// Ends the run on a refused command line, after its usage text: exit status 2.
[[noreturn]] void RefuseCommandLine(std::string_view message, std::string_view argument);
// Fills DataFileName from KINFOLIO or ends the program with 906.
void EnvironmentDataFileName();
// Opens the data file read-only and writes the birthday report.
void RunReminderMode();
// The whole run after the platform is set up; returns when the program is to end normally. A
// refused command line ends the program with status kUsage.
void RunProgram(std::span<const std::string_view> arguments);

}  // namespace kinfolio
