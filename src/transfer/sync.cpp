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
#include "exchange/book_letters.h"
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
#include "transfer/scripts_in_latin.h"

namespace kinfolio::transfer {

namespace {

using exchange::StepKind;
using exchange::SyncStep;
using platform::PathIn;

constexpr std::string_view kStateFile = ".kinfolio-sync";
constexpr std::string_view kLockFile = ".kinfolio-sync.lock";
// The largest card read: a photograph of a few megabytes fits.
constexpr std::size_t kMaxCardBytes = 8 * 1024 * 1024;
// The largest state read: a line of a few hundred bytes for each of the book's people.
constexpr std::size_t kMaxStateBytes = 16 * 1024 * 1024;

[[noreturn]] void Fail(const std::string& message) {
  platform::FatalExit("Kinfolio: " + message);
}

// Lines for standard error are written once the book is closed: a standard error nobody reads
// cannot hold the book's lock. A line said by an earlier sync is said again only when `all`;
// when `quiet`, a sync that adds, changes and removes nothing has no summary.
void WriteReport(const std::vector<SyncStep>& steps, bool all, bool quiet) {
  for (const SyncStep& step : steps) {
    if (step.Told && !all) continue;
    for (const std::string& line : step.Lines) {
      platform::Sys().line->WriteError("Kinfolio: " + line + "\n");
    }
  }
  const exchange::SyncCounts counts = exchange::CountsOf(steps);
  if (quiet && counts == exchange::SyncCounts{.LeftOut = counts.LeftOut}) return;
  platform::Sys().line->Write(exchange::SummaryLine(counts) + "\n");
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
    FatalExitOnError(LoadBookForEditing(kLockWaitMilliseconds, SaveCheck::kBeforeSaving));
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

// The card the last sync could not read, while its stamp is the same.
const exchange::UnreadCard* Unread(const exchange::SyncState& last,
                                   const platform::FolderEntry& entry) {
  const auto it =
      std::find_if(last.Unread.begin(), last.Unread.end(), [&entry](const exchange::UnreadCard& u) {
        return u.File == entry.Name && u.Stamp == entry.Stamp;
      });
  return it == last.Unread.end() ? nullptr : &*it;
}

// Each card of the folder: known from the last sync while its stamp is the one seen then (a card
// it could not read, as unreadable again), else read (regular files only) and parsed once. Where
// the last sync fitted the cards into the book's letters by another mapping, or `refit` says so
// (another selection), every card is read and fitted again.
std::vector<exchange::FolderCard> ReadCards(const std::string& folder,
                                            const exchange::SyncState& last, bool refit) {
  refit = refit || last.Letters != exchange::BookLettersMapping();
  auto entries = platform::ListFolder(folder, exchange::kCardFileSuffix);
  if (!entries) Fail("the folder " + folder + " cannot be read.");
  std::unordered_map<std::string_view, const exchange::SyncStateEntry*> known;
  for (const exchange::SyncStateEntry& entry : last.Entries) {
    if (!refit) known.emplace(entry.File, &entry);
  }
  std::vector<exchange::FolderCard> cards;
  cards.reserve(entries->size());
  for (platform::FolderEntry& entry : *entries) {
    const auto it = known.find(entry.Name);
    const exchange::SyncStateEntry* seen = it == known.end() ? nullptr : it->second;
    if (seen && seen->Stamp == entry.Stamp) {
      cards.push_back(exchange::KnownCard(std::move(entry.Name), entry.Stamp, *seen));
      continue;
    }
    if (const exchange::UnreadCard* unread = Unread(last, entry); unread && !refit) {
      cards.push_back(exchange::KnownUnreadable(*unread));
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

bool Writes(const SyncStep& step) {
  return step.Kind == StepKind::kPatchCard || step.Kind == StepKind::kWriteCard;
}

// A step the folder would not take is not done: the pair keeps its last entry, and the next sync
// takes the card as it is now. True when it was refused rather than changed meanwhile.
bool NotDone(SyncStep& step, const platform::FolderPut& put, std::string_view done) {
  step.Lines.push_back(step.File + " not " + std::string(done) + ": " + put.Why());
  step.Kind = StepKind::kKeep;
  step.Entry = step.Kept;
  return put.What() == platform::PutProblem::kFailed;
}

// The cards written, each only where it is still the file read; a written card's entry takes its
// new stamp. True when one was refused.
bool WriteCards(const std::string& folder, std::vector<SyncStep>& steps) {
  std::vector<platform::FolderWrite> writes;
  for (const SyncStep& step : steps) {
    if (!Writes(step)) continue;
    std::optional<platform::FileStamp> read;
    if (step.Kind == StepKind::kPatchCard) read = step.Stamp;
    writes.push_back({step.File, step.Bytes, read});
  }
  auto puts = platform::ReplaceFolderFiles(folder, writes);
  if (!puts) Fail("the cards cannot be written into " + folder + ": " + puts.Why() + ".");
  bool refused = false;
  std::size_t next = 0;
  for (SyncStep& step : steps) {
    if (!Writes(step)) continue;
    const platform::FolderPut& put = (*puts)[next++];
    if (!put) {
      refused = NotDone(step, put, "written") || refused;
    } else if (const auto stamp = platform::StampOf(folder, step.File); stamp && step.Entry) {
      step.Entry->Stamp = *stamp;
    }
  }
  return refused;
}

// The cards of deleted people go to the trash, each only where it is still the file read; the
// trash's cards of more than 30 days go for good. True when one was refused.
bool TrashCards(const std::string& folder, std::vector<SyncStep>& steps, const BirthDate& today) {
  bool refused = false;
  for (SyncStep& step : steps) {
    if (step.Kind != StepKind::kRemoveCard) continue;
    const platform::FolderPut moved =
        platform::MoveToSubfolder(folder, step.File, step.Stamp, exchange::kTrashFolder,
                                  exchange::TrashName(today, step.File));
    if (!moved) refused = NotDone(step, moved, "removed") || refused;
  }
  const std::string trash = PathIn(folder, exchange::kTrashFolder);
  if (auto old = platform::ListFolder(trash, exchange::kCardFileSuffix)) {
    for (const platform::FolderEntry& entry : *old) {
      if (exchange::TrashExpired(entry.Name, today))
        (void)platform::RemoveFolderFile(trash, entry.Name);
    }
  }
  return refused;
}

// The people removed from the book, as cards in the trash, before the book is saved without them.
void TrashPeople(const std::string& folder, const std::vector<SyncStep>& steps,
                 const BirthDate& today) {
  const std::string trash = PathIn(folder, exchange::kTrashFolder);
  for (const SyncStep& step : steps) {
    if (step.Kind != StepKind::kRemoveFromBook || step.Reason == exchange::StepReason::kOutside) {
      continue;
    }
    Done made = platform::MakeSubfolder(folder, exchange::kTrashFolder);
    if (made)
      made = platform::ReplaceFolderFile(trash, exchange::TrashName(today, step.File), step.Bytes);
    if (!made) Fail("the trash " + trash + " cannot be written: " + made.Why() + ".");
  }
}

void WriteState(const std::string& folder, const std::string& book_path,
                const std::vector<SyncStep>& steps, const exchange::SyncState& last,
                const exchange::Follow& follow) {
  exchange::SyncState state;
  state.Book = book_path;
  state.Letters = exchange::BookLettersMapping();
  state.Follow = exchange::FollowText(follow);
  for (const SyncStep& step : steps) {
    if (step.Entry) state.Entries.push_back(*step.Entry);
    if (!step.ToldKey.empty()) state.Told.push_back(step.ToldKey);
    if (step.Unread) state.Unread.push_back(*step.Unread);
    if (step.Kind == StepKind::kKeep && step.Reason == exchange::StepReason::kUnfollowed) {
      state.Unfollowed.push_back(step.File);
    }
  }
  std::sort(state.Unfollowed.begin(), state.Unfollowed.end());
  std::sort(state.Told.begin(), state.Told.end());
  state.Told.erase(std::unique(state.Told.begin(), state.Told.end()), state.Told.end());
  std::sort(state.Entries.begin(), state.Entries.end(),
            [](const exchange::SyncStateEntry& a, const exchange::SyncStateEntry& b) {
              return a.File < b.File;
            });
  if (state == last && last.ReadVersion == exchange::kSyncStateVersion) return;
  // The cards' renames and removals are durable before the state that records them.
  if (!platform::SyncFolderEntries(folder) ||
      (platform::PathExists(PathIn(folder, exchange::kTrashFolder)) &&
       !platform::SyncFolderEntries(PathIn(folder, exchange::kTrashFolder))) ||
      !platform::ReplaceFolderFile(folder, kStateFile, exchange::WriteSyncState(state)) ||
      !platform::SyncFolderEntries(folder)) {
    Fail("the sync state " + PathIn(folder, kStateFile) + " cannot be written.");
  }
}

// A folder that holds no card where the last sync paired people with cards was emptied by a
// broken vdirsyncer or is the wrong folder: as vdirsyncer does, its people are removed from the
// book only when the user says so.
void RefuseEmptiedFolder(const SyncCommand& command, const std::vector<exchange::FolderCard>& cards,
                         const std::vector<SyncStep>& steps) {
  const auto removals = std::count_if(steps.begin(), steps.end(), [](const SyncStep& step) {
    return step.Kind == StepKind::kRemoveFromBook;
  });
  if (command.ForceDelete || !cards.empty() || removals == 0) return;
  Fail("the folder " + command.Folder + " holds no cards, but " + std::to_string(removals) +
       " people of the book had theirs there: nothing was changed. If they are to go, run "
       "kinfolio --sync " +
       command.Folder + " --force-delete.");
}

// Applies the steps: the book's, the people removed to the trash, the book saved, the cards
// written and trashed, the state. True when the folder refused a card.
bool Apply(const SyncCommand& command, const std::string& book_path, std::vector<SyncStep>& steps,
           const exchange::SyncState& last, const exchange::Follow& follow) {
  BookView& book = TheBook();
  const bool changes_book = std::any_of(steps.begin(), steps.end(), [](const SyncStep& step) {
    return step.Kind == StepKind::kRemoveFromBook || step.Kind == StepKind::kChangeInBook ||
           step.Kind == StepKind::kAddToBook;
  });
  if (changes_book) FatalExitOnError(CheckBookCanBeSaved());
  ApplyToBook(book, steps);
  // Nothing is changed once a signal has asked for the end.
  if (platform::EndRequested()) {
    CloseAndEraseIfEmptied();
    platform::EndProgram(platform::SignalExitStatus(platform::EndSignal()));
  }
  const BirthDate today = TodayAsBirthDate();
  TrashPeople(command.Folder, steps, today);
  const bool book_changed = book.Changed();
  if (book_changed) FatalExitOnError(WriteBook());
  bool refused = WriteCards(command.Folder, steps);
  refused = TrashCards(command.Folder, steps, today) || refused;
  WriteState(command.Folder, book_path, steps, last, follow);
  if (book_changed) {
    CloseBook();
  } else {
    CloseAndEraseIfEmptied();
  }
  return refused;
}

// Whom the book follows: the command's selection, else the last sync's. A selection the last
// sync did not have makes the book the new one (also at a first sync of a selection).
exchange::SyncFollow FollowOf(const SyncCommand& command, const exchange::SyncState& last) {
  const std::string& text = command.Follow.empty() ? last.Follow : command.Follow;
  const std::optional<exchange::Follow> now = exchange::ParseFollow(text.empty() ? "all" : text);
  if (!now)
    Fail("--follow takes all, birthdays, group:NAME or birthdays,group:NAME, not " + text + ".");
  const std::optional<exchange::Follow> then =
      exchange::ParseFollow(last.Follow.empty() ? "all" : last.Follow);
  exchange::SyncFollow follow;
  follow.Now = *now;
  follow.Changed = !then || *then != *now;
  if (!follow.Changed) follow.Unfollowed = last.Unfollowed;
  return follow;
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
  InstallIcuTransliterator();
  if (!command.DryRun) platform::RemoveFolderLeftovers(folder);

  const std::string book_path = platform::ResolvedPath(DataFileName);
  exchange::SyncState last = ReadState(PathIn(folder, kStateFile));
  if (last.ReadVersion == 1 && last.Book == platform::AbsolutePath(DataFileName)) {
    last.Book = book_path;  // version 1 kept the path as given, made absolute
  }
  const std::vector<exchange::BookPerson> people = BookPeople(TheBook());
  const bool ours = exchange::IsThisBooksState(last, book_path, people);
  const exchange::SyncFollow follow = FollowOf(command, ours ? last : exchange::SyncState{});
  // A state without its selection was made before group cards were told from people: every card
  // is read again once.
  std::vector<exchange::FolderCard> cards =
      ReadCards(folder, ours ? last : exchange::SyncState{}, follow.Changed || last.Follow.empty());
  const BookView& book = TheBook();
  const exchange::SyncLimits limits{kMaxItems - book.Count(), book.RemovalRoom(),
                                    TodayAsBirthDate()};
  std::vector<SyncStep> steps = exchange::PlanSync(
      ours ? last.Entries : std::vector<exchange::SyncStateEntry>{}, people, cards, limits,
      HooksFor(folder), ours ? last.Told : std::vector<std::string>{}, follow);
  RefuseEmptiedFolder(command, cards, steps);
  const bool refused = !command.DryRun && Apply(command, book_path, steps, last, follow.Now);
  if (command.DryRun) CloseBook();
  // A dry run says every line, also those said before.
  WriteReport(steps, command.DryRun, command.Quiet);
  if (const std::string problem = IcuProblemLine(); !problem.empty()) {
    platform::Sys().line->WriteError("Kinfolio: " + problem + "\n");
  }
  // Every other step was done, and the state moved on for them.
  if (refused) platform::EndProgram(platform::ExitStatus::kError);
}

}  // namespace kinfolio::transfer
