#pragma once
// Who is paired with whom in a sync: the last sync's entries, the book's people and the folder's
// cards.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/person_uid.h"
#include "exchange/sync_card.h"
#include "exchange/sync_state.h"
#include "store/book.h"

namespace kinfolio::exchange {

// A person of the book as the sync sees them.
struct BookPerson {
  SlotNo Slot = 0;
  DataItem Person{};
  std::string ExportUid;  // the UID an export gives the person
};

inline constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// One book person, one card, or both, with the last sync's entry of them when there is one.
// Indexes into the vectors given to PairUp; kNone for a side that is missing.
struct Pairing {
  std::size_t State = kNone;
  std::size_t Book = kNone;
  std::size_t Card = kNone;
  friend bool operator==(const Pairing&, const Pairing&) = default;
};

// Pairs every state entry with the person now in its slot (when SamePerson says it is still that
// person) and with the card of its UID (else its file); then each book person and card left
// over by the UID an export would give the person, else by PersonKey. Every book person and
// readable card of a person is in exactly one pairing, a card that is not Readable() and a group
// card in none; state entries whose both sides are gone make pairings of their own.
std::vector<Pairing> PairUp(const std::vector<SyncStateEntry>& state,
                            const std::vector<BookPerson>& book,
                            const std::vector<FolderCard>& cards);

}  // namespace kinfolio::exchange
