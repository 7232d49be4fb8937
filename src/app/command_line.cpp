/*
 * Turns the argument words into the global settings and a Command. ParseCommandLine resets both,
 * then takes the items of platform::ReadOptions one by one: long options go through a table of
 * handlers, slash words through TakeDosWord. Handlers write their results at once and note in a
 * Reading the words they came from, because options may come in any order and can be checked
 * against each other only at the end. The first refusal, help or version stops the walk, so the
 * settings are complete only when the result is kRun.
 */
#include "app/command_line.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/start.h"
#include "exchange/sync_plan.h"
#include "platform/command_options.h"
#include "store/book_file.h"
#include "text/key_code.h"
#include "text/text.h"
#include "transfer/formats.h"

namespace kinfolio {

namespace {

using platform::OptionValue;
using platform::OptionWord;

// ShowUsage puts the refused words in braces after these messages, so none of them names the
// offending word itself.
constexpr std::string_view kInvalidNumber = "Kinfolio: [803] - Invalid numeric argument.";
constexpr std::string_view kNeedsFile = "Kinfolio: --import needs the name of a file to read.";
constexpr std::string_view kNeedsFolder = "Kinfolio: --sync needs the name of a folder.";
constexpr std::string_view kNeedsExportFormat =
    "Kinfolio: --export needs a format, as in --export=vcard.";
constexpr std::string_view kNeedsImportFormat =
    "Kinfolio: --import needs a format, as in --import=vcard FILE.";
constexpr std::string_view kOneCommand = "Kinfolio: give one --export, --import or --sync.";
constexpr std::string_view kDryRunGoesWith = "Kinfolio: --dry-run goes with --import or --sync.";
constexpr std::string_view kQuietGoesWith = "Kinfolio: --quiet goes with the reminder or --sync.";
constexpr std::string_view kForceDeleteGoesWith = "Kinfolio: --force-delete goes with --sync.";
constexpr std::string_view kNeedsFollow =
    "Kinfolio: --follow needs all, birthdays, group:NAME or both, as in "
    "--follow=birthdays,group:Family.";
constexpr std::string_view kFollowGoesWith = "Kinfolio: --follow goes with --sync.";

// Why the command line is refused: the message and the words it is about; no message when it
// is not.
struct Refusal {
  std::string_view Message;
  // Owned, unlike the message, since Typed may join two words into a new string.
  std::string Words;
  bool Refused() const { return !Message.empty(); }
};

// The command line as far as it has been read.
struct Reading {
  // The caller's command, filled while reading, so a refused line can leave it half filled.
  Command& Made;
  bool Answered = false;           // --help or --version
  // Empty until a command is taken, which is also how StartMode notices a second one.
  std::string_view ModeWord = {};  // the --export, --import or --sync, as typed
  // TakeDosWord returns for /F before setting this, so /F goes with every mode.
  std::string_view BookWord = {};  // the first /I, /B or /D, which only the book's modes take
  std::string_view DryRunWord = {};
  std::string_view QuietWord = {};
  std::string_view ForceDeleteWord = {};
  std::string_view FollowWord = {};
};

// The words an option's item came from: its own word, and its value's when that is the next.
std::string Typed(const OptionWord& item) {
  // "--sync=DIR" is one word and comes back as it is; "--sync DIR" is put together again from its
  // two words.
  if (!item.ValueApart) return std::string(item.Source);
  return std::string(item.Source) + " " + std::string(item.Value);
}

// Claims the one mode a line may have. Handlers call it before they store their own values, so a
// second command, even the same one again, is refused without touching what the first stored.
Refusal StartMode(Reading& reading, Mode mode, const OptionWord& item) {
  if (!reading.ModeWord.empty()) return {kOneCommand, Typed(item)};
  reading.Made.Run = mode;
  reading.ModeWord = item.Source;
  return {};
}

// Answers during the walk, so what stands before it matters: a bad word ahead of --help is
// refused, one after it is not looked at.
Refusal TakeHelp(const OptionWord& /*item*/, Reading& reading) {
  ShowHelp();
  reading.Answered = true;
  return {};
}

Refusal TakeVersion(const OptionWord& /*item*/, Reading& reading) {
  ShowVersion();
  reading.Answered = true;
  return {};
}

// Shared by both directions; the lookup takes the direction too. An unknown format is refused
// before the mode is claimed.
Refusal TakeFormat(const OptionWord& item, Reading& reading, bool import) {
  const transfer::Format* format = transfer::FormatNamed(item.Value, import);
  if (format == nullptr) return {kUnknownOption, Typed(item)};
  if (Refusal refusal = StartMode(reading, Mode::kTransfer, item); refusal.Refused()) {
    return refusal;
  }
  transfer::TransferCommand& transfer = reading.Made.Transfer;
  transfer.Kind = format;
  transfer.Import = import;
  if (import) {
    // A missing file arrives here as an absent Word, while a missing format never reaches this
    // handler: TakeItem refuses it as kNoValue.
    if (!item.Word) return {kNeedsFile, Typed(item)};
    transfer.File = *item.Word;  // the word after the format, whatever it looks like
  }
  return {};
}

Refusal TakeExport(const OptionWord& item, Reading& reading) {
  return TakeFormat(item, reading, false);
}

Refusal TakeImport(const OptionWord& item, Reading& reading) {
  return TakeFormat(item, reading, true);
}

Refusal TakeSync(const OptionWord& item, Reading& reading) {
  // Catches a value that is present but empty, with the same message as a value left out.
  if (item.Value.empty()) return {kNeedsFolder, Typed(item)};
  if (Refusal refusal = StartMode(reading, Mode::kSync, item); refusal.Refused()) return refusal;
  reading.Made.Sync.Folder = std::string(item.Value);
  return {};
}

// Sets the flag for both commands, since "--dry-run --sync=DIR" is read before the mode is known.
// CheckTogether later refuses it where it does not belong.
Refusal TakeDryRun(const OptionWord& item, Reading& reading) {
  reading.Made.Transfer.DryRun = true;
  reading.Made.Sync.DryRun = true;
  reading.DryRunWord = item.Source;
  return {};
}

// The reminder reads the global setting and the sync its own field, so both are set whatever the
// mode turns out to be.
Refusal TakeQuiet(const OptionWord& item, Reading& reading) {
  QuietRequested = true;
  reading.Made.Sync.Quiet = true;
  reading.QuietWord = item.Source;
  return {};
}

Refusal TakeForceDelete(const OptionWord& item, Reading& reading) {
  reading.Made.Sync.ForceDelete = true;
  reading.ForceDeleteWord = item.Source;
  return {};
}

Refusal TakeFollow(const OptionWord& item, Reading& reading) {
  // The parse only checks the value here; the command keeps the text. When the option is repeated,
  // the last valid one stands.
  if (!exchange::ParseFollow(item.Value)) return {kNeedsFollow, Typed(item)};
  reading.Made.Sync.Follow = std::string(item.Value);
  reading.FollowWord = item.Source;
  return {};
}

// One long option: its name and value, what it does, and the message when its value is missing.
struct OptionRow {
  platform::LongOption Option;
  Refusal (*Take)(const OptionWord& item, Reading& reading);
  // Must not be empty for an option that takes a value: a Refusal with an empty message counts as
  // no refusal.
  std::string_view NeedsValue;
};

// A row's position is its identity: OptionWord::Option is an index into this table.
constexpr std::array kOptionRows = {
    OptionRow{{"help"}, TakeHelp, ""},
    OptionRow{{"version"}, TakeVersion, ""},
    OptionRow{{"export", OptionValue::kValue}, TakeExport, kNeedsExportFormat},
    OptionRow{{"import", OptionValue::kValueAndWord}, TakeImport, kNeedsImportFormat},
    OptionRow{{"sync", OptionValue::kValue}, TakeSync, kNeedsFolder},
    OptionRow{{"dry-run"}, TakeDryRun, ""},
    OptionRow{{"quiet"}, TakeQuiet, ""},
    OptionRow{{"force-delete"}, TakeForceDelete, ""},
    OptionRow{{"follow", OptionValue::kValue}, TakeFollow, kNeedsFollow},
};

// Built from the rows, so the index ReadOptions reports always fits kOptionRows, also after rows
// are added or moved.
constexpr auto kLongOptions = [] {
  std::array<platform::LongOption, kOptionRows.size()> options{};
  for (std::size_t i = 0; i < options.size(); ++i) options[i] = kOptionRows[i].Option;
  return options;
}();

// The short options: -h, as --help.
constexpr std::string_view kLetters = "h";

// True when `argument` begins with a slash and `letter` in either case.
bool HasPrefix(std::string_view argument, char letter) {
  // Only the argument's letter is raised, so callers must pass a capital.
  return argument.size() >= 2 && argument[0] == '/' &&
         UpperKey(static_cast<KeyCode>(argument[1])) == letter;
}

// The exact length makes "/IX" an unknown option instead of /I.
bool IsSwitch(std::string_view argument, char letter) {
  return argument.size() == 2 && HasPrefix(argument, letter);
}

// A word that is no long option: /I, /B, /F<filename> or /D<number>, in either case.
Refusal TakeDosWord(std::string_view argument, Reading& reading) {
  if (HasPrefix(argument, 'F')) {
    // A bare "/F" gives an empty name, which RunProgram treats as none given and replaces from the
    // environment.
    DataFileName = std::string(argument.substr(2, kMaxDataFileName));  // the last /F wins
    return {};
  }
  if (reading.BookWord.empty()) reading.BookWord = argument;
  if (IsSwitch(argument, 'I')) {
    InteractiveRequested = true;
  } else if (IsSwitch(argument, 'B')) {
    BiosWrites = true;
  } else if (HasPrefix(argument, 'D')) {
    // The later of /I and /D decides the mode: "/I /D5" runs the reminder, "/D5 /I" the
    // interactive mode.
    InteractiveRequested = false;
    std::int32_t value = 0;
    std::int16_t code = 0;
    ParseNumber(argument.substr(2), value, code);
    // The range is checked before the cast to eight bits, where 256 would become 0.
    if (code != 0 || value < 1 || value > 255) return {kInvalidNumber, std::string(argument)};
    DaysAhead = static_cast<std::uint8_t>(value);
  } else {
    return {kUnknownOption, std::string(argument)};
  }
  return {};
}

// Option is used as an index only for kLong and kNoValue, the kinds that belong to a known long
// option.
Refusal TakeItem(const OptionWord& item, Reading& reading) {
  switch (item.What) {
    case OptionWord::Kind::kLong:
      return kOptionRows[item.Option].Take(item, reading);
    case OptionWord::Kind::kShort:  // -h
      return TakeHelp(item, reading);
    case OptionWord::Kind::kOther:
      return TakeDosWord(item.Value, reading);
    case OptionWord::Kind::kAfterEnd:  // after "--" no word is an option, and none is wanted
    case OptionWord::Kind::kUnknown:
      return {kUnknownOption, std::string(item.Source)};
    case OptionWord::Kind::kNoValue:
      return {kOptionRows[item.Option].NeedsValue, std::string(item.Source)};
  }
  return {};
}

// The refusal of options that do not go together, once all are read.
Refusal CheckTogether(const Reading& reading) {
  // InteractiveRequested has its final value only after the last word, so this must not run during
  // the walk.
  const Mode mode = reading.Made.Run;
  const bool reminder = mode == Mode::kBook && !InteractiveRequested;
  // "/I --sync=DIR" is refused here with /I as the unknown option, in whichever order the two were
  // typed.
  if (mode != Mode::kBook && !reading.BookWord.empty()) {
    return {kUnknownOption, std::string(reading.BookWord)};
  }
  // Export and import share kTransfer, so the Import flag has to tell them apart.
  const bool dry_run_goes =
      mode == Mode::kSync || (mode == Mode::kTransfer && reading.Made.Transfer.Import);
  if (!reading.DryRunWord.empty() && !dry_run_goes) {
    return {kDryRunGoesWith, std::string(reading.DryRunWord)};
  }
  if (!reading.QuietWord.empty() && !reminder && mode != Mode::kSync) {
    return {kQuietGoesWith, std::string(reading.QuietWord)};
  }
  if (!reading.ForceDeleteWord.empty() && mode != Mode::kSync) {
    return {kForceDeleteGoesWith, std::string(reading.ForceDeleteWord)};
  }
  if (!reading.FollowWord.empty() && mode != Mode::kSync) {
    return {kFollowGoesWith, std::string(reading.FollowWord)};
  }
  return {};
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> arguments, Command& command) {
  // Every setting goes back to its default first, so a second call inherits nothing from an
  // earlier one.
  DaysAhead = 7;
  InteractiveRequested = false;
  BiosWrites = false;
  QuietRequested = false;
  DataFileName.clear();
  command = Command{};
  Reading reading{command};
  Refusal refusal;
  for (const OptionWord& item : platform::ReadOptions(arguments, kLongOptions, kLetters)) {
    refusal = TakeItem(item, reading);
    if (refusal.Refused() || reading.Answered) break;
  }
  // Comes before CheckTogether, so "--dry-run --help" counts as answered and the lone --dry-run is
  // not refused.
  if (reading.Answered) return CommandLine::kAnswered;
  if (!refusal.Refused()) refusal = CheckTogether(reading);
  if (!refusal.Refused()) return CommandLine::kRun;
  ShowUsage(refusal.Message, refusal.Words);
  return CommandLine::kRefused;
}

}  // namespace kinfolio
