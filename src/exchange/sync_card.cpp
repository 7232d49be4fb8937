/*
 * Carries single-card files between bytes and book items for the sync. ReadCardFile keeps both the
 * parsed card and its fitted view, and PatchCardFile needs both: the view supplies the values that
 * stay, the card the lines to write back.
 */
#include "exchange/sync_card.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "exchange/vcard.h"

namespace kinfolio::exchange {

CardFile ReadCardFile(std::string_view bytes) {
  CardFile file;
  std::optional<std::vector<Card>> cards = ReadCards(bytes, file.Error);
  if (!cards) return file;
  if (cards->size() != 1) {
    file.Error = "it holds " + std::to_string(cards->size()) + " cards";
    return file;
  }
  file.Held = std::move(cards->front());
  const Contact contact = ContactOfCard(file.Held);
  // Tested on the texts before fitting, so a card without any value for the book is reported as an
  // error and never becomes an empty person.
  if (std::all_of(contact.Values.begin(), contact.Values.end(),
                  [](const std::string& text) { return text.empty(); })) {
    file.Error = "it holds nothing the book keeps";
    return file;
  }
  file.Uid = CardUid(file.Held);
  file.Fitted = FitContact(contact);
  return file;
}

std::string PatchCardFile(CardFile& card, const DataItem& person, const FieldSet& fields) {
  // Starting from the card's own values keeps unselected fields of `person` out of the patch.
  // PatchCard then changes `card.Held` in place, while `card.Fitted` still shows the values as
  // read.
  DataItem wanted = FieldsOf(card.Fitted.Item);
  for (const PersonField field : kPersonFields) {
    if (fields[static_cast<std::size_t>(field)]) CopyValue(wanted, person, field);
  }
  PatchCard(card.Held, wanted);
  std::string out;
  AppendCard(out, card.Held);
  return out;
}

std::string NewCardFile(const DataItem& person, std::string_view uid) {
  std::string out;
  AppendCard(out, CardOfPerson(person, uid, CardVersion::k30));
  return out;
}

std::string RandomUuid(std::array<std::uint8_t, 16> bytes) {
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  constexpr std::string_view kHexDigits = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHexDigits[bytes[i] >> 4];
    text += kHexDigits[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace kinfolio::exchange
