#include "transfer/transfer.h"

#include <cstdint>
#include <string>
#include <vector>

#include "common/data_file_messages.h"
#include "common/editing_book.h"
#include "exchange/import_plan.h"
#include "platform/program_end.h"
#include "platform/record_file.h"
#include "platform/services.h"
#include "store/book.h"
#include "store/book_file.h"
#include "store/book_view.h"

namespace kinfolio::transfer {

namespace {

// The largest file an import reads: far more than the cards of 255 people, photographs included.
constexpr std::size_t kMaxImportBytes = 8 * 1024 * 1024;

// The people of the loaded book in name order.
std::vector<DataItem> PeopleInNameOrder() {
  return TheBook().People(BookOrder::kByName);
}

BirthDate Today() {
  const platform::Date today = platform::Sys().clock->Today();
  return {static_cast<std::uint8_t>(today.day), static_cast<std::uint8_t>(today.month),
          static_cast<std::uint16_t>(today.year)};
}

void RunExport(const Format& format) {
  FatalExitOnError(OpenBook(platform::FileAccess::kReadOnly));
  const BookStatus status = ReadBook(BookUse::kReport);
  if (status != BookStatus::kEmpty) FatalExitOnError(status);
  const std::vector<DataItem> people =
      status == BookStatus::kEmpty ? std::vector<DataItem>{} : PeopleInNameOrder();
  CloseBook();
  if (!platform::Sys().line->WriteData(format.Write(people, Today()))) {
    platform::FatalExit("Kinfolio: the export could not be written to standard output.");
  }
}

[[noreturn]] void RefuseFile(const TransferCommand& command, std::string_view why) {
  platform::FatalExit("Kinfolio: nothing imported from " + std::string(command.File) + ": " +
                      std::string(why) + ".");
}

void RunImport(const TransferCommand& command) {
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
  const exchange::ReadResult read = command.Kind->Read(bytes);
  if (!read.Ok()) RefuseFile(command, read.Error);

  FatalExitOnError(LoadBookForEditing());
  const exchange::ImportPlan plan =
      exchange::PlanImport(PeopleInNameOrder(), read.Contacts, Today());
  for (const std::string& line : plan.Lines) {
    platform::Sys().line->WriteError("Kinfolio: " + line + "\n");
  }
  if (!command.DryRun && !plan.Added.empty()) {
    // Linked last to first: a file in name order (as exports are) then puts each person in
    // front of the ring's head at once instead of walking to its end, and people with equal
    // name keys keep the order of the file.
    for (auto person = plan.Added.rbegin(); person != plan.Added.rend(); ++person) {
      TheBook().Add(*person);
    }
    FatalExitOnError(WriteBook());
    CloseBook();
  } else {
    CloseAndEraseIfEmptied();
  }
  platform::Sys().line->Write(exchange::SummaryLine(plan) + "\n");
}

}  // namespace

void RunTransfer(const TransferCommand& command) {
  if (command.Import) {
    RunImport(command);
  } else {
    RunExport(*command.Kind);
  }
}

}  // namespace kinfolio::transfer
