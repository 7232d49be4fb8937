/*
 * Holds the vCard writer and reader to exact results: the text of a written card, the identifier
 * derived from a person, and the fields taken out of cards of versions 2.1, 3.0 and 4.0. The write
 * tests start from a DataItem, whose text is in code page 437, and look at the UTF-8 card
 * WriteVCards returns. The read tests start from card text and look at a ReadResult, whose
 * contacts still hold UTF-8 text; FitContact and ParseBirthday take that text on to stored values.
 * A failed read leaves an error and no contacts, so tests that index into the contacts first
 * assert Ok() or the size.
 */
#include "exchange/vcard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/people.h"
#include "exchange/person.h"
#include "exchange/person_uid.h"

namespace kinfolio::exchange {
namespace {

using testing::PersonItem;

TEST(VCardWrite, OneFullCard) {
  // The names are in code page 437, where 0x81 is ü and 0x94 is ö; the card must carry them as two
  // UTF-8 octets each.
  DataItem item = PersonItem("M\x81ller", "J\x94rg", 29, 2, 1996);
  // The semicolon parts the components of ADR and the comma parts values within one, so both must
  // come out behind a backslash, or the street would spill into the suburb.
  item.Street = "1 Long St, Flat 2; back";
  item.Suburb = "Carlton";
  item.Postcode = 3053;
  item.HomePhone = "03 9555 1234";
  item.WorkPhone = "03 9555 9999";
  item.Message = "likes \\ and tea";
  const std::string card = WriteVCards({item});
  // The identifier is taken from PersonUuid, so this comparison fixes its place and its urn:uuid:
  // prefix, while its digits are left to the tests further down.
  const std::string expected =
      "BEGIN:VCARD\r\n"
      "VERSION:4.0\r\n"
      "UID:urn:uuid:" +
      PersonUuid(item) +
      "\r\n"
      "FN:Jörg Müller\r\n"
      "N:Müller;Jörg;;;\r\n"
      "ADR;TYPE=home:;;1 Long St\\, Flat 2\\; back;Carlton;;3053;\r\n"
      "TEL;TYPE=home:03 9555 1234\r\n"
      "TEL;TYPE=work:03 9555 9999\r\n"
      "BDAY:19960229\r\n"
      "NOTE:likes \\\\ and tea\r\n"
      "END:VCARD\r\n";
  EXPECT_EQ(card, expected);
}

TEST(VCardWrite, LeavesOutWhatIsNotKnown) {
  DataItem item = PersonItem("Lee", "Ann", 12, 4, 0);
  EXPECT_EQ(WriteVCards({item}).find("ADR"), std::string::npos);
  // Day 12, month 4 and year 0 give --0412, two hyphens standing for the year not known. The line
  // ends on both sides of the search text make it match a whole line, not a part of one.
  EXPECT_NE(WriteVCards({item}).find("\r\nBDAY:--0412\r\n"), std::string::npos);
  item.DayOfBirth = item.MonthOfBirth = 0;
  EXPECT_EQ(WriteVCards({item}).find("BDAY"), std::string::npos);
  // One known part is enough to bring the ADR line back. The empty components keep their
  // semicolons, since a reader tells suburb from postcode by position alone.
  item.Suburb = "Carlton";
  EXPECT_NE(WriteVCards({item}).find("\r\nADR;TYPE=home:;;;Carlton;;;\r\n"), std::string::npos);
}

TEST(VCardWrite, FoldsAt75OctetsWithoutSplittingALetter) {
  DataItem item = PersonItem("Lee", "Ann");
  // "NOTE:" and 50 letters of two octets make 105 octets, over the limit of 75, so the line has to
  // be folded.
  item.Message = std::string(50, '\x82');  // é, two octets in UTF-8
  const std::string card = WriteVCards({item});
  // Walks the card by its physical lines. The CR LF is stepped over by end + 2 and does not count
  // towards the 75 octets, but the blank that opens a folded line does. The walk relies on the
  // last line ending in CR LF too.
  std::size_t start = 0;
  while (start < card.size()) {
    const std::size_t end = card.find("\r\n", start);
    const std::string line = card.substr(start, end - start);
    EXPECT_LE(line.size(), 75u) << line;
    // In UTF-8 é is C3 A9, so a line ending in C3 would have left the second octet to the next
    // line.
    EXPECT_NE(static_cast<unsigned char>(line.back()), 0xC3) << "a split letter in " << line;
    start = end + 2;
  }
  EXPECT_NE(card.find("\r\n é"), std::string::npos);  // a folded line begins with one blank
  // Reading the card back must join the folds without leaving their blanks in the text, and
  // FitContact must return the letters to code page 437, for the two messages to be equal.
  const ReadResult read = ReadVCards(card);
  ASSERT_TRUE(read.Ok()) << read.Error;
  EXPECT_EQ(FitContact(read.Contacts.at(0)).Item.Message.View(), item.Message.View());
}

TEST(VCardWrite, UidsAreStableAndTellEqualPeopleApart) {
  const DataItem ann = PersonItem("Lee", "Ann", 12, 4, 1985);
  const DataItem bob = PersonItem("Lee", "Bob", 12, 4, 1985);
  const std::string alone = PersonUuid(ann);
  EXPECT_EQ(PersonUuids({bob, ann}).at(1), alone);  // others do not change it
  EXPECT_EQ(alone.size(), 36u);
  // The 36 characters are groups of 8, 4, 4, 4 and 12 with hyphens between, so index 14 is the
  // first digit of the third group, which holds the version.
  EXPECT_EQ(alone[14], '5');  // version 5
  EXPECT_NE(PersonUuid(bob), alone);
  // Two people alike in all fields would hash to the same identifier and could pass for one card.
  // The first keeps the identifier it has alone, and only the repeat gets another.
  const std::vector<std::string> twins = PersonUuids({ann, ann});
  EXPECT_EQ(twins[0], alone);
  EXPECT_NE(twins[1], alone);
}

TEST(Sha1, KnownDigests) {
  const auto hex = [](std::string_view text) {
    std::string out;
    // The high half of the octet goes first: 0xda gives "d", then "a".
    for (const std::uint8_t b : Sha1(text)) {
      out += "0123456789abcdef"[b >> 4];
      out += "0123456789abcdef"[b & 15];
    }
    return out;
  };
  EXPECT_EQ(hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  // These 56 octets, with the padding octet and the 8 octets of length, come to 65, one more than
  // a block of 64. So this digest needs a second block, which the two shorter texts do not.
  EXPECT_EQ(hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
}

TEST(Birthday, EveryFormTheFormatsAllow) {
  struct Case {
    const char* text;
    // Day, month, year. An empty BirthDate means that no birthday is given, which is a good
    // answer; nullopt means that the text cannot be read as a full date.
    std::optional<BirthDate> date;
  };
  // A time after the date is dropped without shifting the day for its zone: 23:10 UTC on 15
  // October stays the 15th. 29 February passes when the year is 0, as no year rules it out, but
  // not in 1995. The separator settles the order, so 3/14/1984 is 14 March while 3.14.1984 would
  // need a month 14.
  const Case cases[] = {
      {"19850412", BirthDate{12, 4, 1985}},
      {"1985-04-12", BirthDate{12, 4, 1985}},
      {"--0412", BirthDate{12, 4, 0}},
      {"--04-12", BirthDate{12, 4, 0}},
      {"1985-04-12T08:30:00-06:00", BirthDate{12, 4, 1985}},
      {"19531015T231000Z", BirthDate{15, 10, 1953}},
      {"--0229", BirthDate{29, 2, 0}},
      {"19960229", BirthDate{29, 2, 1996}},
      {"0000-12-25", BirthDate{25, 12, 0}},
      {"", BirthDate{}},
      {"19950229", std::nullopt},  // not a leap year
      {"1985-04-31", std::nullopt},
      {"1985", std::nullopt},  // a year alone, a month alone, a day alone: no full date
      {"1985-04", std::nullopt},
      {"--04", std::nullopt},
      {"---12", std::nullopt},
      {"circa 1800", std::nullopt},
      // The forms of mail programs and spreadsheets: M/D/YYYY, D.M.YYYY, and an empty 0/0/00.
      {"12/04/1985", BirthDate{4, 12, 1985}},
      {"3/14/1984", BirthDate{14, 3, 1984}},
      {"14.3.1984", BirthDate{14, 3, 1984}},
      {"29.02.1996", BirthDate{29, 2, 1996}},
      {" 1985-04-12 ", BirthDate{12, 4, 1985}},
      {"0/0/00", BirthDate{}},
      {"14/3/1984", std::nullopt},  // the day first with slashes: no month 14
      {"3/14/84", std::nullopt},    // a year of two digits could be of any century
      {"3/14/", std::nullopt},
      {"/14/1984", std::nullopt},
      {"3.14.1984", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseBirthday(c.text), c.date) << c.text;
}

// A card as a phone's address book writes version 3.0: groups, TYPE lists, folded lines,
// escaped commas, a photo, and the year Apple puts for a birthday without one.
TEST(VCardRead, PhoneCardsOfVersion30) {
  // The fold in the address falls inside a word: the line end and the one blank after it go, and
  // "Reykjav" and "ík" join up. The second card ends its lines in LF alone, which must read the
  // same.
  const std::string file =
      "BEGIN:VCARD\r\n"
      "VERSION:3.0\r\n"
      "PRODID:-//Apple Inc.//iPhone OS 17.0//EN\r\n"
      "N:Ólafsson;Anna María;;;\r\n"
      "FN:Anna María Ólafsson\r\n"
      "ORG:Acme\\, Inc.;\r\n"
      "item1.TEL;type=CELL;type=VOICE;type=pref:+354 555 0101\r\n"
      "TEL;TYPE=WORK,VOICE:+354 555 0202\r\n"
      "item2.ADR;type=HOME;type=pref:;;Laugavegur 12\\, 2. hæð;Reykjav\r\n"
      " ík;;101;Iceland\r\n"
      "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAMCAgMCAgMDAwMEAwMEBQgFBQQE\r\n"
      " BAUKBwcGCAwKDAwLCgsLDQ4SEA0OEQ4LCxAWEBETFBUVFQwPFxgWFBgSFBUU/9k=\r\n"
      "BDAY;X-APPLE-OMIT-YEAR=1604:1604-03-17\r\n"
      "NOTE:Met at the fair\\, 2019\\nBring cake\r\n"
      "END:VCARD\r\n"
      "BEGIN:VCARD\n"
      "VERSION:3.0\n"
      "FN:Bob Smith\n"
      "TEL;TYPE=HOME:555 1234\n"
      "BDAY:1970-01-31T00:00:00Z\n"
      "END:VCARD\n";
  const ReadResult read = ReadVCards(file);
  ASSERT_TRUE(read.Ok()) << read.Error;
  ASSERT_EQ(read.Contacts.size(), 2u);
  const Contact& anna = read.Contacts[0];
  EXPECT_EQ(anna[PersonField::kLastname], "Ólafsson");
  EXPECT_EQ(anna[PersonField::kFirstname], "Anna María");
  // The mobile is the only number not marked as work, so it fills the home number.
  EXPECT_EQ(anna[PersonField::kHomePhone], "+354 555 0101");
  EXPECT_EQ(anna[PersonField::kWorkPhone], "+354 555 0202");
  EXPECT_EQ(anna[PersonField::kStreet], "Laugavegur 12, 2. hæð");
  EXPECT_EQ(anna[PersonField::kSuburb], "Reykjavík");
  EXPECT_EQ(anna[PersonField::kPostcode], "101");
  EXPECT_EQ(anna[PersonField::kBirthDate], "--03-17");
  EXPECT_EQ(anna[PersonField::kMessage], "Met at the fair, 2019\nBring cake");
  const Contact& bob = read.Contacts[1];
  EXPECT_EQ(bob[PersonField::kLastname], "Smith");  // from FN when there is no N
  EXPECT_EQ(bob[PersonField::kFirstname], "Bob");
  EXPECT_EQ(bob[PersonField::kHomePhone], "555 1234");
  EXPECT_EQ(ParseBirthday(bob[PersonField::kBirthDate]), (BirthDate{31, 1, 1970}));
}

// Version 2.1 as older phones and mail programs write it: bare parameters, quoted-printable
// with soft line breaks, CHARSET, and a photo whose base64 lines are not folded.
TEST(VCardRead, Version21QuotedPrintableAndCharsets) {
  // The octets have to be decoded before the character set is applied: =C3=BC is one ü in UTF-8,
  // while =DF is a whole ß in ISO-8859-1. A line ending in "=" goes on in the next without a
  // leading blank, so "Deutschland" belongs to the address and is no line of its own. The second
  // line of the photo has no colon and must be passed over as picture data, or the file would be
  // refused.
  const std::string file =
      "BEGIN:VCARD\r\n"
      "VERSION:2.1\r\n"
      "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=B6rg\r\n"
      "TEL;HOME;VOICE:030 1234\r\n"
      "TEL;WORK:030 9876\r\n"
      "ADR;HOME;CHARSET=ISO-8859-1;QUOTED-PRINTABLE:;;Hauptstra=DFe 5;K=F6ln;;50667;=\r\n"
      "Deutschland\r\n"
      "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Ein langer Text, der =\r\n"
      "weitergeht=0D=0Aund endet\r\n"
      "BDAY:19641205\r\n"
      "END:VCARD\r\n"
      "BEGIN:VCARD\r\n"
      "VERSION:2.1\r\n"
      "PHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD\r\n"
      "2wBDAAMCAgMCAgMDAwMEAwMEBQgFBQQEBAUKBwcGCAwKDAwLCgsLDQ4SEA0O==\r\n"
      "\r\n"
      "N;CHARSET=WINDOWS-1252:Fran\xe7ois;Ren\xe9\r\n"
      "TEL;CELL:06 12 34 56 78\r\n"
      "END:VCARD\r\n";
  const ReadResult read = ReadVCards(file);
  ASSERT_TRUE(read.Ok()) << read.Error;
  ASSERT_EQ(read.Contacts.size(), 2u);
  const Contact& jorg = read.Contacts[0];
  EXPECT_EQ(jorg[PersonField::kLastname], "Müller");
  EXPECT_EQ(jorg[PersonField::kFirstname], "Jörg");
  EXPECT_EQ(jorg[PersonField::kHomePhone], "030 1234");
  EXPECT_EQ(jorg[PersonField::kWorkPhone], "030 9876");
  EXPECT_EQ(jorg[PersonField::kStreet], "Hauptstraße 5");
  EXPECT_EQ(jorg[PersonField::kSuburb], "Köln");
  EXPECT_EQ(jorg[PersonField::kPostcode], "50667");
  // The soft break leaves nothing behind, but =0D=0A is part of the text and stays as CR LF.
  EXPECT_EQ(jorg[PersonField::kMessage], "Ein langer Text, der weitergeht\r\nund endet");
  EXPECT_EQ(jorg[PersonField::kBirthDate], "19641205");
  EXPECT_EQ(read.Contacts[1][PersonField::kLastname], "François");
  EXPECT_EQ(read.Contacts[1][PersonField::kFirstname], "René");
  EXPECT_EQ(read.Contacts[1][PersonField::kHomePhone],
            "06 12 34 56 78");  // a mobile when there is no home
}

TEST(VCardRead, VersionFourValues) {
  const std::string file =
      "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Lee;Ann;;;\r\n"
      "TEL;VALUE=uri;TYPE=\"home,voice\":tel:+61-3-9555-1234\r\n"
      "BDAY:--0412\r\nEND:VCARD\r\n";
  // The comma within the quotes parts two types, home and voice. The value starts after the colon
  // that follows the closing quote, and its "tel:" is taken off while the hyphens of the number
  // stay.
  const ReadResult read = ReadVCards(file);
  ASSERT_TRUE(read.Ok()) << read.Error;
  EXPECT_EQ(read.Contacts.at(0)[PersonField::kHomePhone], "+61-3-9555-1234");
  EXPECT_EQ(read.Contacts.at(0)[PersonField::kBirthDate], "--0412");
}

// A year not known: the year X-APPLE-OMIT-YEAR names, and 1604 without it, which khard writes
// back when it drops the parameter and Apple and Nextcloud take as no year.
TEST(VCardRead, TheYear1604IsNoYear) {
  struct Case {
    const char* bday;
    const char* read;
  };
  // The year is replaced by a hyphen and the date keeps its own form, so 1604-03-05 gives --03-05
  // and 16040305 gives --0305. 1900 is dropped only where the parameter names it; without that it
  // is a real year. 1604 with no month and day is left as it stands.
  const Case cases[] = {
      {"BDAY;X-APPLE-OMIT-YEAR=1604:1604-03-05", "--03-05"},
      {"BDAY:1604-03-05", "--03-05"},
      {"BDAY:16040305", "--0305"},
      {"BDAY;X-APPLE-OMIT-YEAR=1900:1900-03-05", "--03-05"},
      {"BDAY:1900-03-05", "1900-03-05"},
      {"BDAY:1605-03-05", "1605-03-05"},
      {"BDAY:1604", "1604"},
  };
  for (const Case& c : cases) {
    const ReadResult read = ReadVCards("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\n" +
                                       std::string(c.bday) + "\r\nEND:VCARD\r\n");
    ASSERT_TRUE(read.Ok()) << read.Error;
    EXPECT_EQ(read.Contacts.at(0)[PersonField::kBirthDate], c.read) << c.bday;
  }
}

TEST(VCardRead, RefusesAFileThatIsNotCardsAsAWhole) {
  const std::string good = "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Lee;Ann;;;\r\nEND:VCARD\r\n";
  struct Case {
    // A std::string, since one case holds zero octets and a plain character pointer would end at
    // the first; its length, 10, is passed for the same reason. That literal is split after \x7f
    // because a hex escape takes in the hex digits that follow it, and E is one.
    std::string file;
    const char* error;
  };
  const Case cases[] = {
      {good + "BEGIN:VCARD\r\nN:Kim;Bo;;;\r\n", "the card of line 5 has no END:VCARD"},
      {good + "BEGIN:VCARD\r\nBEGIN:VCARD\r\nEND:VCARD\r\n",
       "the card of line 5 has no END:VCARD before line 6"},
      {"hello\r\n" + good, "line 1 is not a vCard line"},
      {good + "NOTE:stray\r\n", "line 5 is outside a card (BEGIN:VCARD expected)"},
      {std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0",
                   10) +
           good,
       "line 1 is not a vCard line"},
      {"BEGIN:VCARD\r\n: no name\r\nEND:VCARD\r\n", "line 2 is not a vCard line"},
  };
  for (const Case& c : cases) {
    const ReadResult read = ReadVCards(c.file);
    EXPECT_EQ(read.Error, c.error) << c.file;
    EXPECT_TRUE(read.Contacts.empty()) << c.file;  // good cards before the fault are not kept
  }
}

// A file without a card is a file without people, as a CSV file with its header row only.
TEST(VCardRead, AFileWithoutCardsGivesNobody) {
  // Blank lines, blanks and a lone byte order mark count as nothing, whereas a line of text
  // outside a card makes the read fail.
  for (const std::string file : {"", "\r\n\r\n", "\xEF\xBB\xBF", " \t\n"}) {
    const ReadResult read = ReadVCards(file);
    EXPECT_TRUE(read.Ok()) << read.Error;
    EXPECT_TRUE(read.Contacts.empty());
    EXPECT_TRUE(read.Notes.empty());
  }
}

// Group cards are no people: an import passes over them in one line; a company card is read.
TEST(VCardRead, GroupCardsArePassedOver) {
  const std::string file =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Family\r\nN:Family\r\n"
      "X-ADDRESSBOOKSERVER-KIND:group\r\nX-ADDRESSBOOKSERVER-MEMBER:urn:uuid:1\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:group\r\nFN:Friends\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:org\r\nFN:Acme\r\nORG:Acme\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann\r\nEND:VCARD\r\n";
  const ReadResult read = ReadVCards(file);
  ASSERT_EQ(read.Contacts.size(), 2U);
  // The organisation's card has no N, and its name of one word becomes the last name.
  EXPECT_EQ(read.Contacts[0][PersonField::kLastname], "Acme");
  // The whole list is compared: both ways of marking a group are counted into one note, and the
  // organisation adds none.
  EXPECT_EQ(read.Notes,
            std::vector<std::string>{"2 group cards passed over: a group is not a person"});
}

}  // namespace
}  // namespace kinfolio::exchange
