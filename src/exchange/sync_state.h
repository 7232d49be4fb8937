#pragma once
// What the last sync of a folder left, kept as text in a dot file of the folder: the book it was
// made with, and for each pair the card's file, UID, stamp and digest, the book person's slot
// and fields, and the card's fitted fields then.
//
// The text is a versioned format of keyed lines (the man page's FILES section describes it):
//
//   kinfolio sync state 2
//   book<TAB>path=/home/ann/.local/share/kinfolio/KINFOLIO.DAT
//   letters<TAB>mapping=1 (ICU 72.1, Unicode 15.0)
//   pair<TAB>slot=3<TAB>file=x.vcf<TAB>uid=...<TAB>stamp=I:S:M:C<TAB>digest=...<TAB>
//       book.last-name=Lee<TAB>...<TAB>card.last-name=Lee<TAB>...
//   follow<TAB>who=birthdays,group:Family
//   unread<TAB>file=y.vcf<TAB>stamp=I:S:M:C<TAB>digest=...<TAB>why=it holds 2 cards
//   unfollowed<TAB>file=z.vcf
//   told<TAB>key=...
//   end<TAB>pairs=1
//
// Each line is a kind and its key=value columns; values have bytes outside printable ASCII and
// "%" as %XX. A reader passes over kinds and keys it does not know, so later versions can add
// them; a state of a newer version, or a damaged or cut one, is refused, never taken as empty.
// A pair's card.* fields are written only where they differ from its book.* fields.
// Version 1 (tab-separated columns in the order of the field table) is still read and is
// written again as version 2.

#include <string>
#include <string_view>
#include <vector>

#include "exchange/sync_decide.h"
#include "store/book.h"
#include "text/file_stamp.h"
#include "text/result.h"

namespace kinfolio::exchange {

struct SyncStateEntry {
  SlotNo Slot = 0;
  std::string File;
  std::string Uid;
  FileStamp Stamp;     // the file's metadata when the sync last saw it
  std::string Digest;  // SHA-1 of its bytes then, in hexadecimal
  PairBase Base;
  std::vector<std::string> Categories;  // the card's CATEGORIES values then
  // Followed while its card is outside the selection: the book made or changed it so.
  bool Outside = false;
  friend bool operator==(const SyncStateEntry&, const SyncStateEntry&);
};

// A card left out because its bytes hold no card the book can read: not read again while its
// stamp is the same.
struct UnreadCard {
  std::string File;
  FileStamp Stamp;
  std::string Digest;
  std::string Why;
  friend bool operator==(const UnreadCard&, const UnreadCard&) = default;
};

struct SyncState {
  std::string Book;  // the data file the folder was synced with, its path resolved
  std::vector<SyncStateEntry> Entries;
  std::vector<std::string> Told;  // the keys of the lines said (SyncStep::ToldKey)
  // The mapping of other programs' texts into the book's letters that fitted the cards
  // (BookLettersMapping); when it changes, every card is fitted again.
  std::string Letters;
  std::string Follow;                   // whom the book follows (FollowText); "" in an older state
  std::vector<UnreadCard> Unread;       // by file
  std::vector<std::string> Unfollowed;  // the files of cards no longer followed, by name
  int ReadVersion = 0;                  // the version its text had (0 for a state made now)
  // The same book and entries (the version read aside).
  friend bool operator==(const SyncState&, const SyncState&);
};

inline constexpr int kSyncStateVersion = 2;

std::string WriteSyncState(const SyncState& state);

enum class StateProblem { kDamaged, kNewer };

// The state the text holds. A failure says why: a newer version than this program writes
// (kNewer), or a text that is no whole state of a known version (kDamaged, with the line).
Result<SyncState, StateProblem> ReadSyncState(std::string_view text);

// SHA-1 of the bytes in lower-case hexadecimal.
std::string DigestOf(std::string_view bytes);

}  // namespace kinfolio::exchange
