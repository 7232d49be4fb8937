#pragma once
// The sync planned without touching the book or the folder, as a list of steps: from the last
// sync's state, the book's people and the folder's cards to what the book and the folder take,
// each step with its lines for standard error and its pair's entry of the next state. Applying
// the steps in order (the book's, then the cards written, then the cards removed, then the
// state) is the sync.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/sync_card.h"
#include "exchange/sync_pair.h"
#include "exchange/sync_state.h"
#include "store/birth_date.h"
#include "store/book.h"

namespace kinfolio::exchange {

enum class StepKind : std::uint8_t {
  kRemoveFromBook,  // Slot
  kChangeInBook,    // Slot, Person
  kAddToBook,       // Person; the entry's slot is the one the book gives
  kPatchCard,       // File, Bytes; the entry's stamp is the written file's
  kWriteCard,       // File (new), Bytes; the same
  kRemoveCard,      // File
  kKeep,            // nothing is done; Reason says why
  kLeaveOut,        // a card the book does not take; Reason says why
};

enum class StepReason : std::uint8_t {
  kNone,
  kInStep,            // both sides agree
  kUnreadable,        // the card cannot be read: its last entry stays
  kNoFreeSlot,        // a removal from a book whose free-slot stack is full
  kRefused,           // the check refuses the change: the pair stays as it was
  kFieldsRefused,     // the check refuses some of the card's values: the book keeps its own
  kChangedMeanwhile,  // the card's bytes are not those the plan was made from
  kNoName,
  kBookFull,
};

struct SyncStep {
  StepKind Kind = StepKind::kKeep;
  StepReason Reason = StepReason::kNone;
  SlotNo Slot = 0;
  DataItem Person{};
  std::string File;
  FileStamp Stamp;  // the card's as it was read (kPatchCard, kRemoveCard)
  std::string
      Bytes;  // the card's new bytes; a person removed from the book as a card, for the trash
  std::vector<std::string> Lines;       // for standard error, each without "Kinfolio: "
  std::optional<SyncStateEntry> Entry;  // the pair's entry in the next state, on its last step
  std::optional<SyncStateEntry> Kept;   // the last sync's entry, for a patch that cannot be put
  // What its lines are about (the card's bytes, the person's fields, the lines), so that a sync
  // run by a timer says them once: Told when an earlier sync said them already.
  std::string ToldKey;
  bool Told = false;
};

struct SyncCounts {
  int AddedToBook = 0, ChangedInBook = 0, RemovedFromBook = 0;
  int AddedToFolder = 0, ChangedInFolder = 0, RemovedFromFolder = 0, LeftOut = 0;
  int PutInTrash = 0;
  friend bool operator==(const SyncCounts&, const SyncCounts&) = default;
};

SyncCounts CountsOf(const std::vector<SyncStep>& steps);
// "1 added to the book, 0 changed in the book, ..., 0 left out"
std::string SummaryLine(const SyncCounts& counts);

// What the book can take.
struct SyncLimits {
  int Room = kMaxItems;           // people it can take
  int FreeSlots = kMaxFreeSlots;  // people it can remove (room on its free-slot stack)
  BirthDate Today;                // for the check of a person
};

// What the planner asks of the world: a card's bytes (read when the last sync's stamp spared the
// read and the card is to be patched), and a new card's UID.
struct SyncHooks {
  std::function<std::optional<std::string>(const std::string& file)> ReadCard;
  std::function<std::string()> NewUid;
};

// The steps, in the order they are applied: the cards left out as unreadable, the removals from
// the book, its changes, its additions (so that the room and the slots the removals free serve
// the additions), the cards patched and written, the cards removed, the pairs kept as they are.
// `last` holds the entries of the last sync, for this book only (IsThisBooksState). `cards` is
// every card of the folder; a card to patch is parsed now if it was not. `told` holds the keys
// of the lines the last sync said (SyncState::Told).
std::vector<SyncStep> PlanSync(const std::vector<SyncStateEntry>& last,
                               const std::vector<BookPerson>& book, std::vector<FolderCard>& cards,
                               const SyncLimits& limits, const SyncHooks& hooks,
                               const std::vector<std::string>& told = {});

// The trash of a folder: a dot folder in it, which vdirsyncer and khard do not read (each reads
// the *.vcf files of the folder itself). A card there is named by the day it was put there and
// its file, and goes for good after 30 days.
inline constexpr std::string_view kTrashFolder = ".kinfolio-trash";
inline constexpr int kTrashDays = 30;
std::string TrashName(const BirthDate& today, std::string_view file);
// True when the trash's file `name` was put there more than kTrashDays before `today`.
bool TrashExpired(std::string_view name, const BirthDate& today);

// True when the state was made with this book: the path of the book is the one it names, the
// book holds somebody, and at least half of its entries find their person in their slot
// (SamePerson). Otherwise the sync pairs anew and so removes nothing.
bool IsThisBooksState(const SyncState& state, std::string_view book_path,
                      const std::vector<BookPerson>& book);

}  // namespace kinfolio::exchange
