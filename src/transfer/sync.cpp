#include "transfer/sync.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/data_file_messages.h"
#include "common/editing_book.h"
#include "common/today.h"
#include "exchange/person.h"
#include "exchange/person_uid.h"
#include "exchange/sync_card.h"
#include "exchange/sync_plan.h"
#include "exchange/sync_state.h"
#include "platform/file_paths.h"
#include "platform/folder.h"
#include "platform/program_end.h"
#include "platform/record_file.h"
#include "platform/services.h"
#include "platform/signals.h"
#include "platform/whole_file.h"
#include "store/book.h"
#include "store/book_file.h"
#include "store/book_view.h"

namespace kinfolio::transfer {

namespace {

using exchange::StepKind;
using exchange::SyncStep;
using platform::PathIn;

constexpr std::string_view kStateFile = ".kinfolio-sync";
constexpr std::string_view kLockFile = ".kinfolio-sync.lock";
constexpr std::string_view kCardSuffix = ".vcf";
// The largest card read: a photograph of a few megabytes fits.
constexpr std::size_t kMaxCardBytes = 8 * 1024 * 1024;
// The largest state read: a line of a few hundred bytes for each of the book's people.
constexpr std::size_t kMaxStateBytes = 16 * 1024 * 1024;

[[noreturn]] void Fail(const std::string& message) {
  platform::FatalExit("Kinfolio: " + message);
}

// Lines for standard error are written once the book is closed: a standard error nobody reads
// cannot hold the book's lock.
void WriteReport(const std::vector<SyncStep>& steps, bool all) {
  for (const SyncStep& step : steps) {
    if (step.Told && !all) continue;
    for (const std::string& line : step.Lines) {
      platform::Sys().line->WriteError("Kinfolio: " + line + "\n");
    }
  }
  platform::Sys().line->Write(exchange::SummaryLine(exchange::CountsOf(steps)) + "\n");
}

// Two syncs of one folder never interleave; a dry run takes no lock.
void TakeFolderLock(platform::FolderLock& lock, const std::string& folder) {
  const auto taken = lock.Take(folder, kLockFile);
  if (taken) return;
  if (taken.What() == platform::FolderLock::Problem::kHeldElsewhere) {
    Fail("another sync of " + folder + " is running.");
  }
  Fail("the folder " + folder + " cannot be written.");
}

// The book, under its lock from the first read to the last write, as the interactive mode; a dry
// run reads it without a lock, and a missing book is an empty one.
void LoadBook(bool dry_run) {
  if (!dry_run) {
    FatalExitOnError(LoadBookForEditing());
  } else if (const BookStatus status =
                 OpenBook(platform::FileAccess::kReadOnly, platform::IfMissing::kFail);
             status == BookStatus::kMissing) {
    ResetItemTable();
  } else {
    FatalExitOnError(status);
    FatalExitOnError(ReadBook(BookUse::kEditing));
  }
}

// The last sync's state; an empty one when there is none. One that cannot be trusted ends the
// run before anything is changed: it is never replaced by an empty one.
exchange::SyncState ReadState(const std::string& path) {
  if (!platform::PathExists(path)) return {};
  constexpr std::string_view kAnew =
      ": move it away to pair the book and the folder anew (nothing was changed).";
  auto bytes = platform::ReadWholeFile(path, kMaxStateBytes, platform::FileKinds::kRegularOnly);
  if (!bytes)
    Fail("the sync state " + path + " cannot be read, " + bytes.Why() + std::string(kAnew));
  auto state = exchange::ReadSyncState(*bytes);
  if (!state && state.What() == exchange::StateProblem::kNewer) {
    Fail("the sync state " + path + " was written by a newer Kinfolio (" + state.Why() +
         "): sync with that one, or move the state away to pair the book and the folder anew.");
  }
  if (!state) Fail("the sync state " + path + " is damaged at " + state.Why() + std::string(kAnew));
  return std::move(*state);
}

std::vector<exchange::BookPerson> BookPeople(const BookView& book) {
  std::vector<DataItem> items;
  std::vector<SlotNo> slots;
  book.Walk(BookOrder::kByName, [&items, &slots](SlotNo slot, const DataItem& person) {
    items.push_back(exchange::FieldsOf(person));
    slots.push_back(slot);
  });
  const std::vector<std::string> uids = exchange::PersonUuids(items);
  std::vector<exchange::BookPerson> people;
  people.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) people.push_back({slots[i], items[i], uids[i]});
  return people;
}

// Each card of the folder: known from the last sync while its stamp is the one seen then, else
// read (regular files only) and parsed once.
std::vector<exchange::FolderCard> ReadCards(const std::string& folder,
                                            const exchange::SyncState& last) {
  auto entries = platform::ListFolder(folder, kCardSuffix);
  if (!entries) Fail("the folder " + folder + " cannot be read.");
  std::unordered_map<std::string_view, const exchange::SyncStateEntry*> known;
  for (const exchange::SyncStateEntry& entry : last.Entries) known.emplace(entry.File, &entry);
  std::vector<exchange::FolderCard> cards;
  cards.reserve(entries->size());
  for (platform::FolderEntry& entry : *entries) {
    const auto it = known.find(entry.Name);
    const exchange::SyncStateEntry* seen = it == known.end() ? nullptr : it->second;
    if (seen && seen->Stamp == entry.Stamp) {
      cards.push_back(exchange::KnownCard(std::move(entry.Name), entry.Stamp, *seen));
      continue;
    }
    auto bytes = platform::ReadWholeFile(PathIn(folder, entry.Name), kMaxCardBytes,
                                         platform::FileKinds::kRegularOnly);
    if (!bytes) {
      exchange::FolderCard& card = cards.emplace_back();
      card.File = std::move(entry.Name);
      card.Error = "it cannot be read";
      continue;
    }
    cards.push_back(
        exchange::CardOfBytes(std::move(entry.Name), entry.Stamp, std::move(*bytes), seen));
  }
  return cards;
}

exchange::SyncHooks HooksFor(const std::string& folder) {
  exchange::SyncHooks hooks;
  hooks.ReadCard = [&folder](const std::string& file) -> std::optional<std::string> {
    auto bytes = platform::ReadWholeFile(PathIn(folder, file), kMaxCardBytes,
                                         platform::FileKinds::kRegularOnly);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
  };
  hooks.NewUid = [] {
    std::array<std::uint8_t, 16> bytes{};
    if (!platform::RandomBytes(bytes)) Fail("no random numbers for a new card's UID.");
    return exchange::RandomUuid(bytes);
  };
  return hooks;
}

// The book's steps, in order; an addition's entry takes the slot the book gives.
void ApplyToBook(BookView& book, std::vector<SyncStep>& steps) {
  for (SyncStep& step : steps) {
    switch (step.Kind) {
      case StepKind::kRemoveFromBook:
        book.Remove(step.Slot, BookOrder::kByName);
        break;
      case StepKind::kChangeInBook:
        book.Update(step.Slot, step.Person);
        break;
      case StepKind::kAddToBook:
        step.Slot = book.Add(step.Person);
        if (step.Entry) step.Entry->Slot = step.Slot;
        break;
      default:
        break;
    }
  }
}

// The cards written, then those removed; a written card's entry takes its new stamp.
void ApplyToFolder(const std::string& folder, std::vector<SyncStep>& steps) {
  std::vector<platform::FolderWrite> writes;
  for (const SyncStep& step : steps) {
    if (step.Kind == StepKind::kPatchCard || step.Kind == StepKind::kWriteCard) {
      writes.push_back({step.File, step.Bytes});
    }
  }
  if (!platform::ReplaceFolderFiles(folder, writes)) {
    Fail("the cards cannot be written into " + folder + ".");
  }
  for (SyncStep& step : steps) {
    if ((step.Kind == StepKind::kPatchCard || step.Kind == StepKind::kWriteCard) && step.Entry) {
      if (const auto stamp = platform::StampOf(folder, step.File)) step.Entry->Stamp = *stamp;
    }
  }
  for (const SyncStep& step : steps) {
    if (step.Kind == StepKind::kRemoveCard && !platform::RemoveFolderFile(folder, step.File)) {
      Fail(PathIn(folder, step.File) + " cannot be removed.");
    }
  }
}

void WriteState(const std::string& folder, const std::string& book_path,
                const std::vector<SyncStep>& steps, const exchange::SyncState& last) {
  exchange::SyncState state;
  state.Book = book_path;
  for (const SyncStep& step : steps) {
    if (step.Entry) state.Entries.push_back(*step.Entry);
    if (!step.ToldKey.empty()) state.Told.push_back(step.ToldKey);
  }
  std::sort(state.Told.begin(), state.Told.end());
  state.Told.erase(std::unique(state.Told.begin(), state.Told.end()), state.Told.end());
  std::sort(state.Entries.begin(), state.Entries.end(),
            [](const exchange::SyncStateEntry& a, const exchange::SyncStateEntry& b) {
              return a.File < b.File;
            });
  if (state == last && last.ReadVersion == exchange::kSyncStateVersion) return;
  // The cards' renames and removals are durable before the state that records them.
  if (!platform::SyncFolderEntries(folder) ||
      !platform::ReplaceFolderFile(folder, kStateFile, exchange::WriteSyncState(state)) ||
      !platform::SyncFolderEntries(folder)) {
    Fail("the sync state " + PathIn(folder, kStateFile) + " cannot be written.");
  }
}

void Apply(const SyncCommand& command, const std::string& book_path, std::vector<SyncStep>& steps,
           const exchange::SyncState& last) {
  BookView& book = TheBook();
  ApplyToBook(book, steps);
  // Nothing is changed once a signal has asked for the end.
  if (platform::EndRequested()) {
    CloseAndEraseIfEmptied();
    platform::EndProgram(platform::SignalExitStatus(platform::EndSignal()));
  }
  const bool book_changed = book.Changed();
  if (book_changed) FatalExitOnError(WriteBook());
  ApplyToFolder(command.Folder, steps);
  WriteState(command.Folder, book_path, steps, last);
  if (book_changed) {
    CloseBook();
  } else {
    CloseAndEraseIfEmptied();
  }
}

}  // namespace

void RunSync(const SyncCommand& command) {
  const std::string& folder = command.Folder;
  if (!platform::IsReadableFolder(folder)) Fail("the folder " + folder + " cannot be read.");
  platform::FolderLock folder_lock;
  if (!command.DryRun) TakeFolderLock(folder_lock, folder);
  // Until the first write nothing is half done: an end signal is noted, and ends the run before
  // that write with 128 + its number; once the writes have begun they are completed.
  platform::NoteEndSignals();
  LoadBook(command.DryRun);
  if (!command.DryRun) platform::RemoveFolderLeftovers(folder);

  const std::string book_path = platform::ResolvedPath(DataFileName);
  exchange::SyncState last = ReadState(PathIn(folder, kStateFile));
  if (last.ReadVersion == 1 && last.Book == platform::AbsolutePath(DataFileName)) {
    last.Book = book_path;  // version 1 kept the path as given, made absolute
  }
  const std::vector<exchange::BookPerson> people = BookPeople(TheBook());
  const bool ours = exchange::IsThisBooksState(last, book_path, people);
  std::vector<exchange::FolderCard> cards = ReadCards(folder, ours ? last : exchange::SyncState{});
  const BookView& book = TheBook();
  const exchange::SyncLimits limits{kMaxItems - book.Count(), book.RemovalRoom(),
                                    TodayAsBirthDate()};
  std::vector<SyncStep> steps = exchange::PlanSync(
      ours ? last.Entries : std::vector<exchange::SyncStateEntry>{}, people, cards, limits,
      HooksFor(folder), ours ? last.Told : std::vector<std::string>{});
  if (!command.DryRun) Apply(command, book_path, steps, last);
  if (command.DryRun) CloseBook();
  // A dry run says every line, also those said before.
  WriteReport(steps, command.DryRun);
}

}  // namespace kinfolio::transfer
