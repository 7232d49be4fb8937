#pragma once
// The three-way decision of the sync for one pair (a book person, a card, or both, against the
// last sync's view of them), decided without touching either side, and the rule for whether the
// person in a slot is still the one the last sync saw there.

#include <cstdint>
#include <optional>
#include <string>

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

// True when the person now in a slot is still the one the last sync saw there (`then`), judged
// on the whole record: of the fields filled both then and now, more agree than differ, and at
// least one name agrees with letters folded (a last and first name swapped both agree). An empty
// or unknown value, and a first name "-", never agrees. Unlike PersonKey, which tells two
// different people apart and so wants every name and the date equal, this must let one person
// through a correction (Fischer to Fisher and the 6th to the 7th) and stop another person given
// the freed slot (Tom Lee after Ann Lee).
bool SamePerson(const DataItem& then, const DataItem& now);

using FieldSet = PerField<bool>;
bool AnyField(const FieldSet& set);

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
  FieldSet Differing{};  // at a first pairing, filled differently on both sides: each keeps its own
  FieldSet Beside{};  // ToCard fields whose card value is a stand-in, which stays beside the book's
};

// The last sync's view of a pair: the book person's fields and the card's fitted fields then.
struct PairBase {
  DataItem Book{};
  DataItem Card{};
};

// Decides one pair. `base` is empty for a pair made now (a first sync): then a field empty on one
// side takes the other's value, and a field filled differently on both changes on neither
// (Differing). `book` and `card` are empty when that side was deleted; `card` is the
// card's fitted view, and `card_rewritten` says the card's bytes differ from the last sync's
// (a change outside the book's fields is still a change for a deletion on the other side).
// `card_stand_ins` are the numbers the card gives from a TEL of another kind (StandInPhones): at
// a first pairing the book's own number goes beside such a one.
PairDecision DecidePair(const std::optional<PairBase>& base, const std::optional<DataItem>& book,
                        const std::optional<DataItem>& card, bool card_rewritten,
                        const FieldSet& card_stand_ins = {});

}  // namespace kinfolio::exchange
