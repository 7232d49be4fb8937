#include "app/exchange_command.h"

#include <optional>
#include <string>
#include <vector>

#include "app/start.h"
#include "common/data_file_messages.h"
#include "exchange/csv.h"
#include "exchange/icalendar.h"
#include "exchange/import_plan.h"
#include "exchange/vcard.h"
#include "platform/program_end.h"
#include "platform/record_file.h"
#include "platform/services.h"
#include "store/book.h"
#include "store/book_file.h"
#include "store/rings.h"

namespace kinfolio {

namespace {

enum class Format { kVCard, kCsv, kCalendar };

struct ExchangeCommand {
  bool Import = false;
  Format Kind = Format::kVCard;
  std::string_view File;  // the file to import
  bool DryRun = false;
};

// The largest file an import reads: far more than the cards of 255 people, photographs included.
constexpr std::size_t kMaxImportBytes = 8 * 1024 * 1024;

constexpr std::string_view kUnknownOption = "Kinfolio: [804] - Option unknown.";
constexpr std::string_view kNeedsFile = "Kinfolio: --import needs the name of a file to read.";
constexpr std::string_view kOneCommand = "Kinfolio: give one --export or one --import.";
constexpr std::string_view kDryRunOnlyImport = "Kinfolio: --dry-run goes with --import.";

// Ends the run on a refused command line, after its usage text: exit status 2.
[[noreturn]] void Refuse(std::string_view message, std::string_view argument) {
  ShowUsage(message, argument);
  platform::EndProgram(platform::ExitStatus::kUsage);
}

std::optional<Format> FormatNamed(std::string_view name, bool import) {
  if (name == "vcard") return Format::kVCard;
  if (name == "csv") return Format::kCsv;
  if (name == "ics" && !import) return Format::kCalendar;
  return std::nullopt;
}

// Reads the command line of an export or import, or refuses it.
ExchangeCommand ParseExchangeCommand(std::span<const std::string_view> arguments) {
  ExchangeCommand command;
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
      const std::optional<Format> format = FormatNamed(argument.substr(9), is_import);
      if (!format) {
        Refuse(kUnknownOption, argument);
      }
      if (have_command) {
        Refuse(kOneCommand, argument);
      }
      have_command = true;
      command.Import = is_import;
      command.Kind = *format;
      want_file = is_import;
    } else if (argument == "--dry-run") {
      command.DryRun = true;
    } else if (TakeDataFileOption(argument)) {
      // DataFileName is set: the last /F wins.
    } else {
      Refuse(kUnknownOption, argument);
    }
  }
  if (!have_command) {
    Refuse(kDryRunOnlyImport, "--dry-run");
  }
  if (command.Import && command.File.empty()) {
    Refuse(kNeedsFile, arguments.back());
  }
  if (command.DryRun && !command.Import) {
    Refuse(kDryRunOnlyImport, "--dry-run");
  }
  return command;
}

// The people of the loaded book in name order.
std::vector<DataItem> PeopleInNameOrder() {
  std::vector<DataItem> people;
  people.reserve(Header().LiveCount);
  SlotNo slot = RingHead(BookOrder::kByName);
  for (int i = 0; i < Header().LiveCount; ++i) {
    people.push_back(Item(slot));
    slot = RingNext(BookOrder::kByName, slot);
  }
  return people;
}

void RunExport(Format format) {
  FatalExitOnError(OpenBook(platform::FileAccess::kReadOnly));
  const BookStatus status = ReadBook(BookUse::kReport);
  if (status != BookStatus::kEmpty) FatalExitOnError(status);
  const std::vector<DataItem> people =
      status == BookStatus::kEmpty ? std::vector<DataItem>{} : PeopleInNameOrder();
  CloseBook();
  std::string out;
  switch (format) {
    case Format::kVCard:
      out = exchange::WriteVCards(people);
      break;
    case Format::kCsv:
      out = exchange::WriteCsv(people);
      break;
    case Format::kCalendar: {
      const platform::Date today = platform::Sys().clock->Today();
      out = exchange::WriteCalendar(
          people, {static_cast<std::uint8_t>(today.day), static_cast<std::uint8_t>(today.month),
                   static_cast<std::uint16_t>(today.year)});
      break;
    }
  }
  if (!platform::Sys().line->WriteData(out)) {
    platform::FatalExit("Kinfolio: the export could not be written to standard output.");
  }
}

[[noreturn]] void RefuseFile(const ExchangeCommand& command, std::string_view why) {
  platform::FatalExit("Kinfolio: nothing imported from " + std::string(command.File) + ": " +
                      std::string(why) + ".");
}

void RunImport(const ExchangeCommand& command) {
  // The file is read and understood as a whole before the book is opened, so a file that fails
  // leaves even a missing book missing.
  std::string bytes;
  switch (platform::ReadWholeFile(command.File, kMaxImportBytes, bytes)) {
    case platform::WholeFileStatus::kOk:
      break;
    case platform::WholeFileStatus::kCannotOpen:
      RefuseFile(command, "it cannot be opened");
    case platform::WholeFileStatus::kTooLarge:
      RefuseFile(command, "it is larger than 8 MiB");
    case platform::WholeFileStatus::kReadFailed:
      RefuseFile(command, "it cannot be read");
  }
  const exchange::ReadResult read =
      command.Kind == Format::kVCard ? exchange::ReadVCards(bytes) : exchange::ReadCsv(bytes);
  if (!read.Ok()) RefuseFile(command, read.Error);

  FatalExitOnError(OpenBook(platform::FileAccess::kReadWrite));
  FatalExitOnError(LockBook());
  FatalExitOnError(ReadBook(BookUse::kEditing));
  const exchange::ImportPlan plan = exchange::PlanImport(PeopleInNameOrder(), read.Contacts);
  for (const std::string& line : plan.Lines) {
    platform::Sys().line->WriteError("Kinfolio: " + line + "\n");
  }
  if (!command.DryRun && !plan.Added.empty()) {
    // Linked last to first: a file in name order (as exports are) then puts each person in
    // front of the ring's head at once instead of walking to its end, and people with equal
    // name keys keep the order of the file.
    for (auto person = plan.Added.rbegin(); person != plan.Added.rend(); ++person) {
      const SlotNo slot = AllocateSlot();
      Item(slot) = *person;
      MarkTouched(Item(slot));
      LinkItem(slot);
    }
    FatalExitOnError(WriteBook());
    CloseBook();
  } else {
    CloseAndEraseIfEmptied();
  }
  platform::Sys().line->Write(exchange::SummaryLine(plan) + "\n");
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
  const ExchangeCommand command = ParseExchangeCommand(arguments);
  if (DataFileName.empty()) EnvironmentDataFileName();
  if (command.Import) {
    RunImport(command);
  } else {
    RunExport(command.Kind);
  }
}

}  // namespace kinfolio
