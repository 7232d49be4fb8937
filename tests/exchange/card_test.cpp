/*
 * These tests drive vCard text through the card layer: CardReader or ReadCards turns text into
 * Card objects, ContactOfCard maps a card to the book's fields, FitContact makes the item the book
 * stores, PatchCard puts an item back into its card and AppendCard writes the card out. The main
 * rule under test is that whatever the book does not hold survives this path byte for byte. Two
 * sample cards, one in version 3.0 and one in 2.1, feed most of the tests, and the last ones build
 * large input to check limits and cost.
 */
#include "exchange/card.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/people.h"
#include "exchange/person.h"
#include "exchange/vcard.h"

namespace kinfolio::exchange {
namespace {

using testing::PersonItem;

// An Apple Contacts card: groups with labels, a folded photo, X- properties, LF and CRLF mixed,
// a 2.1 photo whose base64 lines are not folded, a blank line inside a card.
const std::string kAppleCard =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "PRODID:-//Apple Inc.//macOS 14.2//EN\r\n"
    "N:Lee;Ann;Marie;Dr.;\r\n"
    "FN:Dr. Ann Marie Lee\r\n"
    "ORG:Acme\\, Inc.;Research\r\n"
    "EMAIL;type=INTERNET;type=HOME;type=pref:ann@example.org\r\n"
    "TEL;type=CELL;type=VOICE;type=pref:+61 400 111 222\r\n"
    "TEL;type=HOME;type=VOICE:03 9555 1234\r\n"
    "item1.TEL:03 9555 9999\r\n"
    "item1.X-ABLabel:Office\r\n"
    "item2.ADR;type=HOME;type=pref:;Flat 2;1 Long St;Carlton;VIC;3053;Australia\r\n"
    "item2.X-ABADR:au\r\n"
    "ADR;type=WORK:;;9 Short Rd;Richmond;VIC;3121;Australia\n"
    "BDAY:1985-04-12\r\n"
    "NOTE:likes tea\\nand cake\r\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAMCAgMCAgMDAwMEAwMEBQgFBQQE\r\n"
    "  BAUKBwcGCAwKDAwLCgsLDQ4SEA0OEQ4LCxAWEBETFBUVFQwPFxgWFBgSFBUU/9k=\r\n"
    "\r\n"
    "X-SOCIALPROFILE;type=twitter:https://twitter.com/annlee\r\n"
    "UID:5F2A-77\\,B\r\n"
    "END:VCARD\r\n";

// The NOTE ends its first line with "=", a quoted-printable soft break, so "zweite Zeile" belongs
// to the same value although it has no leading blank. The second photo line has none either, and
// only the base64 encoding tells that it continues the value.
const std::string kPhoneCard =
    "BEGIN:VCARD\r\n"
    "VERSION:2.1\r\n"
    "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=B6rg;;;\r\n"
    "TEL;CELL:+49 170 1234567\r\n"
    "NOTE;ENCODING=QUOTED-PRINTABLE:erste Zeile=0D=0A=\r\n"
    "zweite Zeile\r\n"
    "PHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD\r\n"
    "2wBDAAMCAgMCAgMDAwMEAwMEBQgFBQQEBAUKBwcGCAwKDAwLCgsLDQ4SEA0O==\r\n"
    "END:VCARD\r\n";

// Uses EXPECT because gtest's ASSERT macros return without a value and so need a void function.
// After a failure the caller goes on with an empty Card instead of reading front() of nothing.
Card OneCard(const std::string& text) {
  Result<std::vector<Card>> cards = ReadCards(text);
  EXPECT_TRUE(cards) << cards.Why();
  EXPECT_EQ(cards ? cards->size() : 0u, 1u);
  return cards && !cards->empty() ? cards->front() : Card{};
}

std::string Written(const Card& card) {
  std::string out;
  AppendCard(out, card);
  return out;
}

// The lines of `after` that are not lines of `before`, and the other way round.
std::vector<std::string> LinesOf(const std::string& text) {
  // Each line keeps its "\n" and any "\r" before it, so the same words ended by LF and by CRLF
  // count as different lines. The text has to end in a newline.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start + 1));
    start = end + 1;
  }
  return lines;
}
// Works one way, so tests call it twice with the arguments swapped. The result keeps the order of
// `from`. Only membership counts: a line that merely moved, or that occurs a different number of
// times, is not reported.
std::vector<std::string> Missing(const std::string& from, const std::string& in) {
  std::vector<std::string> missing;
  const std::vector<std::string> there = LinesOf(in);
  for (const std::string& line : LinesOf(from)) {
    if (std::find(there.begin(), there.end(), line) == there.end()) missing.push_back(line);
  }
  return missing;
}

TEST(Card, UntouchedCardsAreWrittenBackByteForByte) {
  for (const std::string& text :
       {kAppleCard, kPhoneCard, WriteVCards({PersonItem("Lee", "Ann")})}) {
    EXPECT_EQ(Written(OneCard(text)), text);
  }
}

TEST(Card, AnyPiecesGiveTheSameCards) {
  // The byte order mark and both cards make one stream, so pieces of one byte cut through the
  // mark, each CRLF, the folded photo and the soft break of the quoted-printable note.
  const std::string bytes = "\xEF\xBB\xBF" + kAppleCard + kPhoneCard;
  const ReadResult whole = ReadVCards(bytes);
  ASSERT_TRUE(whole.Ok()) << whole.Error;
  ASSERT_EQ(whole.Contacts.size(), 2u);
  for (const std::size_t piece : {1, 2, 3, 7, 64}) {
    VCardReader reader;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      ASSERT_TRUE(reader.Feed(std::string_view(bytes).substr(at, piece)));
    }
    const ReadResult read = reader.Finish();
    ASSERT_TRUE(read.Ok()) << read.Error;
    ASSERT_EQ(read.Contacts.size(), 2u) << piece;
    for (std::size_t i = 0; i < 2; ++i) {
      // The three fields compared rest on different state kept between pieces: a value running
      // over a soft break, encoded letters, and a number whose meaning comes from the label on the
      // line after it.
      EXPECT_EQ(read.Contacts[i][PersonField::kMessage], whole.Contacts[i][PersonField::kMessage])
          << piece;
      EXPECT_EQ(read.Contacts[i][PersonField::kLastname], whole.Contacts[i][PersonField::kLastname])
          << piece;
      EXPECT_EQ(read.Contacts[i][PersonField::kWorkPhone],
                whole.Contacts[i][PersonField::kWorkPhone])
          << piece;
    }
  }
}

TEST(Card, TheMappingKeepsTheUidAndChoosesThePhones) {
  const Card apple = OneCard(kAppleCard);
  EXPECT_EQ(CardUid(apple), "5F2A-77,B");
  const Contact ann = ContactOfCard(apple);
  EXPECT_EQ(ann[PersonField::kLastname], "Lee");
  EXPECT_EQ(ann[PersonField::kFirstname], "Ann");
  // The mobile stands first in the card and is marked pref, yet the number typed HOME wins.
  EXPECT_EQ(ann[PersonField::kHomePhone], "03 9555 1234");
  EXPECT_EQ(ann[PersonField::kWorkPhone], "03 9555 9999");  // item1.TEL labelled Office
  // The HOME address is taken, not the WORK one, and "Flat 2", a separate part of ADR, does not
  // enter the street.
  EXPECT_EQ(ann[PersonField::kStreet], "1 Long St");
  EXPECT_EQ(ann[PersonField::kMessage], "likes tea\nand cake");
  const Card phone = OneCard(kPhoneCard);
  EXPECT_EQ(CardUid(phone), "");
  const Contact jorg = ContactOfCard(phone);
  EXPECT_EQ(jorg[PersonField::kLastname], "Müller");
  // With no other number in the card, the mobile serves as the home number.
  EXPECT_EQ(jorg[PersonField::kHomePhone], "+49 170 1234567");
  // The encoded =0D=0A gives the line break, while the soft break after it adds nothing.
  EXPECT_EQ(jorg[PersonField::kMessage], "erste Zeile\r\nzweite Zeile");
}

// The book's person made from the card itself: patching changes nothing.
TEST(Card, PatchingWithWhatTheCardHoldsChangesNoByte) {
  for (const std::string& text : {kAppleCard, kPhoneCard}) {
    Card card = OneCard(text);
    // The comparison must be by meaning, not spelling: the phone card has "M=C3=BCller" where the
    // item has the decoded name, and writing that name afresh would change bytes.
    const DataItem item = FitContact(ContactOfCard(card)).Item;
    PatchCard(card, item);
    EXPECT_EQ(Written(card), text);
  }
}

TEST(Card, PatchingReplacesTheBooksPropertiesOnly) {
  Card card = OneCard(kAppleCard);
  // Starting from the card's own item leaves just the fields assigned below different, so any
  // other changed line is a fault of patching.
  DataItem item = FitContact(ContactOfCard(card)).Item;
  item.Lastname = "Lee-Kim";
  item.HomePhone = "03 9555 0000";
  item.WorkPhone = "";
  item.Street = "3 New St";
  item.Postcode = 3054;
  item.MonthOfBirth = 5;
  item.Message = "likes coffee";
  PatchCard(card, item);
  const std::string out = Written(card);
  // Lines absent from this list must have survived: the mobile, EMAIL, ORG, PHOTO and UID, and
  // also item2.X-ABADR, whose group stays in use.
  const std::vector<std::string> removed = {
      "N:Lee;Ann;Marie;Dr.;\r\n",
      "FN:Dr. Ann Marie Lee\r\n",
      "TEL;type=HOME;type=VOICE:03 9555 1234\r\n",
      "item1.TEL:03 9555 9999\r\n",
      "item1.X-ABLabel:Office\r\n",
      "item2.ADR;type=HOME;type=pref:;Flat 2;1 Long St;Carlton;VIC;3053;Australia\r\n",
      "BDAY:1985-04-12\r\n",
      "NOTE:likes tea\\nand cake\r\n",
  };
  EXPECT_EQ(Missing(kAppleCard, out), removed);
  // Parts the book lacks are carried over into the rewritten lines: "Marie" and "Dr." in the name,
  // "Flat 2", VIC and Australia in the address, and the TEL parameters. The emptied work number
  // adds no line.
  const std::vector<std::string> added = {
      "N:Lee-Kim;Ann;Marie;Dr.;\r\n",
      "FN:Dr. Ann Marie Lee-Kim\r\n",
      "TEL;type=HOME;type=VOICE:03 9555 0000\r\n",
      "item2.ADR;type=HOME;type=pref:;Flat 2;3 New St;Carlton;VIC;3054;Australia\r\n",
      "BDAY:1985-05-12\r\n",
      "NOTE:likes coffee\r\n",
  };
  EXPECT_EQ(Missing(out, kAppleCard), added);
  // The work number goes with the label of its group; read again, the card gives the item.
  const Card patched = OneCard(out);
  EXPECT_EQ(CardUid(patched), "5F2A-77,B");
  const Contact again = ContactOfCard(patched);
  EXPECT_EQ(again[PersonField::kLastname], "Lee-Kim");
  EXPECT_EQ(again[PersonField::kHomePhone], "03 9555 0000");
  EXPECT_EQ(again[PersonField::kWorkPhone],
            "+61 400 111 222");  // the mobile, now that work has none
}

TEST(Card, PatchingAVersion21CardWritesItsOwnCharset) {
  Card card = OneCard(kPhoneCard);
  DataItem item = FitContact(ContactOfCard(card)).Item;
  item.Message = "sch\x94n";  // ö
  item.HomePhone = "030 1234";
  // Year 0 stands for an unknown year. It is written as 1604 with a parameter naming that same
  // year as omitted, and reads back as "--12-24".
  item.DayOfBirth = 24, item.MonthOfBirth = 12, item.YearOfBirth = 0;
  PatchCard(card, item);
  const std::string out = Written(card);
  EXPECT_NE(out.find("\r\nNOTE;CHARSET=UTF-8:schön\r\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("erste Zeile"), std::string::npos);
  // The home number was read from the mobile: the mobile's line takes the new one.
  EXPECT_NE(out.find("\r\nTEL;CELL:030 1234\r\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("+49 170 1234567"), std::string::npos);
  EXPECT_NE(out.find("\r\nBDAY;X-APPLE-OMIT-YEAR=1604:1604-12-24\r\n"), std::string::npos);
  // The photo's unfolded second line must outlast the patching of the properties around it.
  EXPECT_NE(out.find("2wBDAAMCAgMCAgMDAwMEAwMEBQgFBQQEBAUKBwcGCAwKDAwLCgsLDQ4SEA0O==\r\n"),
            std::string::npos);
  const Contact again = ContactOfCard(OneCard(out));
  EXPECT_EQ(again[PersonField::kMessage], "schön");
  EXPECT_EQ(again[PersonField::kHomePhone], "030 1234");
  EXPECT_EQ(again[PersonField::kWorkPhone], "");
  EXPECT_EQ(again[PersonField::kBirthDate], "--12-24");
}

TEST(Card, CompanyCardsComeInAsOneName) {
  struct Case {
    const char* lines;
    const char* last;
    const char* first;
  };
  // An N that is present but empty keeps FN whole as the last name, whereas a card with no N at
  // all has FN split: "Bob Smith" gives Smith and Bob. ORG loses its department, wins over FN when
  // X-ABShowAs says COMPANY, and yields to a filled N.
  const Case cases[] = {
      {"N:;;;;\r\nFN:Acme Plumbing Ltd\r\n", "Acme Plumbing Ltd", ""},
      {"ORG:Acme Plumbing Ltd;Sales\r\n", "Acme Plumbing Ltd", ""},
      {"N:;;;;\r\nORG:Acme Plumbing Ltd\r\n", "Acme Plumbing Ltd", ""},
      {"N:;;;;\r\nFN:Acme\r\nORG:Acme Plumbing Ltd\r\nX-ABShowAs:COMPANY\r\n", "Acme Plumbing Ltd",
       ""},
      {"N:Lee;Ann;;;\r\nFN:Ann Lee\r\nORG:Acme Plumbing Ltd\r\n", "Lee", "Ann"},
      {"FN:Bob Smith\r\n", "Smith", "Bob"},  // a person's card of 4.0 without N
      {"N:;Oma;;;\r\n", "", "Oma"},
  };
  for (const Case& c : cases) {
    const Contact contact = ContactOfCard(
        OneCard(std::string("BEGIN:VCARD\r\nVERSION:3.0\r\n") + c.lines + "END:VCARD\r\n"));
    EXPECT_EQ(contact[PersonField::kLastname], c.last) << c.lines;
    EXPECT_EQ(contact[PersonField::kFirstname], c.first) << c.lines;
  }
}

TEST(Card, PhotosAreLeftOutAsTheyAreReadAndHugeCardsLeftOutWhole) {
  const std::string photo(100000, 'A');
  std::string file = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nPHOTO;ENCODING=b:";
  // Each piece ends with CRLF and a blank, so the next piece, and the final "A", continue the same
  // folded line.
  for (std::size_t at = 0; at < photo.size(); at += 74) file += photo.substr(at, 74) + "\r\n ";
  file += "A\r\nEND:VCARD\r\n";
  std::vector<Card> cards;
  CardReader reader({}, [&cards](Card&& card) { cards.push_back(std::move(card)); });
  ASSERT_TRUE(reader.Feed(file) && reader.Finish());
  ASSERT_EQ(cards.size(), 1u);
  const Property* kept = cards[0].Find("photo");
  ASSERT_NE(kept, nullptr);
  // The flag tells a dropped value from one that was empty in the file; the property itself stays
  // in the card.
  EXPECT_TRUE(kept->ValueLeftOut);
  EXPECT_TRUE(kept->Value.empty());

  // The photo's bytes count towards the limit although its value is not kept: the card is over
  // 100000 bytes, nearly all photo. The callback must not run for it.
  CardReader small({.MaxCardBytes = 50000}, [](Card&&) { ADD_FAILURE() << "a card too large"; });
  ASSERT_TRUE(small.Feed(file) && small.Finish());
  EXPECT_EQ(small.LeftOut(), 1);
  // The limit is reported in whole MiB, so 50000 bytes show as 0.
  EXPECT_EQ(small.Lines(), std::vector<std::string>{
                               "the card of line 1 (Ann Lee) is larger than 0 MiB: left out"});
}

TEST(Card, CardsWithNothingTheBookKeepsAreCountedOnce) {
  std::string file;
  for (int i = 0; i < 1000; ++i)
    file += "BEGIN:VCARD\r\nVERSION:3.0\r\nEMAIL:a@b.c\r\nEND:VCARD\r\n";
  // This card has no VERSION line and is still read.
  file += "BEGIN:VCARD\r\nN:Lee;Ann;;;\r\nEND:VCARD\r\n";
  const ReadResult read = ReadVCards(file);
  ASSERT_TRUE(read.Ok()) << read.Error;
  EXPECT_EQ(read.Contacts.size(), 1u);
  // One note covers all 1000 cards and gives just the first one's line.
  EXPECT_EQ(read.Notes,
            std::vector<std::string>{
                "1000 cards hold nothing the book keeps, the first at line 1: left out"});
}

// A quoted-printable name part that never reaches its colon, broken softly many times: each byte
// is looked at a bounded number of times (this took minutes where it was looked for again at
// each break).
TEST(Card, SoftBreaksBeforeTheColonAreOneLineEach) {
  std::string file = "BEGIN:VCARD\r\nNOTE;ENCODING=QUOTED-PRINTABLE;X=";
  for (int i = 0; i < 200000; ++i) file += "a=\r\n";
  const ReadResult read = ReadVCards(file);
  EXPECT_EQ(read.Error, "line 2 is not a vCard line");
}

}  // namespace
}  // namespace kinfolio::exchange
