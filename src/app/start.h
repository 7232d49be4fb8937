#pragma once
// The program's entry: command line, data file name and the choice of mode.

#include <span>
#include <string_view>

namespace kinfolio {

// The message of an argument that is no option, before the usage text (exit status 2).
inline constexpr std::string_view kUnknownOption = "Kinfolio: [804] - Option unknown.";

// Beeps and writes the usage text, with `message` and the argument it is about, to standard error.
void ShowUsage(std::string_view message, std::string_view argument);
// Writes the usage text without its error line, the long options and the settings taken from the
// environment, to standard output: the answer to --help.
void ShowHelp();
// Writes the program's name and version to standard output: the answer to --version.
void ShowVersion();
// Fills DataFileName from KINFOLIO or ends the program with 906.
void EnvironmentDataFileName();
// Opens the data file read-only and writes the birthday report.
void RunReminderMode();
// The whole run after the platform is set up; returns when the program is to end normally. A
// refused command line ends the program with status kUsage.
void RunProgram(std::span<const std::string_view> arguments);

}  // namespace kinfolio
