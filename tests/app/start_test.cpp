/*
 * Checks how command-line arguments and the KINFOLIO environment variable become the program's
 * settings, and how a run ends when they cannot. The parsing tests pass argument lists to the
 * parser, then compare its result with the global settings it sets and with the text and beeps
 * caught by the fake system. The environment tests do the same for the data file name and for
 * whole program runs, where the fake terminator records the exit status. Settings are globals and
 * the fakes gather output until cleared, so loops over several cases reset whatever they check per
 * case.
 */
#include "app/start.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "platform/program_end.h"
#include "store/book.h"
#include "store/book_file.h"
#include "support/fakes.h"

namespace kinfolio {
namespace {

using testing::FakeSystemTest;

// Taking a vector lets a test write a braced list, as in Parse({name}). The elements are views, so
// a string built at run time must outlive the call.
CommandLine Parse(const std::vector<std::string_view>& arguments) {
  return ParseCommandLine(arguments);
}

// The usage text's second line, or nothing when no usage text was written.
std::optional<std::string> ErrorLine(const std::string& err) {
  // The first newline ends the title line, so the error line starts right after it. In
  // "ab\ncde\nf" the newlines are at 2 and 6, which gives 3 characters from position 3: "cde".
  const std::size_t first = err.find('\n');
  if (first == std::string::npos) return std::nullopt;
  // With no second newline, find gives npos and the length becomes huge; substr then stops at the
  // end of the text.
  return err.substr(first + 1, err.find('\n', first + 1) - first - 1);
}

// One argument list and the complete settings expected after it, so a case also proves that
// options it does not name are at their defaults.
struct AcceptedCase {
  std::vector<std::string_view> arguments;
  bool interactive;
  int days;
  bool bios;
  std::string file;
};

using ParseTest = FakeSystemTest;

TEST_F(ParseTest, AcceptedArgumentsSetTheSettings) {
  // Order matters in some of these. /D after /I turns interactive mode off again, while /I after
  // /D3 turns it on and keeps the 3 days. The last /F wins, and a bare /F puts the name back to
  // empty. A $ marks a hexadecimal number: $1F is 1 * 16 + 15 = 31.
  const std::vector<AcceptedCase> cases = {
      {{}, false, 7, false, ""},
      {{"/i", "/b", "/fNEW.DAT"}, true, 7, true, "NEW.DAT"},
      {{"/I", "/B", "/Fbook.dat"}, true, 7, true, "book.dat"},
      {{"/D255"}, false, 255, false, ""},
      {{"/d1"}, false, 1, false, ""},
      {{"/D+7"}, false, 7, false, ""},
      {{"/D$07"}, false, 7, false, ""},
      {{"/D$1F"}, false, 31, false, ""},
      {{"/I", "/D3"}, false, 3, false, ""},
      {{"/D3", "/I"}, true, 3, false, ""},
      {{"/Fa.dat", "/Fb.dat"}, false, 7, false, "b.dat"},
      {{"/Fa.dat", "/F"}, false, 7, false, ""},
      {{"/F/tmp/with space"}, false, 7, false, "/tmp/with space"},
  };
  for (const AcceptedCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    // Leftovers of an earlier case must not survive: the defaults are set first.
    InteractiveRequested = true;
    BiosWrites = true;
    // No case expects 99 or "old", so a default that is not set shows up as a failure in every
    // case.
    DaysAhead = 99;
    DataFileName = "old";
    EXPECT_EQ(Parse(c.arguments), CommandLine::kRun);
    EXPECT_EQ(InteractiveRequested, c.interactive);
    EXPECT_EQ(DaysAhead, c.days);
    EXPECT_EQ(BiosWrites, c.bios);
    EXPECT_EQ(DataFileName, c.file);
  }
  // Nothing clears the error text or the tones inside the loop, so these two checks cover all the
  // cases together.
  EXPECT_EQ(sys.line.err, "");
  EXPECT_EQ(sys.speaker.Beeps(), 0);
}

TEST_F(ParseTest, RefusedArgumentShowsUsageNamingIt) {
  // In lists with several arguments the first bad one is named and the rest do not count: /D0 is
  // reported before /Q, and a --help after a bad argument is not answered. Option letters may be
  // in either case, but the long options must match exactly, so --Help is unknown. A /D with a bad
  // number gives 803, anything unrecognised 804.
  const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases = {
      {{"/D0"}, "Kinfolio: [803] - Invalid numeric argument. {/D0}"},
      {{"/D256"}, "Kinfolio: [803] - Invalid numeric argument. {/D256}"},
      {{"/D-3"}, "Kinfolio: [803] - Invalid numeric argument. {/D-3}"},
      {{"/D7x"}, "Kinfolio: [803] - Invalid numeric argument. {/D7x}"},
      {{"/D"}, "Kinfolio: [803] - Invalid numeric argument. {/D}"},
      {{"/d99999999999"}, "Kinfolio: [803] - Invalid numeric argument. {/d99999999999}"},
      {{"/X"}, "Kinfolio: [804] - Option unknown. {/X}"},
      {{"/?"}, "Kinfolio: [804] - Option unknown. {/?}"},
      {{"-I"}, "Kinfolio: [804] - Option unknown. {-I}"},
      {{"/Ix"}, "Kinfolio: [804] - Option unknown. {/Ix}"},
      {{"/ID5"}, "Kinfolio: [804] - Option unknown. {/ID5}"},
      {{"/DI"}, "Kinfolio: [803] - Invalid numeric argument. {/DI}"},
      {{"I"}, "Kinfolio: [804] - Option unknown. {I}"},
      {{"/"}, "Kinfolio: [804] - Option unknown. {/}"},
      {{"/X", "/Y"}, "Kinfolio: [804] - Option unknown. {/X}"},
      {{"/I", "/D0", "/Q"}, "Kinfolio: [803] - Invalid numeric argument. {/D0}"},
      {{"/X", "--help"}, "Kinfolio: [804] - Option unknown. {/X}"},
      {{"/D0", "--version"}, "Kinfolio: [803] - Invalid numeric argument. {/D0}"},
      {{"--Help"}, "Kinfolio: [804] - Option unknown. {--Help}"},
      {{"-help"}, "Kinfolio: [804] - Option unknown. {-help}"},
      {{"--version=1"}, "Kinfolio: [804] - Option unknown. {--version=1}"},
      {{"-V"}, "Kinfolio: [804] - Option unknown. {-V}"},
  };
  for (const auto& [arguments, line] : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    // Without clearing, ErrorLine would keep finding the line of the first case, and the beeps
    // would add up past 1.
    sys.line.err.clear();
    sys.speaker.tones.clear();
    EXPECT_EQ(Parse(arguments), CommandLine::kRefused);
    // If no usage text was written the left side is nullopt, which equals no string, so the case
    // fails instead of reading past the text.
    EXPECT_EQ(ErrorLine(sys.line.err), line);
    EXPECT_EQ(sys.speaker.Beeps(), 1);
  }
  EXPECT_EQ(sys.line.out, "");
}

TEST_F(ParseTest, UsageTextIsExactly22Lines) {
  // The message and the argument are passed separately; the usage text joins them with a space and
  // puts the argument in braces.
  ShowUsage("Kinfolio: [804] - Option unknown.", "/X");
  const std::string expected =
      "       MERIDELLANTHORPE'S ADDRESS & BIRTHDAY REMINDER PROGRAM. [VER. 1.0]\n"
      "Kinfolio: [804] - Option unknown. {/X}\n"
      "Usage:\n"
      "  Kinfolio /I [/B] [/F<filename>]\n"
      "  Kinfolio [ [/D<number>] [/B] [/F<filename>] ]\n"
      "\n"
      "  Options:\n"
      "    /I                  ; Interactive mode for adding, searching\n"
      "                          editing, viewing or printing data.\n"
      "    /D<number>          ; Report any birthdays occurring <number>\n"
      "                          days ahead. 0<=NUMBER<=255, default is 7.\n"
      "    /B                  ; Use BIOS writes. Useful for multitasking\n"
      "                          environment. Default is BIOS writes off.\n"
      "    /F<filename>        ; Specifies <filename> as data file.\n"
      "                          Default file is \\KINFOLIO\\KINFOLIO.DAT.\n"
      "  Examples: \n"
      "    Kinfolio            ; Scan ahead 7 days for a birthday.\n"
      "    Kinfolio /D50       ; Scan ahead 50 days for a birthday.\n"
      "    Kinfolio /I         ; Go into interactive mode.\n"
      "    Kinfolio /I /B      ; Interactive mode with BIOS writes.\n"
      "    Kinfolio /Fnew.dat  ; Search ahead 7 days, using data in new.dat.\n"
      "       MERIDELLANTHORPE'S ADDRESS & BIRTHDAY REMINDER PROGRAM. [VER. 1.0]\n";
  EXPECT_EQ(sys.line.err, expected);
  EXPECT_EQ(sys.line.out, "");
  EXPECT_EQ(sys.speaker.Beeps(), 1);
}

TEST_F(ParseTest, DataFileNameIsCutTo79Characters) {
  // The limit counts the name without its /F: of the 90 characters 79 stay, and the argument is
  // still accepted.
  const std::string name = "/F" + std::string(90, 'n');
  EXPECT_EQ(Parse({name}), CommandLine::kRun);
  EXPECT_EQ(DataFileName, std::string(79, 'n'));
}

// The usage text without its error line, and the settings of the environment, on standard
// output; no beep.
constexpr std::string_view kHelp =
    "       MERIDELLANTHORPE'S ADDRESS & BIRTHDAY REMINDER PROGRAM. [VER. 1.0]\n"
    "Usage:\n"
    "  Kinfolio /I [/B] [/F<filename>]\n"
    "  Kinfolio [ [/D<number>] [/B] [/F<filename>] ]\n"
    "\n"
    "  Options:\n"
    "    /I                  ; Interactive mode for adding, searching\n"
    "                          editing, viewing or printing data.\n"
    "    /D<number>          ; Report any birthdays occurring <number>\n"
    "                          days ahead. 0<=NUMBER<=255, default is 7.\n"
    "    /B                  ; Use BIOS writes. Useful for multitasking\n"
    "                          environment. Default is BIOS writes off.\n"
    "    /F<filename>        ; Specifies <filename> as data file.\n"
    "                          Default file is \\KINFOLIO\\KINFOLIO.DAT.\n"
    "  Examples: \n"
    "    Kinfolio            ; Scan ahead 7 days for a birthday.\n"
    "    Kinfolio /D50       ; Scan ahead 50 days for a birthday.\n"
    "    Kinfolio /I         ; Go into interactive mode.\n"
    "    Kinfolio /I /B      ; Interactive mode with BIOS writes.\n"
    "    Kinfolio /Fnew.dat  ; Search ahead 7 days, using data in new.dat.\n"
    "  Exchange:\n"
    "    --export=vcard      ; Write the book on standard output as vCard 4.0,\n"
    "    --export=csv          as CSV, or its birthdays as iCalendar events.\n"
    "    --export=ics\n"
    "    --import=vcard FILE ; Add the people of a vCard or CSV file to the\n"
    "    --import=csv FILE     book; with --dry-run only say what it would do.\n"
    "    --sync DIR          ; Keep the book and a folder of vCard files (a\n"
    "                          vdir) in step both ways; --dry-run as above.\n"
    "  Settings:\n"
    "    KINFOLIO            ; Folder of the data file KINFOLIO.DAT, used when\n"
    "                          no /F<filename> is given.\n"
    "    KINFOLIO_PRINTER    ; Where printed pages go: a file or device, or\n"
    "                          |command for a spooler. Default is |lp.\n"
    "    NO_COLOR            ; When set and not empty, the report has no\n"
    "                          colours.\n"
    "       MERIDELLANTHORPE'S ADDRESS & BIRTHDAY REMINDER PROGRAM. [VER. 1.0]\n";

TEST_F(ParseTest, HelpAndVersionAreAnsweredOnStandardOutputWithoutABeep) {
  // The first --help, -h or --version settles the outcome: the /X after --help is not refused, and
  // --version before --help prints only the version. Valid options in front, such as /I or /D3, do
  // not prevent the answer.
  const std::vector<std::pair<std::vector<std::string_view>, std::string_view>> cases = {
      {{"--help"}, kHelp},
      {{"-h"}, kHelp},
      {{"/I", "--help", "/X"}, kHelp},
      {{"--version"}, "kinfolio 1.0\n"},
      {{"/D3", "--version", "--help"}, "kinfolio 1.0\n"},
  };
  for (const auto& [arguments, out] : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    // Each answer is compared whole, so the output of the case before must go.
    sys.line.out.clear();
    EXPECT_EQ(Parse(arguments), CommandLine::kAnswered);
    EXPECT_EQ(sys.line.out, out);
  }
  EXPECT_EQ(sys.line.err, "");
  EXPECT_EQ(sys.speaker.Beeps(), 0);
}

// KINFOLIO is set in the fake environment, which starts empty.
class EnvironmentTest : public FakeSystemTest {};

TEST_F(EnvironmentTest, JoinsTheFolderAndTheFileNameAndCuts) {
  // 70 characters in all. The joined name would have 70 + 13 = 83, so the cut to 79 takes off the
  // 4 characters of ".DAT". The folder of 100 characters further down is itself cut, and nothing
  // of the file name remains.
  const std::string seventy = "/" + std::string(69, 'd');
  // The joining slash is added whatever the folder ends with, hence the double slash in the second
  // case and the mixed separators in the third.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/home/ann/book", "/home/ann/book/KINFOLIO.DAT"},
      {"/home/ann/book/", "/home/ann/book//KINFOLIO.DAT"},
      {"C:\\BOOK", "C:\\BOOK/KINFOLIO.DAT"},
      {seventy, seventy + "/KINFOLIO"},
      {std::string(100, 'e'), std::string(79, 'e')},
  };
  for (const auto& [value, name] : cases) {
    SCOPED_TRACE(value);
    sys.environment.values["KINFOLIO"] = value;
    EnvironmentDataFileName();
    EXPECT_EQ(DataFileName, name);
    EXPECT_LE(DataFileName.size(), kMaxDataFileName);
  }
  EXPECT_EQ(sys.line.err, "");
}

TEST_F(EnvironmentTest, UnsetOrEmptyEndsWith906) {
  // An empty value must count as no value; joined as it stands, it would name a file in the root
  // folder.
  for (const bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty" : "unset");
    if (empty) {
      sys.environment.values["KINFOLIO"] = "";
    } else {
      // The variable is absent already on this first pass, and erasing a missing key does nothing.
      sys.environment.values.erase("KINFOLIO");
    }
    sys.line.err.clear();
    EXPECT_PROGRAM_ENDS(EnvironmentDataFileName());
    EXPECT_EQ(sys.line.err, "Kinfolio: [906] - Environment variable KINFOLIO not defined.\n");
  }
}

TEST_F(EnvironmentTest, RunProgramWithoutFileNameOrKinfolioShowsOnly906) {
  // There is no /F here, so the name has to come from the environment, which is empty.
  const std::vector<std::string_view> arguments = {"/D3"};
  EXPECT_PROGRAM_ENDS(RunProgram(arguments));
  EXPECT_EQ(sys.line.err, "Kinfolio: [906] - Environment variable KINFOLIO not defined.\n");
  EXPECT_EQ(sys.line.out, "");
  // The program must end exactly once, with the general error status; the usage status is for
  // refused arguments, as the next test shows.
  EXPECT_EQ(sys.terminator.finishes, 1);
  EXPECT_EQ(sys.terminator.status, platform::ExitStatus::kError);
}

TEST_F(EnvironmentTest, RunProgramEndsWithTheUsageStatusAfterTheUsageText) {
  const std::vector<std::string_view> arguments = {"/D0"};
  EXPECT_PROGRAM_ENDS(RunProgram(arguments));
  EXPECT_EQ(ErrorLine(sys.line.err), "Kinfolio: [803] - Invalid numeric argument. {/D0}");
  EXPECT_EQ(sys.terminator.status, platform::ExitStatus::kUsage);
  EXPECT_EQ(sys.line.out, "");
}

// KINFOLIO is unset here, so a run that went on to look for the data file would end with 906. No
// recorded finish and an empty error output show that it returned first.
TEST_F(EnvironmentTest, RunProgramReturnsAfterHelpWithoutLookingForTheBook) {
  const std::vector<std::string_view> arguments = {"--version"};
  RunProgram(arguments);
  EXPECT_EQ(sys.terminator.finishes, 0);
  EXPECT_EQ(sys.line.out, "kinfolio 1.0\n");
  EXPECT_EQ(sys.line.err, "");
}
}  // namespace
}  // namespace kinfolio
