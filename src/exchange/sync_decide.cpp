/*
 * Decides, field by field, what a sync does with a person in the book and their card. DecidePair
 * compares both sides with the values saved at the last sync; without such a base, FirstPairing
 * fills gaps and overwrites no real value. The result only describes the work, as flags for each
 * direction, a merged item and an action, and nothing is written here. SameValue and CopyValue
 * carry the comparisons and copies for each kind of field, and SamePerson judges separately
 * whether two records are one person.
 */
#include "exchange/sync_decide.h"

#include <algorithm>

#include "exchange/person.h"
#include "text/cp437.h"
#include "text/text.h"

namespace kinfolio::exchange {

std::string ValueText(const DataItem& item, PersonField field) {
  return ContactOf(item)[field];
}

bool SameValue(const DataItem& a, const DataItem& b, PersonField field) {
  const PersonFieldInfo& info = FieldInfo(field);
  switch (info.Kind) {
    case FieldKind::kText:
    case FieldKind::kPhone:
      // Compares the stored texts exactly, so a change from "Lee" to "LEE" is a change to sync,
      // though SameName takes the two as equal.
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

// Copies only the fields in kPersonFields into a fresh item, so whatever else `item` carries is
// left behind.
DataItem FieldsOf(const DataItem& item) {
  DataItem fields;
  for (const PersonField field : kPersonFields) CopyValue(fields, item, field);
  return fields;
}

namespace {

bool Filled(const DataItem& item, PersonField field) {
  const PersonFieldInfo& info = FieldInfo(field);
  switch (info.Kind) {
    case FieldKind::kText:
    case FieldKind::kPhone: {
      const std::string_view text = info.TextOf(item);
      if (field == PersonField::kFirstname && text == kOneNameFirstname) return false;
      return !IsBlankText(text);
    }
    case FieldKind::kPostcode:
      return static_cast<std::int32_t>(item.Postcode) != 0;
    case FieldKind::kBirthDate:
      return !item.GetBirthDate().IsUnknown();
  }
  return false;
}

// Names of different length are never equal. The cast keeps bytes from 0x80 up, where code page
// 437 has its accented letters, from becoming negative indexes.
bool SameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return kCp437Fold[static_cast<std::uint8_t>(x)] == kCp437Fold[static_cast<std::uint8_t>(y)];
  });
}

}  // namespace

bool SamePerson(const DataItem& then, const DataItem& now) {
  // Most people are as they were.
  if (SameFields(then, now)) {
    // Two equal records with no name at all are not taken for one person, as nothing in them tells
    // who it is.
    return Filled(now, PersonField::kLastname) || Filled(now, PersonField::kFirstname);
  }
  int agree = 0;
  int differ = 0;
  bool name_agrees = false;
  // A field votes only when both records have it filled, so adding or clearing a value counts
  // neither for nor against a match.
  const auto both = [&](PersonField field) { return Filled(then, field) && Filled(now, field); };
  const std::string_view last_then = then.Lastname.View();
  const std::string_view first_then = then.Firstname.View();
  const std::string_view last_now = now.Lastname.View();
  const std::string_view first_now = now.Firstname.View();
  const bool names_filled = both(PersonField::kLastname) && both(PersonField::kFirstname);
  // "Ann" / "Lee" against "Lee" / "Ann" counts as two agreeing names. The first test leaves
  // records whose last names already agree to the plain comparison below.
  if (names_filled && !SameName(last_then, last_now) && SameName(last_then, first_now) &&
      SameName(first_then, last_now)) {
    agree += 2;  // typed the wrong way round, then mended
    name_agrees = true;
  } else {
    for (const PersonField name : {PersonField::kLastname, PersonField::kFirstname}) {
      if (!both(name)) continue;
      const bool same = SameName(FieldInfo(name).TextOf(then), FieldInfo(name).TextOf(now));
      (same ? agree : differ) += 1;
      name_agrees = name_agrees || same;
    }
  }
  for (const PersonField field : kPersonFields) {
    if (field == PersonField::kLastname || field == PersonField::kFirstname || !both(field)) {
      continue;
    }
    (SameValue(then, now, field) ? agree : differ) += 1;
  }
  // Needs at least one agreeing name and a strict majority. Same last name, other first name and
  // same birth date give 2 against 1, a match; without the date it is 1 against 1, and no match.
  return name_agrees && agree > differ;
}

bool AnyField(const FieldSet& set) {
  return std::ranges::any_of(set.Values, [](bool on) { return on; });
}

namespace {

// Nothing either side holds is lost when a pair is first made: a field empty on one side takes
// the other's value, and one filled differently on both sides stays as it is on each.
PairDecision FirstPairing(const DataItem& book, const DataItem& card, const FieldSet& stand_ins) {
  PairDecision decision;
  // Merged starts as the book's person, so only values taken from the card need copying below.
  decision.Merged = FieldsOf(book);
  for (const PersonField field : kPersonFields) {
    if (SameValue(book, card, field)) continue;
    // Two unequal values that both count as empty, such as a first name of "-" and "", also come
    // here, and the book takes the card's.
    if (!Filled(book, field)) {
      decision.ToBook[field] = true;
      CopyValue(decision.Merged, card, field);
    } else if (!Filled(card, field) || stand_ins[field]) {
      decision.ToCard[field] = true;
      decision.Beside[field] = stand_ins[field];
    } else {
      decision.Differing[field] = true;
    }
  }
  // Differing fields alone do not make an update; they are only reported in `Differing`.
  decision.Action = AnyField(decision.ToBook) || AnyField(decision.ToCard) ? PairAction::kUpdate
                                                                           : PairAction::kNothing;
  return decision;
}

}  // namespace

PairDecision DecidePair(const std::optional<PairBase>& base, const std::optional<DataItem>& book,
                        const std::optional<DataItem>& card, bool card_rewritten,
                        const FieldSet& card_stand_ins) {
  PairDecision decision;
  if (!book && !card) {
    decision.Action = PairAction::kForget;
    return decision;
  }
  // From here on, a pair with both sides present has a base, which the block below relies on when
  // it reads `base->`.
  if (book && card && !base) return FirstPairing(*book, *card, card_stand_ins);
  if (book && card) {
    const DataItem& book_then = base->Book;
    const DataItem& card_then = base->Card;
    decision.Merged = FieldsOf(*book);
    for (const PersonField field : kPersonFields) {
      const bool book_changed = !SameValue(*book, book_then, field);
      const bool card_changed = !SameValue(*card, card_then, field);
      // Also covers a field changed to the same value on both sides: there is nothing to copy and
      // no conflict.
      if (SameValue(*book, *card, field)) continue;
      // With a saved postcode of 100, a book at 200 and a card at 300, the book takes 300 and the
      // field is a conflict. With the card still at 100, the book's 200 goes to the card. If
      // neither side changed, a difference left from the first pairing stays as it is.
      if (card_changed) {  // the folder's value, also when the book changed the field too
        decision.ToBook[field] = true;
        decision.Conflicts[field] = book_changed;
        CopyValue(decision.Merged, *card, field);
      } else if (book_changed) {
        decision.ToCard[field] = true;
      }
    }
    decision.Action = AnyField(decision.ToBook) || AnyField(decision.ToCard) ? PairAction::kUpdate
                                                                             : PairAction::kNothing;
    return decision;
  }
  if (book) {  // no card: new in the book, or its card was deleted
    decision.Merged = FieldsOf(*book);
    // An edit outweighs a deletion: a person changed since the last sync gets a new card, and only
    // one still equal to the base is removed from the book. Without a base the person is new, so
    // nothing is removed.
    const bool changed = !base || !SameFields(*book, base->Book);
    decision.Action = changed ? PairAction::kRecreateCard : PairAction::kRemoveFromBook;
    return decision;
  }
  // no book person: a new card, or its person was deleted
  decision.Merged = FieldsOf(*card);
  // The same rule for the other side, except that `card_rewritten` counts as a change even when
  // the card's fields equal the base, so such a card is added to the book again and not removed.
  const bool changed = !base || card_rewritten || !SameFields(*card, base->Card);
  decision.Action = changed ? PairAction::kAddToBook : PairAction::kRemoveCard;
  return decision;
}

}  // namespace kinfolio::exchange
