#pragma once
// vCard: version 4.0 (RFC 6350) and 3.0 (RFC 2426) written; 4.0, 3.0 and 2.1 read. The mapping
// between a card (exchange/card.h) and a person of the book.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/card.h"
#include "exchange/person.h"
#include "store/book.h"
#include "text/result.h"

namespace kinfolio::exchange {

// One card per item, in the order given, as UTF-8 with CRLF line ends.
std::string WriteVCards(const std::vector<DataItem>& items);

// Reads the people of a vCard file from its bytes, given in pieces of any size. Only one card is
// held at a time, without its photo, logo, sound or key. Lines may end in CRLF or LF and be
// folded; 2.1 values may be quoted-printable and name their CHARSET. The file is refused as a
// whole when it holds anything but cards, or a card without its END:VCARD. A file without a card
// gives nobody. A card larger than 16 MiB, and cards that hold nothing the book keeps, are left
// out with a line among the notes about the file; group cards (card_group.h) are passed over,
// counted in one line.
class VCardReader {
 public:
  // Each person is handed to `each` as soon as the card is read; without it, they are kept in
  // the result.
  explicit VCardReader(ContactSink each = {});
  VCardReader(const VCardReader&) = delete;
  VCardReader& operator=(const VCardReader&) = delete;
  // False once the file is refused: nothing more needs to be read.
  bool Feed(std::string_view bytes);
  ReadResult Finish();

 private:
  void Take(const Card& card);

  ContactSink each_;
  ReadResult result_;
  CardReader cards_;
  int groups_ = 0;       // group cards, passed over
  int empty_ = 0;        // cards that hold nothing the book keeps
  int first_empty_ = 0;  // the line of the first of them
};

// Every card of a whole file, as VCardReader reads it.
ReadResult ReadVCards(std::string_view file);

// The next piece of a file being read: empty at its end, nothing when the read failed. A piece
// lasts until the next call.
using NextPiece = std::function<std::optional<std::string_view>()>;

// Reads a file piece by piece with a VCardReader that hands each person to `each` (with no
// `each`, only checks the file), puts the lines about the file as a whole in `notes`; done when
// all of it was read, else a failure saying why ("it cannot be read" when a read fails). Stops
// reading once the file is refused.
Done ReadVCardPieces(const NextPiece& next, const ContactSink& each,
                     std::vector<std::string>& notes);

// The same for a file given whole.
Done ReadVCardText(std::string_view file, const ContactSink& each, std::vector<std::string>& notes);

enum class CardVersion : std::uint8_t { k30, k40 };

// The card of `item` with the UID `uid` as given: version 4.0 as WriteVCards writes it (with the
// UID urn:uuid:...), or 3.0, whose birthday is written as PatchCard writes it into a 3.0 card.
Card CardOfPerson(const DataItem& item, std::string_view uid,
                  CardVersion version = CardVersion::k40);

// The person a card holds, the texts as the card has them (UTF-8). The two phone numbers are
// chosen by ChoosePhones (exchange/phones.h); a birthday of the year 1604, or of the year
// X-APPLE-OMIT-YEAR names, has no year. A company card (an empty N with an FN, an Apple
// X-ABSHOWAS:COMPANY, or an ORG alone) gives its whole name as the last name and no first name.
// A person's phonetic names come from X-PHONETIC-LAST-NAME and X-PHONETIC-FIRST-NAME (iPhone,
// Android, Google).
Contact ContactOfCard(const Card& card);

// The card's UID, unescaped ("urn:uuid:..." as written); empty when it has none.
std::string CardUid(const Card& card);

// Makes the card hold `item`: where what the card gives (ContactOfCard, fitted into the book)
// differs from the item in a field, that field's value in the card changes, and nothing else.
// N (a company card's ORG for its name) and the address the person's came from: only the
// components of the changed fields (a card without one gains N, or a home ADR; an address left
// with no component goes; a new postcode takes the leading zeros of the card's longer one). FN:
// only when a name changed, that name in the place of the card's spelling of the old one. The home
// and the work number: the TEL that ChoosePhones read it from, its group, label and parameters
// kept, or removed with its group's label when the item's is empty (a new home or work TEL when the
// card gave none). BDAY in the place and form of the card's, NOTE anew. A field the item has empty
// removes its property. Every other line, component and parameter stays as it was (EMAIL, PHOTO,
// ORG, other numbers and addresses, X- properties, groups, the byte order mark), and a card that
// already gives the item is left byte for byte as it is. A number in `beside` goes into a new TEL
// of its kind, the one it was read from staying as it is (a pair made now, whose card gave a
// mobile as the home number: the mobile stays beside the book's home number).
void PatchCard(Card& card, const DataItem& item, const PerField<bool>& beside = {});

// The book's numbers that the card gives from a TEL of another kind (a mobile or another number
// as the home one, a mobile as the work one): stand-ins, not the card's own home or work number.
PerField<bool> StandInPhones(const Card& card);

}  // namespace kinfolio::exchange
