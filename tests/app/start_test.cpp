/*
 * Checks how a command line becomes settings, a command or a refusal, and how the data file's name
 * is found when none is given. The parsing tests call ParseCommandLine and then look in two
 * places: the global settings (InteractiveRequested, DaysAhead, BiosWrites, QuietRequested,
 * DataFileName) and the Command it fills in. The fake system collects standard output, standard
 * error, beeps and the program's end, so refusals and help are compared as text. Those buffers and
 * globals outlive a single parse, so the loops over cases clear what they compare exactly. The
 * last tests go through EnvironmentDataFileName and RunProgram, where a failure ends the program
 * instead of returning.
 */
#include "app/start.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/settings.h"
#include "platform/program_end.h"
#include "store/book.h"
#include "store/book_file.h"
#include "support/fakes.h"
#include "transfer/formats.h"

namespace kinfolio {
namespace {

using testing::FakeSystemTest;

// The Command is dropped here, so this suits only tests of the answer, the global settings and the
// written text; a test of the mode or its values has to call ParseCommandLine itself.
CommandLine Parse(const std::vector<std::string_view>& arguments) {
  Command command;
  return ParseCommandLine(arguments, command);
}

// The usage text's second line, or nothing when no usage text was written.
std::optional<std::string> ErrorLine(const std::string& err) {
  // The title is the first line and the error the second, so the text between the first two
  // newlines is wanted: "title\nerror\nUsage:" gives "error".
  const std::size_t first = err.find('\n');
  if (first == std::string::npos) return std::nullopt;
  // With no second newline, find gives npos and the length stays huge; substr then cuts it to what
  // is left, so an unfinished last line is returned whole.
  return err.substr(first + 1, err.find('\n', first + 1) - first - 1);
}

// An accepted command line and the four settings expected after it. An empty file means that no
// data file was named, which leaves the name to the environment.
struct AcceptedCase {
  std::vector<std::string_view> arguments;
  // The later of /I and /D decides: "/I /D3" is a report, "/D3 /I" is interactive.
  bool interactive;
  // A number given with /D stays even when a later /I makes the run interactive, as in "/D3 /I"
  // with 3. A leading $ marks hexadecimal, so $1F is 1 * 16 + 15 = 31.
  int days;
  bool bios;
  // The last /F wins, and a bare /F takes back an earlier name: "/Fa.dat /F" ends with no name.
  // The case of the letters in the name is kept, only the option letter is read either way.
  std::string file;
};

using ParseTest = FakeSystemTest;

TEST_F(ParseTest, AcceptedArgumentsSetTheSettings) {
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
    // Like the other leftovers, this differs from the default: true against false, 99 against 7,
    // "old" against an empty name. A setting that the parser failed to reset would show in the
    // first case, which has no arguments.
    BiosWrites = true;
    DaysAhead = 99;
    DataFileName = "old";
    EXPECT_EQ(Parse(c.arguments), CommandLine::kRun);
    EXPECT_EQ(InteractiveRequested, c.interactive);
    EXPECT_EQ(DaysAhead, c.days);
    EXPECT_EQ(BiosWrites, c.bios);
    EXPECT_EQ(DataFileName, c.file);
  }
  // Standard error is not cleared between the cases, so this one check after the loop covers them
  // all; the beeps likewise.
  EXPECT_EQ(sys.line.err, "");
  EXPECT_EQ(sys.speaker.Beeps(), 0);
}

// The first argument that cannot be accepted is the one named, and nothing after it counts: "/I
// /D0 /Q" names /D0, and "/X --help" is refused without showing the help.
TEST_F(ParseTest, RefusedArgumentShowsUsageNamingIt) {
  // 803 is for arguments that begin with /D but have no number from 1 to 255 after it, so "/DI" is
  // a bad number and not two options. Anything else is 804, "/ID5" included, since DOS options
  // cannot be run together. The braces hold the argument as typed, in its own case.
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
      {{"-Help"}, "Kinfolio: [804] - Option unknown. {-Help}"},
      {{"--version=1"}, "Kinfolio: [804] - Option unknown. {--version=1}"},
      {{"-V"}, "Kinfolio: [804] - Option unknown. {-V}"},
  };
  for (const auto& [arguments, line] : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    // ErrorLine reads the second line of the whole buffer, so text left from the case before would
    // be compared again in place of this one's.
    sys.line.err.clear();
    // Without this the beeps of earlier cases would add up and the count of one would fail from
    // the second case on.
    sys.speaker.tones.clear();
    EXPECT_EQ(Parse(arguments), CommandLine::kRefused);
    EXPECT_EQ(ErrorLine(sys.line.err), line);
    EXPECT_EQ(sys.speaker.Beeps(), 1);
  }
  EXPECT_EQ(sys.line.out, "");
}

TEST_F(ParseTest, UsageTextIsExactly22Lines) {
  // The message and the argument are passed apart; the usage text joins them as "message
  // {argument}" on its second line, the place ErrorLine relies on.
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
  // The comparison is exact to the byte: the space after "Examples:" and the title repeated as the
  // last line are part of the text, so a change to the usage text has to be made here as well.
  EXPECT_EQ(sys.line.err, expected);
  EXPECT_EQ(sys.line.out, "");
  EXPECT_EQ(sys.speaker.Beeps(), 1);
}

TEST_F(ParseTest, DataFileNameIsCutTo79Characters) {
  // 90 letters follow the /F, which is not part of the name; the first 79 are kept and the other
  // 11 dropped. The run goes on, so a name that is too long is no refusal.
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
    "    --sync=DIR          ; Keep the book and a folder of vCard files (a\n"
    "                          vdir) in step both ways; --dry-run as above.\n"
    "    --quiet             ; Write nothing when the report finds no birthday\n"
    "                          or the sync changes nothing.\n"
    "    --force-delete      ; With --sync: remove from the book the people of\n"
    "                          a folder that was emptied (it is refused else).\n"
    "    --follow=WHO        ; With --sync: whom the book follows: all (the\n"
    "                          default), birthdays, group:NAME, or both joined\n"
    "                          by a comma; later syncs keep it.\n"
    "    --help, -h          ; This text. --version: the program's version.\n"
    "  A long option takes its value as --sync=DIR or --sync DIR, and may be\n"
    "  cut short while it stays unique (--exp csv). The word after\n"
    "  --import=FORMAT is its file, whatever it looks like; -- ends the options.\n"
    "  Settings:\n"
    "    KINFOLIO            ; Folder of the data file KINFOLIO.DAT, used when\n"
    "                          no /F<filename> is given.\n"
    "    KINFOLIO_PRINTER    ; Where printed pages go: a file or device, or\n"
    "                          |command for a spooler. Default is |lp.\n"
    "    NO_COLOR            ; When set and not empty, the report has no\n"
    "                          colours.\n"
    "       MERIDELLANTHORPE'S ADDRESS & BIRTHDAY REMINDER PROGRAM. [VER. 1.0]\n";

TEST_F(ParseTest, HelpAndVersionAreAnsweredOnStandardOutputWithoutABeep) {
  // The first option that has an answer ends the reading: "/I --help /X" shows the help although
  // /X alone would be refused, and "--version --help" gives only the version.
  const std::vector<std::pair<std::vector<std::string_view>, std::string_view>> cases = {
      {{"--help"}, kHelp},
      {{"-h"}, kHelp},
      {{"--he"}, kHelp},
      {{"-help"}, kHelp},  // -h, then letters never looked at
      {{"/I", "--help", "/X"}, kHelp},
      {{"--version"}, "kinfolio 1.0\n"},
      {{"/D3", "--version", "--help"}, "kinfolio 1.0\n"},
  };
  for (const auto& [arguments, out] : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    // The whole output is compared, so the answer to the case before must be gone first.
    sys.line.out.clear();
    EXPECT_EQ(Parse(arguments), CommandLine::kAnswered);
    EXPECT_EQ(sys.line.out, out);
  }
  EXPECT_EQ(sys.line.err, "");
  EXPECT_EQ(sys.speaker.Beeps(), 0);
}

// The command a command line asks for, in words: the mode and its values, then /F<name> when a
// data file is named.
std::string Described(const Command& command) {
  // The parts are added in a fixed order, whatever their order on the command line, so that one
  // expected string fits: "--dry-run --import=vcard --" reads "import vcard -- dry-run".
  std::string text;
  switch (command.Run) {
    case Mode::kBook:
      // This mode has its values in the global settings and not in the Command. The days are left
      // out for an interactive run, so "/D3 /I" is described as "interactive" alone.
      text = InteractiveRequested ? "interactive" : "report " + std::to_string(DaysAhead);
      if (QuietRequested) text += " quiet";
      break;
    case Mode::kTransfer:
      // Kind is followed without a check, so this may be called only for a command that was
      // accepted; in a default Command it is nullptr.
      text = std::string(command.Transfer.Import ? "import " : "export ") +
             std::string(command.Transfer.Kind->Name);
      // Only an import has a file. The word is shown as it was taken, so an option swallowed as a
      // file name becomes visible: "--import vcard --dry-run" gives "import vcard --dry-run",
      // where --dry-run is the file.
      if (command.Transfer.Import) text += " " + std::string(command.Transfer.File);
      if (command.Transfer.DryRun) text += " dry-run";
      break;
    case Mode::kSync:
      text = "sync " + command.Sync.Folder;
      if (command.Sync.DryRun) text += " dry-run";
      if (command.Sync.Quiet) text += " quiet";
      // An empty Follow means that no --follow was given, which differs from an explicit "all", so
      // it adds no words.
      if (!command.Sync.Follow.empty()) text += " follow " + command.Sync.Follow;
      break;
  }
  // The data file name is a global shared by the modes, so it is added after the switch, as in
  // "sync /D3 quiet /Fb.dat".
  if (!DataFileName.empty()) text += " /F" + DataFileName;
  return text;
}

// One command line and what must come of it. The answer decides how words is read, so the two have
// to be changed together.
struct LineCase {
  std::vector<std::string_view> arguments;
  CommandLine answer;
  std::string words;  // the command read (kRun), or the usage text's error line (kRefused)
};

// Long options as getopt_long reads them, beside the DOS options in their order, under
// POSIXLY_CORRECT too.
TEST_F(ParseTest, LongOptionsInEachFormAndTheirRefusals) {
  const std::string_view needs_folder = "Kinfolio: --sync needs the name of a folder.";
  const std::string_view needs_follow =
      "Kinfolio: --follow needs all, birthdays, group:NAME or both, as in "
      "--follow=birthdays,group:Family.";
  const std::string_view unknown = "Kinfolio: [804] - Option unknown.";
  // Builds the error line expected from ErrorLine. The words are those typed, cut short or not; an
  // option and a value given as two words are joined by a space, as in {--export pdf}.
  const auto refused = [](std::string_view message, std::string_view words) {
    return std::string(message) + " {" + std::string(words) + "}";
  };
  // Some refusals depend on the whole line: "/I --quiet /D3" is accepted because the later /D3
  // makes it a report, while "/I --quiet" is not. With two transfers the second is named, and an
  // earlier bad argument comes first: "/D0 --sync" is refused for /D0 and not for the missing
  // folder.
  const std::vector<LineCase> cases = {
      // Each long option with its value after "=" or as the next word, or cut short.
      {{"--sync=phone"}, CommandLine::kRun, "sync phone"},
      {{"--sync", "phone"}, CommandLine::kRun, "sync phone"},
      {{"--sy", "phone", "--dry"}, CommandLine::kRun, "sync phone dry-run"},
      {{"--sync", "-phone"}, CommandLine::kRun, "sync -phone"},
      {{"--sync=p", "--follow=birthdays,group:My family"},
       CommandLine::kRun,
       "sync p follow birthdays,group:My family"},
      {{"--fol", "group:Family", "--sync=p"}, CommandLine::kRun, "sync p follow group:Family"},
      {{"--sync=p", "--follow=birthday"},
       CommandLine::kRefused,
       refused(needs_follow, "--follow=birthday")},
      {{"--sync=p", "--follow"}, CommandLine::kRefused, refused(needs_follow, "--follow")},
      {{"--follow=all", "/D3"},
       CommandLine::kRefused,
       refused("Kinfolio: --follow goes with --sync.", "--follow=all")},
      {{"/Fa.dat", "--sync=/D3", "/Fb.dat", "--quiet"},
       CommandLine::kRun,
       "sync /D3 quiet /Fb.dat"},
      {{"--export=csv"}, CommandLine::kRun, "export csv"},
      {{"--export", "ics"}, CommandLine::kRun, "export ics"},
      {{"--e=vcard", "/Fbook.dat"}, CommandLine::kRun, "export vcard /Fbook.dat"},
      {{"--import=csv", "/Data/a.vcf"}, CommandLine::kRun, "import csv /Data/a.vcf"},
      {{"--import", "vcard", "--dry-run"}, CommandLine::kRun, "import vcard --dry-run"},
      {{"--imp=vcard", "-", "--dry-run"}, CommandLine::kRun, "import vcard - dry-run"},
      {{"--dry-run", "--import=vcard", "--"}, CommandLine::kRun, "import vcard -- dry-run"},
      // The reminder's --quiet; the DOS options keep their order, up to "--".
      {{"--quiet"}, CommandLine::kRun, "report 7 quiet"},
      {{"/D14", "--q"}, CommandLine::kRun, "report 14 quiet"},
      {{"/I", "--quiet", "/D3"}, CommandLine::kRun, "report 3 quiet"},
      {{"/D3", "/I", "--"}, CommandLine::kRun, "interactive"},
      {{"--"}, CommandLine::kRun, "report 7"},
      // Refusals, each naming the words it is about.
      {{"--sync"}, CommandLine::kRefused, refused(needs_folder, "--sync")},
      {{"--sync="}, CommandLine::kRefused, refused(needs_folder, "--sync=")},
      {{"--export"},
       CommandLine::kRefused,
       refused("Kinfolio: --export needs a format, as in --export=vcard.", "--export")},
      {{"--import"},
       CommandLine::kRefused,
       refused("Kinfolio: --import needs a format, as in --import=vcard FILE.", "--import")},
      {{"--export=pdf"}, CommandLine::kRefused, refused(unknown, "--export=pdf")},
      {{"--export", "pdf"}, CommandLine::kRefused, refused(unknown, "--export pdf")},
      {{"--import=ics", "a.ics"}, CommandLine::kRefused, refused(unknown, "--import=ics")},
      {{"--import=vcard"},
       CommandLine::kRefused,
       refused("Kinfolio: --import needs the name of a file to read.", "--import=vcard")},
      {{"--export=csv", "--sync", "d"},
       CommandLine::kRefused,
       refused("Kinfolio: give one --export, --import or --sync.", "--sync d")},
      {{"--sync=d", "--sync=e"},
       CommandLine::kRefused,
       refused("Kinfolio: give one --export, --import or --sync.", "--sync=e")},
      {{"--export=csv", "--dry-run"},
       CommandLine::kRefused,
       refused("Kinfolio: --dry-run goes with --import or --sync.", "--dry-run")},
      {{"--dry"},
       CommandLine::kRefused,
       refused("Kinfolio: --dry-run goes with --import or --sync.", "--dry")},
      {{"--qu", "--export=csv"},
       CommandLine::kRefused,
       refused("Kinfolio: --quiet goes with the reminder or --sync.", "--qu")},
      {{"/I", "--quiet"},
       CommandLine::kRefused,
       refused("Kinfolio: --quiet goes with the reminder or --sync.", "--quiet")},
      {{"--export=csv", "/I"}, CommandLine::kRefused, refused(unknown, "/I")},
      {{"/D3", "--sync=d"}, CommandLine::kRefused, refused(unknown, "/D3")},
      {{"--", "/I"}, CommandLine::kRefused, refused(unknown, "/I")},
      {{"/D3", "--", "--sync=d"}, CommandLine::kRefused, refused(unknown, "--sync=d")},
      {{"--bogus", "/X"}, CommandLine::kRefused, refused(unknown, "--bogus")},
      {{"--syncs=d"}, CommandLine::kRefused, refused(unknown, "--syncs=d")},
      {{"--quiet=yes"}, CommandLine::kRefused, refused(unknown, "--quiet=yes")},
      {{"-q"}, CommandLine::kRefused, refused(unknown, "-q")},
      {{"/D0", "--sync"},
       CommandLine::kRefused,
       refused("Kinfolio: [803] - Invalid numeric argument.", "/D0")},
  };
  // With POSIXLY_CORRECT set, getopt_long by default stops at the first word that is not an
  // option. DOS options such as "/Fa.dat" are such words, so the long options after them would go
  // unread; running the same cases twice shows that the variable makes no difference.
  for (const bool posix : {false, true}) {
    if (posix) {
      ASSERT_EQ(setenv("POSIXLY_CORRECT", "1", 1), 0);
    } else {
      // The variable may come from the environment the tests were started in, so the first round
      // removes it rather than taking it to be unset.
      ASSERT_EQ(unsetenv("POSIXLY_CORRECT"), 0);
    }
    for (const LineCase& c : cases) {
      SCOPED_TRACE(::testing::PrintToString(c.arguments) + (posix ? " POSIXLY_CORRECT" : ""));
      sys.line.err.clear();
      sys.speaker.tones.clear();
      // A new Command for each case keeps a folder, a follow text or a dry run from reaching the
      // next one.
      Command command;
      // This has to be an ASSERT: after a wrong answer the Command may not be filled in, and
      // Described would then follow a Kind that is nullptr.
      ASSERT_EQ(ParseCommandLine(c.arguments, command), c.answer);
      if (c.answer == CommandLine::kRun) {
        EXPECT_EQ(Described(command), c.words);
        EXPECT_EQ(sys.line.err, "");
      } else {
        EXPECT_EQ(ErrorLine(sys.line.err), c.words);
        EXPECT_EQ(sys.speaker.Beeps(), 1);
      }
    }
  }
  // The environment belongs to the whole process, so the variable is taken away again before other
  // tests run.
  unsetenv("POSIXLY_CORRECT");
  EXPECT_EQ(sys.line.out, "");
}

// KINFOLIO is set in the fake environment, which starts empty.
class EnvironmentTest : public FakeSystemTest {};

TEST_F(EnvironmentTest, JoinsTheFolderAndTheFileNameAndCuts) {
  // 70 characters. With "/KINFOLIO.DAT", 13 more, the path would have 83, so the cut at 79 leaves
  // 9 of the 13: "/KINFOLIO". A folder of 100 characters is itself cut and nothing of the file
  // name remains.
  const std::string seventy = "/" + std::string(69, 'd');
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/home/ann/book", "/home/ann/book/KINFOLIO.DAT"},
      {"/home/ann/book/", "/home/ann/book//KINFOLIO.DAT"},
      {"C:\\BOOK", "C:\\BOOK/KINFOLIO.DAT"},
      {seventy, seventy + "/KINFOLIO"},
      {std::string(100, 'e'), std::string(79, 'e')},
  };
  for (const auto& [value, name] : cases) {
    SCOPED_TRACE(value);
    // The value is used as it stands and one "/" is put behind it, so a folder that already ends
    // in "/" gets two, and a DOS path keeps its backslashes.
    sys.environment.values["KINFOLIO"] = value;
    EnvironmentDataFileName();
    EXPECT_EQ(DataFileName, name);
    EXPECT_LE(DataFileName.size(), kMaxDataFileName);
  }
  EXPECT_EQ(sys.line.err, "");
}

TEST_F(EnvironmentTest, UnsetOrEmptyEndsWith906) {
  // An empty value must count as undefined; joined like any other it would give "/KINFOLIO.DAT", a
  // file in the root folder.
  for (const bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty" : "unset");
    if (empty) {
      sys.environment.values["KINFOLIO"] = "";
    } else {
      sys.environment.values.erase("KINFOLIO");
    }
    sys.line.err.clear();
    // The call ends the program rather than returning, so the test needs this macro around it to
    // go on to the next round.
    EXPECT_PROGRAM_ENDS(EnvironmentDataFileName());
    EXPECT_EQ(sys.line.err, "Kinfolio: [906] - Environment variable KINFOLIO not defined.\n");
  }
}

TEST_F(EnvironmentTest, RunProgramWithoutFileNameOrKinfolioShowsOnly906) {
  // The arguments are good but name no file, so RunProgram turns to the environment, which is
  // empty here. The program must end there with one line, before any report is written.
  const std::vector<std::string_view> arguments = {"/D3"};
  EXPECT_PROGRAM_ENDS(RunProgram(arguments));
  EXPECT_EQ(sys.line.err, "Kinfolio: [906] - Environment variable KINFOLIO not defined.\n");
  EXPECT_EQ(sys.line.out, "");
  EXPECT_EQ(sys.terminator.finishes, 1);
  // A missing variable gives the status of an ordinary error; a bad command line has its own,
  // kUsage.
  EXPECT_EQ(sys.terminator.status, platform::ExitStatus::kError);
}

TEST_F(EnvironmentTest, RunProgramEndsWithTheUsageStatusAfterTheUsageText) {
  // KINFOLIO is unset here too, but the refusal comes first: the usage text is written and the
  // program ends before the environment is asked.
  const std::vector<std::string_view> arguments = {"/D0"};
  EXPECT_PROGRAM_ENDS(RunProgram(arguments));
  EXPECT_EQ(ErrorLine(sys.line.err), "Kinfolio: [803] - Invalid numeric argument. {/D0}");
  EXPECT_EQ(sys.terminator.status, platform::ExitStatus::kUsage);
  EXPECT_EQ(sys.line.out, "");
}

TEST_F(EnvironmentTest, RunProgramReturnsAfterHelpWithoutLookingForTheBook) {
  const std::vector<std::string_view> arguments = {"--version"};
  RunProgram(arguments);
  // An answered command line returns from RunProgram normally. The empty standard error shows that
  // the unset KINFOLIO was never noticed, so help and version work where no book is set up.
  EXPECT_EQ(sys.terminator.finishes, 0);
  EXPECT_EQ(sys.line.out, "kinfolio 1.0\n");
  EXPECT_EQ(sys.line.err, "");
}
}  // namespace
}  // namespace kinfolio
