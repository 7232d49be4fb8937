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
#include "platform/folder.h"
#include "platform/program_end.h"
#include "platform/record_file.h"
#include "platform/services.h"
#include "platform/signals.h"
#include "platform/whole_file.h"
#include "store/book.h"
#include "store/book_file.h"
#include "store/book_view.h"
#include "store/check_person.h"
#include "store/rings.h"

namespace kinfolio::transfer {

namespace {

using exchange::FieldSet;
using exchange::kNone;
using exchange::PairAction;

constexpr std::string_view kStateFile = ".kinfolio-sync";
constexpr std::string_view kLockFile = ".kinfolio-sync.lock";
constexpr std::string_view kCardSuffix = ".vcf";
// The largest card read: a photograph of a few megabytes fits.
constexpr std::size_t kMaxCardBytes = 8 * 1024 * 1024;

[[noreturn]] void Fail(const std::string& message) {
  platform::FatalExit("Kinfolio: " + message);
}

// The lines for standard error, written once the book is closed: a standard error nobody reads
// cannot hold the book's lock.
std::vector<std::string>& Lines() {
  static std::vector<std::string> lines;
  return lines;
}

void Say(const std::string& line) {
  Lines().push_back("Kinfolio: " + line + "\n");
}

void WriteLines() {
  for (const std::string& line : Lines()) platform::Sys().line->WriteError(line);
  Lines().clear();
}

std::string StampText(const platform::FileStamp& stamp) {
  return std::to_string(stamp.Inode) + ":" + std::to_string(stamp.Size) + ":" +
         std::to_string(stamp.ModifiedNs) + ":" + std::to_string(stamp.ChangedNs);
}

std::string PathIn(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!path.ends_with('/')) path += '/';
  path += name;
  return path;
}

// A card of the folder as this sync knows it.
struct Card {
  std::string File;
  std::string Stamp;
  std::optional<std::string> Bytes;  // read only when the stamp differs or the card is patched
  std::string Digest;
  std::string Uid;
  DataItem Fitted{};
  std::vector<std::string> Problems;  // what did not fit, known when the card was read now
  bool HasName = true;
  bool Readable = true;
  std::string Error;
  const exchange::SyncStateEntry* Known = nullptr;  // the last sync's entry of this file
};

bool ReadCardBytes(const std::string& folder, Card& card) {
  std::string bytes;
  if (platform::ReadWholeFile(PathIn(folder, card.File), kMaxCardBytes, bytes) !=
      platform::WholeFileStatus::kOk) {
    return false;
  }
  card.Bytes = std::move(bytes);
  return true;
}

// Takes the card's fields from its bytes, or from the last sync when they are the same bytes.
void UnderstandCard(Card& card) {
  card.Digest = exchange::DigestOf(*card.Bytes);
  if (card.Known && card.Known->Digest == card.Digest) {
    card.Uid = card.Known->Uid;
    card.Fitted = card.Known->Base.Card;
    return;
  }
  const exchange::CardFile read = exchange::ReadCardFile(*card.Bytes);
  if (!read.Ok()) {
    card.Readable = false;
    card.Error = read.Error;
    return;
  }
  card.Uid = read.Uid;
  card.Fitted = exchange::FieldsOf(read.Fitted.Item);
  card.Problems = read.Fitted.Problems;
  card.HasName = !card.Fitted.Lastname.View().empty() || !card.Fitted.Firstname.View().empty();
}

// The name a line gives a person.
std::string Who(const DataItem& person, std::string_view file) {
  std::string name = exchange::FullName(person);
  if (name.empty()) return std::string(file);
  return name;
}

// What one pairing comes to once the book's side is done.
struct Outcome {
  std::size_t Pairing = 0;
  exchange::PairDecision Decision;
  SlotNo Slot = 0;   // the book person's slot after the sync, 0 when none
  std::string File;  // the card's file after the sync, "" when none
  std::string Uid;
  std::optional<std::string> NewBytes;  // the card's bytes to write
  bool LeftOut = false;
  bool Kept = false;  // the book could not take the change: the last sync's entry stays
};

struct Counts {
  int AddedToBook = 0, ChangedInBook = 0, RemovedFromBook = 0;
  int AddedToFolder = 0, ChangedInFolder = 0, RemovedFromFolder = 0, LeftOut = 0;
};

std::string SummaryLine(const Counts& n) {
  return std::to_string(n.AddedToBook) + " added to the book, " + std::to_string(n.ChangedInBook) +
         " changed in the book, " + std::to_string(n.RemovedFromBook) + " removed from the book, " +
         std::to_string(n.AddedToFolder) + " added to the folder, " +
         std::to_string(n.ChangedInFolder) + " changed in the folder, " +
         std::to_string(n.RemovedFromFolder) + " removed from the folder, " +
         std::to_string(n.LeftOut) + " left out";
}

// True when the sync adds, changes or removes something on either side.
bool AnyChange(const Counts& n) {
  return n.AddedToBook + n.ChangedInBook + n.RemovedFromBook + n.AddedToFolder + n.ChangedInFolder +
             n.RemovedFromFolder >
         0;
}

bool Any(const FieldSet& set) {
  return std::find(set.begin(), set.end(), true) != set.end();
}

// The lines of `problems` that are about the fields in `fields` (all of them when null).
void SayProblems(const std::vector<std::string>& problems, const FieldSet* fields) {
  for (const std::string& problem : problems) {
    bool about = fields == nullptr;
    for (const PersonField field : kPersonFields) {
      if (about) break;
      if (!(*fields)[static_cast<std::size_t>(field)]) continue;
      about = problem.find(": " + std::string(FieldInfo(field).Name) + " ") != std::string::npos;
    }
    if (about) Say(problem);
  }
}

std::string NewUid() {
  std::array<std::uint8_t, 16> bytes{};
  if (!platform::RandomBytes(bytes)) Fail("no random numbers for a new card's UID.");
  return exchange::RandomUuid(bytes);
}

}  // namespace

void RunSync(const SyncCommand& command) {
  const std::string& folder = command.Folder;
  if (!platform::IsReadableFolder(folder)) Fail("the folder " + folder + " cannot be read.");

  // Two syncs of one folder never interleave; a dry run takes no lock and writes nothing.
  platform::FolderLock folder_lock;
  if (!command.DryRun) {
    switch (folder_lock.Take(folder, kLockFile)) {
      case platform::FolderLock::Status::kLocked:
        break;
      case platform::FolderLock::Status::kHeldElsewhere:
        Fail("another sync of " + folder + " is running.");
      case platform::FolderLock::Status::kFailed:
        Fail("the folder " + folder + " cannot be written.");
    }
  }

  // The book, under its lock from the first read to the last write, as the interactive mode.
  // Until the first write nothing is half done: an end signal is noted, and ends the run before
  // that write with 128 + its number; once the writes have begun they are completed.
  platform::NoteEndSignals();
  if (!command.DryRun) {
    FatalExitOnError(LoadBookForEditing(kLockWaitMilliseconds));
  } else if (const BookStatus status =
                 OpenBook(platform::FileAccess::kReadOnly, platform::IfMissing::kFail);
             status == BookStatus::kMissing) {
    ResetItemTable();
  } else {
    FatalExitOnError(status);
    FatalExitOnError(ReadBook(BookUse::kEditing));
  }
  BookView& book = TheBook();
  if (!command.DryRun) platform::RemoveFolderLeftovers(folder);

  // The last sync's state.
  std::string state_text;
  const std::string state_path = PathIn(folder, kStateFile);
  if (platform::PathExists(state_path) &&
      platform::ReadWholeFile(state_path, kMaxCardBytes, state_text) !=
          platform::WholeFileStatus::kOk) {
    Fail("the sync state " + state_path + " cannot be read.");
  }
  // The state holds only for the book it was made with, and only while that book holds
  // somebody: a sync with another book, or with a book that was lost or emptied, pairs anew as
  // a first sync does, and so deletes nothing from the folder.
  exchange::SyncState old_state =
      exchange::ReadSyncState(state_text).value_or(exchange::SyncState{});
  const std::string book_path = platform::AbsolutePath(DataFileName);
  if (old_state.Book != book_path || book.IsEmpty()) old_state.Entries.clear();
  std::unordered_map<std::string_view, const exchange::SyncStateEntry*> known;
  for (const exchange::SyncStateEntry& entry : old_state.Entries) known.emplace(entry.File, &entry);

  // The cards.
  std::vector<platform::FolderEntry> entries;
  if (!platform::ListFolder(folder, kCardSuffix, entries)) {
    Fail("the folder " + folder + " cannot be read.");
  }
  std::vector<Card> cards;
  cards.reserve(entries.size());
  for (platform::FolderEntry& entry : entries) {
    Card& card = cards.emplace_back();
    card.File = std::move(entry.Name);
    card.Stamp = StampText(entry.Stamp);
    if (const auto it = known.find(card.File); it != known.end()) card.Known = it->second;
    if (card.Known && card.Known->Stamp == card.Stamp) {
      card.Digest = card.Known->Digest;
      card.Uid = card.Known->Uid;
      card.Fitted = card.Known->Base.Card;
      continue;
    }
    if (!ReadCardBytes(folder, card)) {
      card.Readable = false;
      card.Error = "it cannot be read";
      continue;
    }
    UnderstandCard(card);
  }

  // The sides of the pairing. A card that cannot be read keeps its entry of the last sync as it
  // was, and its person is left alone.
  std::vector<exchange::StateSide> state_sides;
  std::vector<const exchange::SyncStateEntry*> state_entries;  // beside state_sides
  std::vector<exchange::SyncStateEntry> kept_entries;
  std::vector<bool> slot_kept(kMaxItems + 1, false);
  std::vector<std::size_t> readable;  // indexes into `cards`
  Counts counts;
  for (std::size_t i = 0; i < cards.size(); ++i) {
    const Card& card = cards[i];
    if (card.Readable) {
      readable.push_back(i);
      continue;
    }
    Say(card.File + " left out: " + card.Error);
    ++counts.LeftOut;
    if (card.Known) {
      kept_entries.push_back(*card.Known);
      slot_kept[card.Known->Slot] = true;
    }
  }
  for (const exchange::SyncStateEntry& entry : old_state.Entries) {
    const auto unread = std::find_if(cards.begin(), cards.end(), [&entry](const Card& card) {
      return !card.Readable && card.Known == &entry;
    });
    if (unread == cards.end()) {
      state_sides.push_back({entry.Slot, entry.File, entry.Uid, entry.Base});
      state_entries.push_back(&entry);
    }
  }
  std::vector<exchange::BookSide> book_sides;
  {
    std::vector<DataItem> people;
    std::vector<SlotNo> slots;
    book.Walk(BookOrder::kByName, [&people, &slots](SlotNo slot, const DataItem& person) {
      people.push_back(exchange::FieldsOf(person));
      slots.push_back(slot);
    });
    const std::vector<std::string> uids = exchange::PersonUuids(people);
    for (std::size_t i = 0; i < people.size(); ++i) {
      if (slot_kept[slots[i]]) continue;
      book_sides.push_back({slots[i], people[i], uids[i]});
    }
  }
  std::vector<exchange::CardSide> card_sides;
  card_sides.reserve(readable.size());
  for (const std::size_t i : readable) {
    card_sides.push_back({cards[i].File, cards[i].Uid, cards[i].Fitted, cards[i].HasName});
  }

  const std::vector<exchange::Pairing> pairings =
      exchange::PairUp(state_sides, book_sides, card_sides);

  // The decisions.
  std::vector<Outcome> outcomes;
  outcomes.reserve(pairings.size());
  for (std::size_t p = 0; p < pairings.size(); ++p) {
    const exchange::Pairing& pairing = pairings[p];
    std::optional<exchange::PairBase> base;
    if (pairing.State != kNone) base = state_sides[pairing.State].Base;
    std::optional<DataItem> person;
    if (pairing.Book != kNone) person = book_sides[pairing.Book].Person;
    std::optional<DataItem> fitted;
    bool rewritten = false;
    Card* card = nullptr;
    if (pairing.Card != kNone) {
      card = &cards[readable[pairing.Card]];
      fitted = card->Fitted;
      const bool same_file =
          pairing.State != kNone && state_sides[pairing.State].File == card->File;
      rewritten = !same_file || !card->Known || card->Known->Digest != card->Digest;
    }
    Outcome outcome;
    outcome.Pairing = p;
    outcome.Decision = exchange::DecidePair(base, person, fitted, rewritten);
    if (person) outcome.Slot = book_sides[pairing.Book].Slot;
    if (card) {
      outcome.File = card->File;
      outcome.Uid = card->Uid;
    }
    outcomes.push_back(std::move(outcome));
  }

  // The book's side: removals first, so that their slots and room serve the additions.
  const BirthDate today = TodayAsBirthDate();
  for (Outcome& outcome : outcomes) {
    if (outcome.Decision.Action != PairAction::kRemoveFromBook) continue;
    if (!book.CanRemove()) {  // the free-slot stack is full: the pair stays as it was
      Say(Who(book.Person(outcome.Slot), outcome.File) +
          " not removed from the book: it has no room for another free slot");
      outcome.Decision.Action = PairAction::kNothing;
      outcome.Decision.Merged = exchange::FieldsOf(book.Person(outcome.Slot));
      outcome.Kept = true;
      continue;
    }
    book.Remove(outcome.Slot, BookOrder::kByName);
    outcome.Slot = 0;
    ++counts.RemovedFromBook;
  }
  for (Outcome& outcome : outcomes) {
    const exchange::PairDecision& decision = outcome.Decision;
    if (decision.Action != PairAction::kUpdate || !Any(decision.ToBook)) continue;
    const Card& card = cards[readable[pairings[outcome.Pairing].Card]];
    const DataItem& person = book.Person(outcome.Slot);
    const std::string who = Who(person, card.File);
    DataItem updated = exchange::FieldsOf(person);
    for (const PersonField field : kPersonFields) {
      if (decision.ToBook[static_cast<std::size_t>(field)]) {
        exchange::CopyValue(updated, decision.Merged, field);
      }
    }
    // Only what the form would take: the book keeps its person, the card its values.
    if (const PersonCheck check = CheckPerson(EntryOf(updated), today); !check.Ok()) {
      Say(who + " (" + card.File + ") not changed in the book: " + std::string(check.Message));
      outcome.Kept = true;
      continue;
    }
    for (const PersonField field : kPersonFields) {
      if (!decision.Conflicts[static_cast<std::size_t>(field)]) continue;
      Say(who + ": " + std::string(FieldInfo(field).Name) +
          " changed in the book and in the folder: the folder's \"" +
          exchange::ValueText(decision.Merged, field) + "\" is kept, the book's \"" +
          exchange::ValueText(person, field) + "\" is not");
    }
    SayProblems(card.Problems, &decision.ToBook);
    book.Update(outcome.Slot, updated);
    ++counts.ChangedInBook;
  }
  for (Outcome& outcome : outcomes) {
    if (outcome.Decision.Action != PairAction::kAddToBook) continue;
    const Card& card = cards[readable[pairings[outcome.Pairing].Card]];
    const std::string who = Who(outcome.Decision.Merged, card.File) + " (" + card.File + ")";
    const PersonCheck check = CheckPerson(EntryOf(outcome.Decision.Merged), today);
    if (!card.HasName) {
      Say(card.File + " left out: it has no name");
      outcome.LeftOut = true;
    } else if (!check.Ok()) {
      Say(who + " left out: " + std::string(check.Message));
      outcome.LeftOut = true;
    } else if (book.IsFull()) {
      Say(who + " left out: the book is full at " + std::to_string(kMaxItems) + " people");
      outcome.LeftOut = true;
    }
    if (outcome.LeftOut) {
      ++counts.LeftOut;
      continue;
    }
    SayProblems(card.Problems, nullptr);
    outcome.Slot = book.Add(exchange::FieldsOf(outcome.Decision.Merged));
    ++counts.AddedToBook;
  }

  // The folder's side, in memory.
  std::vector<std::string> removals;
  for (Outcome& outcome : outcomes) {
    const exchange::PairDecision& decision = outcome.Decision;
    if (outcome.Kept) continue;
    switch (decision.Action) {
      case PairAction::kUpdate:
        if (Any(decision.ToCard)) {
          Card& card = cards[readable[pairings[outcome.Pairing].Card]];
          if (!card.Bytes && !ReadCardBytes(folder, card)) {
            Fail(PathIn(folder, card.File) + " cannot be read.");
          }
          exchange::CardFile read = exchange::ReadCardFile(*card.Bytes);
          if (!read.Ok()) Fail(PathIn(folder, card.File) + " cannot be read.");
          // A field the card cannot take from the book (a home number emptied while the card
          // gives its mobile there) leaves its bytes as they are: nothing is written.
          std::string patched = exchange::PatchCardFile(read, decision.Merged, decision.ToCard);
          if (patched == *card.Bytes) break;
          outcome.NewBytes = std::move(patched);
          ++counts.ChangedInFolder;
        }
        break;
      case PairAction::kRecreateCard:
        outcome.Uid = NewUid();
        outcome.File = outcome.Uid + std::string(kCardSuffix);
        outcome.NewBytes = exchange::NewCardFile(decision.Merged, outcome.Uid);
        ++counts.AddedToFolder;
        break;
      case PairAction::kRemoveCard:
        removals.push_back(outcome.File);
        outcome.File.clear();
        ++counts.RemovedFromFolder;
        break;
      case PairAction::kNothing:
      case PairAction::kRemoveFromBook:
      case PairAction::kAddToBook:
      case PairAction::kForget:
        break;
    }
  }

  if (command.DryRun) {
    CloseBook();
    WriteLines();
    if (!command.Quiet || AnyChange(counts))
      platform::Sys().line->Write(SummaryLine(counts) + "\n");
    return;
  }

  // Nothing is changed once a signal has asked for the end.
  if (platform::EndRequested()) {
    CloseAndEraseIfEmptied();
    platform::EndProgram(platform::SignalExitStatus(platform::EndSignal()));
  }
  const bool book_changed = book.Changed();
  if (book_changed) FatalExitOnError(WriteBook());

  // The new state, made as the files are written.
  exchange::SyncState new_state;
  new_state.Book = book_path;
  new_state.Entries = kept_entries;
  std::vector<platform::FolderWrite> writes;
  for (const Outcome& outcome : outcomes) {
    if (outcome.NewBytes && !outcome.Kept && !outcome.LeftOut && outcome.Slot != 0) {
      writes.push_back({outcome.File, *outcome.NewBytes});
    }
  }
  if (!platform::ReplaceFolderFiles(folder, writes)) {
    Fail("the cards cannot be written into " + folder + ".");
  }
  for (Outcome& outcome : outcomes) {
    const exchange::Pairing& pairing = pairings[outcome.Pairing];
    if (outcome.Kept) {
      if (pairing.State != kNone) new_state.Entries.push_back(*state_entries[pairing.State]);
      continue;
    }
    if (outcome.LeftOut || outcome.Slot == 0 || outcome.File.empty()) continue;
    exchange::SyncStateEntry entry;
    entry.Slot = outcome.Slot;
    entry.File = outcome.File;
    entry.Uid = outcome.Uid;
    entry.Base.Book = exchange::FieldsOf(book.Person(outcome.Slot));
    if (outcome.NewBytes) {
      platform::FileStamp stamp;
      if (platform::StampOf(folder, outcome.File, stamp)) entry.Stamp = StampText(stamp);
      entry.Digest = exchange::DigestOf(*outcome.NewBytes);
      const exchange::CardFile read = exchange::ReadCardFile(*outcome.NewBytes);
      entry.Base.Card = exchange::FieldsOf(read.Fitted.Item);
    } else {
      const Card& card = cards[readable[pairing.Card]];
      entry.Stamp = card.Stamp;
      entry.Digest = card.Digest;
      entry.Base.Card = card.Fitted;
    }
    new_state.Entries.push_back(std::move(entry));
  }
  for (const std::string& name : removals) {
    if (!platform::RemoveFolderFile(folder, name)) {
      Fail(PathIn(folder, name) + " cannot be removed.");
    }
  }
  std::sort(new_state.Entries.begin(), new_state.Entries.end(),
            [](const exchange::SyncStateEntry& a, const exchange::SyncStateEntry& b) {
              return a.File < b.File;
            });
  const std::string new_text = exchange::WriteSyncState(new_state);
  if (new_text != state_text) {
    platform::SyncFolderEntries(folder);
    if (!platform::ReplaceFolderFile(folder, kStateFile, new_text) ||
        !platform::SyncFolderEntries(folder)) {
      Fail("the sync state " + state_path + " cannot be written.");
    }
  }
  if (book_changed) {
    CloseBook();
  } else {
    CloseAndEraseIfEmptied();
  }
  WriteLines();
  if (!command.Quiet || AnyChange(counts)) platform::Sys().line->Write(SummaryLine(counts) + "\n");
}

}  // namespace kinfolio::transfer
