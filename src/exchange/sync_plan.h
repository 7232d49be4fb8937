#pragma once
// The two-way sync of the book with a folder of cards, decided without touching either: who is
// paired with whom, and for each pair which side takes which field.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/book.h"
#include "store/person_fields.h"

namespace kinfolio::exchange {

// A sync keeps every person field in step (PersonField, kPersonFields); the birth date is one.

// The field's value as a message shows it, in UTF-8 (the postcode empty when 0, the birthday in
// the extended form); its name is FieldInfo(field).Name.
std::string ValueText(const DataItem& item, PersonField field);
bool SameValue(const DataItem& a, const DataItem& b, PersonField field);
void CopyValue(DataItem& to, const DataItem& from, PersonField field);
// True when every sync field is the same.
bool SameFields(const DataItem& a, const DataItem& b);
// The person fields of `item` alone (rings and record kind cleared).
DataItem FieldsOf(const DataItem& item);

// True when `now` is still the person `then` was: at least two of last name, first name and
// birth date are the same (letters folded). A freed slot that ADD gave to someone else fails it.
bool SamePerson(const DataItem& then, const DataItem& now);

// The key by which an import tells people apart, letters folded: last name, first name, birth
// date.
std::string PairingKey(const DataItem& item);

using FieldSet = std::array<bool, kPersonFieldCount>;

// What a pair comes to.
enum class PairAction : std::uint8_t {
  kNothing,         // both sides agree (`ToBook` and `ToCard` may still name fields)
  kUpdate,          // fields go to the book, to the card, or both
  kRemoveFromBook,  // the card was deleted and the book's person was not changed
  kRemoveCard,      // the person was deleted and the card was not changed
  kAddToBook,       // the person was deleted but the card was changed: it comes back
  kRecreateCard,    // the card was deleted but the person was changed: it is written again
  kForget,          // deleted on both sides
};

struct PairDecision {
  PairAction Action = PairAction::kNothing;
  DataItem Merged{};     // the person fields both sides hold after the sync
  FieldSet ToBook{};     // fields the book takes from the card
  FieldSet ToCard{};     // fields the card takes from the book
  FieldSet Conflicts{};  // changed on both sides to different values: the card's won
};

// The last sync's view of a pair: the book person's fields and the card's fitted fields then.
struct PairBase {
  DataItem Book{};
  DataItem Card{};
};

// Decides one pair. `base` is empty for a pair made now (a first sync): every value then counts
// as changed from nothing. `book` and `card` are empty when that side was deleted; `card` is the
// card's fitted view, and `card_rewritten` says the card's bytes differ from the last sync's
// (a change outside the book's fields is still a change for a deletion on the other side).
PairDecision DecidePair(const std::optional<PairBase>& base, const std::optional<DataItem>& book,
                        const std::optional<DataItem>& card, bool card_rewritten);

// ---- Pairing ----

struct BookSide {
  SlotNo Slot = 0;
  DataItem Person{};
  std::string ExportUid;  // the UID an export gives the person
};

struct CardSide {
  std::string File;
  std::string Uid;
  DataItem Fitted{};
  bool HasName = true;  // false: the import leaves the card out
};

struct StateSide {
  SlotNo Slot = 0;
  std::string File;
  std::string Uid;
  PairBase Base;
};

inline constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// One book person, one card, or both, with the last sync's entry of them when there is one.
// Indexes into the vectors given to PairUp; kNone for a side that is missing.
struct Pairing {
  std::size_t State = kNone;
  std::size_t Book = kNone;
  std::size_t Card = kNone;
};

// Pairs every state entry with the person now in its slot (when it is still that person) and
// with its file (else the card with its UID); then each book person and card left over by the
// UID an export would give the person, else by the pairing key. Every book person and card is in
// exactly one pairing; state entries whose both sides are gone make pairings of their own.
std::vector<Pairing> PairUp(const std::vector<StateSide>& state, const std::vector<BookSide>& book,
                            const std::vector<CardSide>& cards);

}  // namespace kinfolio::exchange
