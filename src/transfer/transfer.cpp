#include "transfer/transfer.h"

#include <cstdint>
#include <string>
#include <vector>

#include "common/data_file_messages.h"
#include "common/editing_book.h"
#include "common/today.h"
#include "exchange/import_plan.h"
#include "platform/file_stream.h"
#include "platform/program_end.h"
#include "platform/record_file.h"
#include "platform/services.h"
#include "platform/signals.h"
#include "platform/whole_file.h"
#include "store/book.h"
#include "store/book_file.h"
#include "store/book_view.h"
#include "transfer/scripts_in_latin.h"

namespace kinfolio::transfer {

namespace {

// The largest file an import reads: far more than the cards of 255 people, photographs included.
constexpr std::size_t kMaxImportBytes = 8 * 1024 * 1024;

// The people of the loaded book in name order.
std::vector<DataItem> PeopleInNameOrder() {
  return TheBook().People(BookOrder::kByName);
}

// An export only reads: a missing book is not made (800), and an end signal ends it at once
// whatever it is doing, a write into a pipe nobody reads included.
void RunExport(const Format& format) {
  platform::EndAtOnceOnSignal();
  FatalExitOnError(OpenBook(platform::FileAccess::kReadOnly, platform::IfMissing::kFail));
  const BookStatus status = ReadBook(BookUse::kReport);
  if (status != BookStatus::kEmpty) FatalExitOnError(status);
  const std::vector<DataItem> people =
      status == BookStatus::kEmpty ? std::vector<DataItem>{} : PeopleInNameOrder();
  CloseBook();
  if (!platform::Sys().line->WriteData(format.Write(people, TodayAsBirthDate()))) {
    platform::FatalExit("Kinfolio: the export could not be written to standard output.");
  }
}

[[noreturn]] void RefuseFile(const TransferCommand& command, std::string_view why) {
  platform::FatalExit("Kinfolio: nothing imported from " + std::string(command.File) + ": " +
                      std::string(why) + ".");
}

// An import file, checked: a regular file of a format read piece by piece is read again at each
// pass and never held; any other is read whole, at most kMaxImportBytes. With it the lines about
// the file as a whole (the columns it ignores, the cards left out).
struct ImportFile {
  bool Streamed = false;
  std::string Bytes;
  std::vector<std::string> Notes;
};

// One reading of the file through the format's reader: done when all of it was read.
Done ReadPass(const TransferCommand& command, const ImportFile& file,
              const exchange::ContactSink& each, std::vector<std::string>& notes) {
  if (!file.Streamed) return command.Kind->Read(file.Bytes, each, notes);
  platform::FileStream stream;
  if (!stream.Open(command.File)) return Failure<>{"it cannot be opened"};
  return command.Kind->ReadPieces([&stream] { return stream.Next(); }, each, notes);
}

ImportFile ReadImportFile(const TransferCommand& command) {
  ImportFile file;
  if (command.Kind->ReadPieces) {
    platform::FileStream stream;
    if (!stream.Open(command.File)) RefuseFile(command, "it cannot be opened");
    file.Streamed = stream.IsRegularFile();
  }
  if (!file.Streamed) {
    auto read = platform::ReadWholeFile(command.File, kMaxImportBytes);
    if (!read) {
      RefuseFile(command, read.What() == platform::WholeFileProblem::kTooLarge
                              ? "it is larger than 8 MiB"
                              : read.Why());
    }
    file.Bytes = std::move(*read);
  }
  // Checked as a whole, without keeping its people: a file with a fault anywhere adds nobody.
  if (const Done read = ReadPass(command, file, {}, file.Notes); !read) {
    RefuseFile(command, read.Why());
  }
  return file;
}

void WriteLine(const std::string& line) {
  platform::Sys().line->WriteError("Kinfolio: " + line + "\n");
}

// The plan of the file's people against `book`, read one person after another so that they are
// never all held at once; each line about a person goes to `say` as it comes.
exchange::ImportPlan PlanFile(const TransferCommand& command, const ImportFile& file,
                              const std::vector<DataItem>& book, const BirthDate& today,
                              const exchange::ImportPlanner::LineSink& say) {
  exchange::ImportPlanner planner(book, today, say);
  std::vector<std::string> notes;
  // A file read again that no longer reads as it did (changed since the check) adds nobody.
  const Done read = ReadPass(
      command, file,
      [&planner](exchange::Contact&& contact, std::vector<std::string>&& left_out) {
        planner.Add(contact, left_out);
      },
      notes);
  if (!read) RefuseFile(command, read.Why());
  return planner.Finish();
}

// What an import would do, told without doing it: the book is opened read-only and not
// locked, and nothing is made, swept, written or erased; a missing book is an empty one.
void DryRun(const TransferCommand& command, const ImportFile& file) {
  const BookStatus status = OpenBook(platform::FileAccess::kReadOnly, platform::IfMissing::kFail);
  if (status == BookStatus::kMissing) {
    ResetItemTable();
  } else {
    FatalExitOnError(status);
    FatalExitOnError(ReadBook(BookUse::kEditing));
  }
  const std::vector<DataItem> book = PeopleInNameOrder();
  CloseBook();
  for (const std::string& note : file.Notes) WriteLine(note);
  const exchange::ImportPlan plan = PlanFile(command, file, book, TodayAsBirthDate(), WriteLine);
  if (const std::string problem = IcuProblemLine(); !problem.empty()) WriteLine(problem);
  platform::Sys().line->Write(exchange::SummaryLine(plan) + "\n");
}

// Adds the people of the plan to the loaded book and saves it, or, when there is nobody to add,
// erases a book file the run made; the book is closed either way.
BookStatus SaveImport(const exchange::ImportPlan& plan) {
  if (plan.Added.empty()) {
    CloseAndEraseIfEmptied();
    return BookStatus::kOk;
  }
  // Linked last to first: a file in name order (as exports are) then puts each person in front
  // of the ring's head at once instead of walking to its end, and people with equal name keys
  // keep the order of the file.
  for (auto person = plan.Added.rbegin(); person != plan.Added.rend(); ++person) {
    TheBook().Add(*person);
  }
  const BookStatus status = WriteBook();
  CloseBook();
  return status;
}

// The file is read and understood as a whole before the book is opened, so a file that fails
// leaves even a missing book missing. Until then, and in a dry run, nothing is half done and an
// end signal ends the run at once (128 + its number). From the load to the save a signal is
// only noted: before the save it ends the run with the book as it was; once the save has
// started the save completes. The lines are written after the save, with the book closed, so
// that a standard error nobody reads cannot hold the book; a signal then ends the run at once
// with the status of the save. They are not kept from the plan, which may have millions: the
// file is planned a second time against the book as it was, and each line written as it comes.
void RunImport(const TransferCommand& command) {
  platform::EndAtOnceOnSignal();
  InstallIcuTransliterator();
  const ImportFile file = ReadImportFile(command);
  if (command.DryRun) {
    DryRun(command, file);
    return;
  }
  platform::NoteEndSignals();
  FatalExitOnError(LoadBookForEditing(kLockWaitMilliseconds));
  const std::vector<DataItem> book = PeopleInNameOrder();
  const BirthDate today = TodayAsBirthDate();
  const exchange::ImportPlan plan = PlanFile(command, file, book, today, [](const std::string&) {});
  if (platform::EndRequested()) {
    CloseAndEraseIfEmptied();
    platform::EndProgram(platform::SignalExitStatus(platform::EndSignal()));
  }
  const BookStatus saved = SaveImport(plan);
  const platform::ExitStatus status =
      saved == BookStatus::kOk ? platform::ExitStatus::kSuccess : platform::ExitStatus::kError;
  platform::EndAtOnceOnSignal(status);
  if (platform::EndRequested() && saved == BookStatus::kOk) platform::EndProgram(status);
  for (const std::string& note : file.Notes) WriteLine(note);
  PlanFile(command, file, book, today, WriteLine);
  if (const std::string problem = IcuProblemLine(); !problem.empty()) WriteLine(problem);
  FatalExitOnError(saved);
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
