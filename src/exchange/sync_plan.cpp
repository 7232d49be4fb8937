/*
 * Decides a sync in two steps that share the same view of a person: PairUp finds which book person
 * and card belong together, and DecidePair compares such a pair with its last synced state, field
 * by field. Field values are compared exactly, while the identity checks SamePerson and PairingKey
 * fold letters, so a respelled capital is a change to a person and not a new one. Both functions
 * only return plans, as indexes and field sets, for the caller to carry out.
 */
#include "exchange/sync_plan.h"

#include <unordered_map>

#include "exchange/person.h"
#include "text/cp437.h"
#include "text/text.h"

namespace kinfolio::exchange {

namespace {

bool AnyOf(const FieldSet& set) {
  for (const bool on : set) {
    if (on) return true;
  }
  return false;
}

std::size_t Index(PersonField field) {
  return static_cast<std::size_t>(field);
}

// A UID as cards write it, "urn:uuid:" and letter case aside.
std::string PlainUid(std::string_view uid) {
  constexpr std::string_view kUrn = "urn:uuid:";
  // A text that is only the prefix is kept whole, so stripping never produces an empty UID.
  if (uid.size() > kUrn.size() && SameWord(uid.substr(0, kUrn.size()), kUrn)) {
    uid.remove_prefix(kUrn.size());
  }
  return LowerAscii(uid);
}

}  // namespace

std::string ValueText(const DataItem& item, PersonField field) {
  return ContactOf(item)[field];
}

bool SameValue(const DataItem& a, const DataItem& b, PersonField field) {
  const PersonFieldInfo& info = FieldInfo(field);
  switch (info.Kind) {
    case FieldKind::kText:
    case FieldKind::kPhone:
      return info.TextOf(a) == info.TextOf(b);
    case FieldKind::kPostcode:
      return static_cast<std::int32_t>(a.Postcode) == static_cast<std::int32_t>(b.Postcode);
    case FieldKind::kBirthDate:
      return a.GetBirthDate() == b.GetBirthDate();
  }
  return true;
}

void CopyValue(DataItem& to, const DataItem& from, PersonField field) {
  const PersonFieldInfo& info = FieldInfo(field);
  switch (info.Kind) {
    case FieldKind::kText:
    case FieldKind::kPhone:
      info.StoreText(to, info.TextOf(from));
      break;
    case FieldKind::kPostcode:
      to.Postcode = static_cast<std::int32_t>(from.Postcode);
      break;
    case FieldKind::kBirthDate:
      // The three parts move together, since a sync treats the birth date as one field and must
      // not mix two dates.
      to.DayOfBirth = from.DayOfBirth;
      to.MonthOfBirth = from.MonthOfBirth;
      to.YearOfBirth = static_cast<std::uint16_t>(from.YearOfBirth);
      break;
  }
}

bool SameFields(const DataItem& a, const DataItem& b) {
  for (const PersonField field : kPersonFields) {
    if (!SameValue(a, b, field)) return false;
  }
  return true;
}

DataItem FieldsOf(const DataItem& item) {
  DataItem fields;
  for (const PersonField field : kPersonFields) CopyValue(fields, item, field);
  return fields;
}

bool SamePerson(const DataItem& then, const DataItem& now) {
  // One of the three may change: Ann Lee who becomes Ann Gray with the same birthday still scores
  // 2. Two unknown dates count as equal.
  const int same = (FoldText(then.Lastname.View()) == FoldText(now.Lastname.View()) ? 1 : 0) +
                   (FoldText(then.Firstname.View()) == FoldText(now.Firstname.View()) ? 1 : 0) +
                   (then.GetBirthDate() == now.GetBirthDate() ? 1 : 0);
  return same >= 2;
}

std::string PairingKey(const DataItem& item) {
  DataItem folded = FieldsOf(item);
  folded.Lastname = FoldText(item.Lastname.View());
  folded.Firstname = FoldText(item.Firstname.View());
  return PersonKey(folded);
}

PairDecision DecidePair(const std::optional<PairBase>& base, const std::optional<DataItem>& book,
                        const std::optional<DataItem>& card, bool card_rewritten) {
  PairDecision decision;
  if (!book && !card) {
    decision.Action = PairAction::kForget;
    return decision;
  }
  if (book && card) {
    // Without a base both sides are compared with an empty item, so a field blank on one side
    // counts as unchanged there and is filled from the other side instead of erasing it.
    const DataItem nothing{};
    const DataItem& book_then = base ? base->Book : nothing;
    const DataItem& card_then = base ? base->Card : nothing;
    decision.Merged = FieldsOf(*book);
    for (const PersonField field : kPersonFields) {
      const bool book_changed = !SameValue(*book, book_then, field);
      const bool card_changed = !SameValue(*card, card_then, field);
      // Equal values need no transfer, even when both sides changed. Values that differ while
      // neither side changed also set nothing, which is why the base keeps a separate view for
      // each side.
      if (SameValue(*book, *card, field)) continue;
      // If both held "1" at the last sync, and the book now has "2" and the card "3", the book
      // takes "3" and the field is marked as a conflict. A field cleared on the card alone is
      // cleared in the book too.
      if (card_changed) {  // the folder's value, also when the book changed the field too
        decision.ToBook[Index(field)] = true;
        decision.Conflicts[Index(field)] = book_changed;
        CopyValue(decision.Merged, *card, field);
      } else if (book_changed) {
        decision.ToCard[Index(field)] = true;
      }
    }
    decision.Action = AnyOf(decision.ToBook) || AnyOf(decision.ToCard) ? PairAction::kUpdate
                                                                       : PairAction::kNothing;
    return decision;
  }
  if (book) {  // no card: new in the book, or its card was deleted
    decision.Merged = FieldsOf(*book);
    // A missing base must be tested first: it marks a person new to the sync, who gets a card,
    // where an unchanged person with a base is removed.
    const bool changed = !base || !SameFields(*book, base->Book);
    decision.Action = changed ? PairAction::kRecreateCard : PairAction::kRemoveFromBook;
    return decision;
  }
  // no book person: a new card, or its person was deleted
  decision.Merged = FieldsOf(*card);
  const bool changed = !base || card_rewritten || !SameFields(*card, base->Card);
  decision.Action = changed ? PairAction::kAddToBook : PairAction::kRemoveCard;
  return decision;
}

std::vector<Pairing> PairUp(const std::vector<StateSide>& state, const std::vector<BookSide>& book,
                            const std::vector<CardSide>& cards) {
  std::vector<Pairing> pairings;
  // Each pairing uses up at least one state entry, book person or card, so this sum is the most
  // there can be.
  pairings.reserve(state.size() + book.size() + cards.size());
  std::vector<bool> book_taken(book.size(), false);
  std::vector<bool> card_taken(cards.size(), false);

  std::unordered_map<SlotNo, std::size_t> by_slot;
  for (std::size_t i = 0; i < book.size(); ++i) by_slot.emplace(book[i].Slot, i);
  // The keys are views into the `File` strings of `cards`, which must stay unchanged while this
  // map is in use.
  std::unordered_map<std::string_view, std::size_t> by_file;
  std::unordered_map<std::string, std::vector<std::size_t>> by_uid;  // in the order of `cards`
  for (std::size_t i = 0; i < cards.size(); ++i) {
    by_file.emplace(cards[i].File, i);
    if (!cards[i].Uid.empty()) by_uid[PlainUid(cards[i].Uid)].push_back(i);
  }
  // Only looks a card up; the caller has to mark it as taken, or a later step could pair it again.
  const auto untaken_card_with_uid = [&](std::string_view uid) -> std::size_t {
    if (uid.empty()) return kNone;
    const auto found = by_uid.find(PlainUid(uid));
    if (found == by_uid.end()) return kNone;
    for (const std::size_t c : found->second) {
      if (!card_taken[c]) return c;
    }
    return kNone;
  };

  for (std::size_t s = 0; s < state.size(); ++s) {
    Pairing pairing;
    pairing.State = s;
    const StateSide& entry = state[s];
    // The slot alone is not enough, because it may hold someone else by now; such a person stays
    // free for the later steps.
    if (const auto it = by_slot.find(entry.Slot);
        it != by_slot.end() && !book_taken[it->second] &&
        SamePerson(entry.Base.Book, book[it->second].Person)) {
      pairing.Book = it->second;
      book_taken[it->second] = true;
    }
    // The file name goes first and the UID is the fallback, so a card whose file was renamed is
    // still found.
    if (const auto it = by_file.find(entry.File); it != by_file.end() && !card_taken[it->second]) {
      pairing.Card = it->second;
    } else {
      pairing.Card = untaken_card_with_uid(entry.Uid);
    }
    if (pairing.Card != kNone) card_taken[pairing.Card] = true;
    pairings.push_back(pairing);
  }

  // A pair whose side was not found where the last sync left it takes a person or a card with
  // the key of its other side: a sync killed after adding someone back (to the book or to the
  // folder) and run again must find that one instead of adding another.
  for (Pairing& pairing : pairings) {
    const StateSide& entry = state[pairing.State];
    if (pairing.Book == kNone) {
      // The card found now describes the person better than the last sync does, so its key is
      // preferred; the old card view serves only when both sides are missing.
      const std::string key =
          PairingKey(pairing.Card != kNone ? cards[pairing.Card].Fitted : entry.Base.Card);
      for (std::size_t b = 0; b < book.size(); ++b) {
        if (!book_taken[b] && PairingKey(book[b].Person) == key) {
          pairing.Book = b;
          book_taken[b] = true;
          break;
        }
      }
    }
    if (pairing.Card == kNone) {
      // Runs after the search for the book person, so someone found just above already supplies
      // the key here.
      const std::string key =
          PairingKey(pairing.Book != kNone ? book[pairing.Book].Person : entry.Base.Book);
      for (std::size_t c = 0; c < cards.size(); ++c) {
        // Cards without a name are matched by file or UID only, as their key could fit unrelated
        // people.
        if (!card_taken[c] && cards[c].HasName && PairingKey(cards[c].Fitted) == key) {
          pairing.Card = c;
          card_taken[c] = true;
          break;
        }
      }
    }
  }

  // Those left over: by the UID of an export, then by the key of an import.
  for (std::size_t b = 0; b < book.size(); ++b) {
    if (book_taken[b]) continue;
    const std::size_t c = untaken_card_with_uid(book[b].ExportUid);
    if (c == kNone) continue;
    book_taken[b] = card_taken[c] = true;
    pairings.push_back({kNone, b, c});
  }
  // Built after the UID step so that it lists only cards still free. Equal keys keep card order:
  // two namesakes in the book take the first and the second matching card.
  std::unordered_map<std::string, std::vector<std::size_t>> by_key;
  for (std::size_t c = 0; c < cards.size(); ++c) {
    if (!card_taken[c] && cards[c].HasName) by_key[PairingKey(cards[c].Fitted)].push_back(c);
  }
  for (std::size_t b = 0; b < book.size(); ++b) {
    if (book_taken[b]) continue;
    std::size_t c = kNone;
    if (const auto found = by_key.find(PairingKey(book[b].Person)); found != by_key.end()) {
      for (const std::size_t candidate : found->second) {
        if (!card_taken[candidate]) {
          c = candidate;
          break;
        }
      }
    }
    // A person without a matching card still gets a pairing, with kNone as its card, which
    // DecidePair can then treat as new in the book.
    book_taken[b] = true;
    if (c != kNone) card_taken[c] = true;
    pairings.push_back({kNone, b, c});
  }
  // Takes in the nameless cards as well, so that no card is missing from the result.
  for (std::size_t c = 0; c < cards.size(); ++c) {
    if (!card_taken[c]) pairings.push_back({kNone, kNone, c});
  }
  return pairings;
}

}  // namespace kinfolio::exchange
