/*
 * Moves one card file between its bytes, its parsed properties and the fields the book would get
 * from it. CardOfBytes compares digests first and parses through ParseCard and Understand when the
 * last sync's entry does not match; KnownCard and KnownUnreadable build a card from saved state
 * without any bytes. The functions that write work on a copy of `Held`, so a card known from saved
 * state has to go through ParseCard before them. They return new bytes and leave the FolderCard as
 * it was.
 */
#include "exchange/sync_card.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "exchange/card_group.h"
#include "exchange/person.h"
#include "exchange/person_uid.h"
#include "exchange/sync_pair.h"
#include "exchange/vcard.h"

namespace kinfolio::exchange {

namespace {

// PatchedCard and NewCard use this to read a written card back by the same path as a card from the
// folder, so that the two compare equal at the next sync.
DataItem FittedOf(const Card& card) {
  return FieldsOf(FitContact(ContactOfCard(card)).Item);
}

// Takes the card's fields from its parsed bytes, or sets why it has none.
void Understand(FolderCard& card, std::vector<Card>& cards) {
  if (cards.size() != 1) {
    card.Error = "it holds " + std::to_string(cards.size()) + " cards";
    card.Unparsable = true;
    return;
  }
  card.Held = std::move(cards.front());
  card.Uid = CardUid(*card.Held);
  if (IsGroupCard(*card.Held)) {
    card.Group = true;
    card.GroupName = GroupNameOf(*card.Held);
    // Members are kept in PlainUid form, so they must be compared with UIDs brought to that form
    // too.
    for (const std::string& uid : GroupMembers(*card.Held)) card.Members.push_back(PlainUid(uid));
    return;
  }
  card.Categories = CategoriesOf(*card.Held);
  const Contact contact = ContactOfCard(*card.Held);
  // Looks at the book's fields as the file has them, before fitting; the phonetic names are not in
  // `Values` and do not count.
  if (std::all_of(contact.Values.begin(), contact.Values.end(),
                  [](const std::string& text) { return text.empty(); })) {
    card.Error = "it holds nothing the book keeps";
    card.Unparsable = true;
    return;
  }
  card.StandIns = StandInPhones(*card.Held);
  FittedPerson fitted = FitContact(contact);
  // `Unparsable` stays false, because this error depends on the run and not on the bytes alone.
  // `Fitted` and `Problems` are left unset.
  if (fitted.Unwritten) {
    // Its names would be "?" now and Latin letters in a run that can write them: not a change.
    card.Error = "its letters of another script cannot be written in Latin letters now";
    return;
  }
  card.Fitted = FieldsOf(fitted.Item);
  card.Problems = std::move(fitted.Problems);
  card.HasName = !card.Fitted.Lastname.View().empty() || !card.Fitted.Firstname.View().empty();
}

}  // namespace

// `Held` and `Bytes` stay empty, so the file's bytes must be given to ParseCard before this card
// can be patched. `HasName`, `Group` and `StandIns` keep their defaults, as the entry is not asked
// for them.
FolderCard KnownCard(std::string file, const FileStamp& stamp, const SyncStateEntry& known) {
  FolderCard card;
  card.File = std::move(file);
  card.Stamp = stamp;
  card.Digest = known.Digest;
  card.Uid = known.Uid;
  card.Fitted = known.Base.Card;
  card.Categories = known.Categories;
  return card;
}

FolderCard KnownUnreadable(const UnreadCard& unread) {
  FolderCard card;
  card.File = unread.File;
  card.Stamp = unread.Stamp;
  card.Digest = unread.Digest;
  card.Error = unread.Why;
  card.Unparsable = true;
  return card;
}

FolderCard CardOfBytes(std::string file, const FileStamp& stamp, std::string bytes,
                       const SyncStateEntry* known) {
  // Taken before `bytes` is moved into the card below.
  std::string digest = DigestOf(bytes);
  FolderCard card;
  // With an equal digest the saved fields are used without parsing, even if the stamp differs; the
  // bytes stay in the card so that ParseCard can still read them later.
  const bool same = known && known->Digest == digest;
  if (same) card = KnownCard(file, stamp, *known);
  card.File = std::move(file);
  card.Stamp = stamp;
  card.Bytes = std::move(bytes);
  card.Digest = std::move(digest);
  if (same) return card;
  // Readable() goes by an empty `Error`, so a failure that gave no reason must get one here.
  if (!ParseCard(card) && card.Error.empty()) card.Error = "it cannot be read";
  return card;
}

bool ParseCard(FolderCard& card, std::optional<std::string> bytes) {
  if (card.Held) return true;
  if (bytes) card.Bytes = std::move(bytes);
  if (!card.Bytes) return false;
  Result<std::vector<Card>> cards = ReadCards(*card.Bytes);
  if (!cards) {
    card.Error = cards.Why();
    card.Unparsable = true;
    return false;
  }
  Understand(card, *cards);
  // The parsed card keeps every line as read: the bytes are not needed again.
  card.Bytes.reset();
  return card.Readable();
}

CardBytes PatchedCard(const FolderCard& card, const DataItem& person, const FieldSet& fields,
                      const FieldSet& beside) {
  // Starts from what the card gives now, so fields not asked for are wanted unchanged: with only
  // the postcode in `fields`, the names and the rest come from the card and not from `person`.
  DataItem wanted = card.Fitted;
  for (const PersonField field : kPersonFields) {
    if (fields[field]) CopyValue(wanted, person, field);
  }
  Card patched = *card.Held;
  PatchCard(patched, wanted, beside);
  CardBytes out;
  AppendCard(out.Bytes, patched);
  // Read back from the patched card and not taken from `wanted`, since this is what the next
  // reading of the file will give.
  out.Fitted = FittedOf(patched);
  out.Categories = CategoriesOf(patched);
  return out;
}

CardBytes NewCard(const DataItem& person, std::string_view uid, std::string_view category) {
  Card card = CardOfPerson(person, uid, CardVersion::k30);
  if (!category.empty()) AddCategory(card, category);
  CardBytes out;
  AppendCard(out.Bytes, card);
  out.Fitted = FittedOf(card);
  out.Categories = CategoriesOf(card);
  return out;
}

std::optional<std::string> WithCategory(const FolderCard& card, std::string_view name, bool in) {
  Card changed = *card.Held;
  if (!(in ? AddCategory(changed, name) : RemoveCategory(changed, name))) return std::nullopt;
  std::string bytes;
  AppendCard(bytes, changed);
  return bytes;
}

std::optional<std::string> WithMembers(const FolderCard& group,
                                       const std::vector<std::string>& joining,
                                       const std::vector<std::string>& leaving) {
  Card changed = *group.Held;
  bool any = false;
  // The call stands left of `||` on purpose: the other way round, the first change would make the
  // loop skip the remaining UIDs.
  for (const std::string& uid : joining) any = AddMember(changed, uid) || any;
  // Runs after the additions, on the card they have already changed.
  for (const std::string& uid : leaving) any = RemoveMember(changed, uid) || any;
  if (!any) return std::nullopt;
  std::string bytes;
  AppendCard(bytes, changed);
  return bytes;
}

std::string RandomUuid(std::array<std::uint8_t, 16> bytes) {
  // Six bits are fixed and 122 stay random: a byte 6 of 0xFF becomes 0x4F, and a byte 8 of 0xFF
  // becomes 0xBF.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  return UuidText(bytes);
}

}  // namespace kinfolio::exchange
