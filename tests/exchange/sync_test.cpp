#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "exchange/import_plan.h"
#include "exchange/people.h"
#include "exchange/person.h"
#include "exchange/person_uid.h"
#include "exchange/sync_card.h"
#include "exchange/sync_decide.h"
#include "exchange/sync_pair.h"
#include "exchange/sync_plan.h"
#include "exchange/sync_state.h"

namespace kinfolio::exchange {
namespace {

using testing::FullPeople;
using testing::PersonBytes;
using testing::PersonItem;

DataItem Ann() {
  DataItem ann = PersonItem("Lee", "Ann", 5, 4, 1980);
  ann.HomePhone = "555 0102";
  ann.Street = "1 Main St";
  ann.Message = "hello";
  return ann;
}

DataItem With(DataItem item, PersonField field, std::string_view text) {
  DataItem source;
  source.Lastname = text;
  source.Firstname = text;
  source.Street = text;
  source.Suburb = text;
  source.HomePhone = text;
  source.WorkPhone = text;
  source.Message = text;
  CopyValue(item, source, field);
  return item;
}

FieldSet Fields(std::initializer_list<PersonField> fields) {
  FieldSet set{};
  for (const PersonField field : fields) set[field] = true;
  return set;
}

// A card file of these bytes, read now.
FolderCard Read(std::string_view bytes, std::string file = "c.vcf") {
  return CardOfBytes(std::move(file), {}, std::string(bytes));
}

// The card's bytes patched in `fields` from `person`.
std::string Patched(std::string_view card, const DataItem& person, const FieldSet& fields) {
  const FolderCard read = Read(card);
  EXPECT_TRUE(read.Readable()) << read.Error;
  return PatchedCard(read, person, fields).Bytes;
}

// Every case of one pair, each from the book's side and from the folder's side.
TEST(DecidePair, EachCaseOnBothSides) {
  const DataItem base = Ann();
  const PairBase last{base, base};
  const DataItem phone = With(base, PersonField::kHomePhone, "555 9999");
  const DataItem note = With(base, PersonField::kMessage, "new note");
  const DataItem phone2 = With(base, PersonField::kHomePhone, "555 7777");
  struct Case {
    const char* name;
    std::optional<PairBase> base;
    std::optional<DataItem> book, card;
    bool rewritten;
    PairAction action;
    FieldSet to_book, to_card, conflicts;
    DataItem merged;
  };
  const Case cases[] = {
      {"nothing changed", last, base, base, false, PairAction::kNothing, {}, {}, {}, base},
      {"card bytes changed outside the fields",
       last,
       base,
       base,
       true,
       PairAction::kNothing,
       {},
       {},
       {},
       base},
      {"book changed",
       last,
       phone,
       base,
       false,
       PairAction::kUpdate,
       {},
       Fields({PersonField::kHomePhone}),
       {},
       phone},
      {"card changed",
       last,
       base,
       phone,
       true,
       PairAction::kUpdate,
       Fields({PersonField::kHomePhone}),
       {},
       {},
       phone},
      {"both, other fields (book the phone)",
       last,
       phone,
       note,
       true,
       PairAction::kUpdate,
       Fields({PersonField::kMessage}),
       Fields({PersonField::kHomePhone}),
       {},
       With(phone, PersonField::kMessage, "new note")},
      {"both, other fields (card the phone)",
       last,
       note,
       phone,
       true,
       PairAction::kUpdate,
       Fields({PersonField::kHomePhone}),
       Fields({PersonField::kMessage}),
       {},
       With(phone, PersonField::kMessage, "new note")},
      {"both, same field: the folder's value",
       last,
       phone,
       phone2,
       true,
       PairAction::kUpdate,
       Fields({PersonField::kHomePhone}),
       {},
       Fields({PersonField::kHomePhone}),
       phone2},
      {"both, same field, same value",
       last,
       phone,
       phone,
       true,
       PairAction::kNothing,
       {},
       {},
       {},
       phone},
      {"person deleted, card unchanged",
       last,
       std::nullopt,
       base,
       false,
       PairAction::kRemoveCard,
       {},
       {},
       {},
       base},
      {"person deleted, card changed",
       last,
       std::nullopt,
       phone,
       true,
       PairAction::kAddToBook,
       {},
       {},
       {},
       phone},
      {"person deleted, card changed outside the fields",
       last,
       std::nullopt,
       base,
       true,
       PairAction::kAddToBook,
       {},
       {},
       {},
       base},
      {"card deleted, person unchanged",
       last,
       base,
       std::nullopt,
       false,
       PairAction::kRemoveFromBook,
       {},
       {},
       {},
       base},
      {"card deleted, person changed",
       last,
       phone,
       std::nullopt,
       false,
       PairAction::kRecreateCard,
       {},
       {},
       {},
       phone},
      {"deleted on both sides",
       last,
       std::nullopt,
       std::nullopt,
       false,
       PairAction::kForget,
       {},
       {},
       {},
       DataItem{}},
      {"new in the book",
       std::nullopt,
       base,
       std::nullopt,
       false,
       PairAction::kRecreateCard,
       {},
       {},
       {},
       base},
      {"new in the folder",
       std::nullopt,
       std::nullopt,
       base,
       true,
       PairAction::kAddToBook,
       {},
       {},
       {},
       base},
  };
  for (const Case& c : cases) {
    const PairDecision d = DecidePair(c.base, c.book, c.card, c.rewritten);
    EXPECT_EQ(d.Action, c.action) << c.name;
    EXPECT_EQ(d.ToBook, c.to_book) << c.name;
    EXPECT_EQ(d.ToCard, c.to_card) << c.name;
    EXPECT_EQ(d.Conflicts, c.conflicts) << c.name;
    EXPECT_EQ(PersonBytes(d.Merged), PersonBytes(c.merged)) << c.name;
  }
}

// A first pairing has no last sync: what one side lacks it takes from the other, and where both
// hold different values each keeps its own.
TEST(DecidePair, FirstPairingLosesNothing) {
  DataItem book = PersonItem("Lee", "Ann", 5, 4, 1980);
  book.Street = "1 Main St";
  book.HomePhone = "555 0001";
  DataItem card = PersonItem("Lee", "Ann", 5, 4, 1980);
  card.WorkPhone = "555 0002";
  card.HomePhone = "555 0003";
  const PairDecision d = DecidePair(std::nullopt, book, card, true);
  EXPECT_EQ(d.Action, PairAction::kUpdate);
  EXPECT_EQ(d.ToCard, Fields({PersonField::kStreet}));
  EXPECT_EQ(d.ToBook, Fields({PersonField::kWorkPhone}));
  EXPECT_EQ(d.Differing, Fields({PersonField::kHomePhone}));
  EXPECT_EQ(d.Conflicts, FieldSet{});
  EXPECT_EQ(d.Merged.HomePhone.View(), "555 0001");
  EXPECT_EQ(d.Merged.WorkPhone.View(), "555 0002");
  EXPECT_EQ(d.Merged.Street.View(), "1 Main St");
}

// The book's cut values are not changes: the card keeps its long name and number until the book
// changes them, and a change of another field leaves their lines as they were.
TEST(FittedView, ValuesTheBookCutsAreNoChange) {
  const std::string card =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u-1\r\nFN:Bob Alexandria-Konstantinopoulou\r\n"
      "N:Alexandria-Konstantinopoulou;Bob;;;\r\nTEL;TYPE=HOME:+30 210 555 0100 99\r\n"
      "ADR;TYPE=HOME:;;Main St;Boston;;02108;USA\r\nNOTE:caf\xC3\xA9 \xE2\x82\xAC\r\n"
      "END:VCARD\r\n";
  const FolderCard read = Read(card);
  ASSERT_TRUE(read.Readable()) << read.Error;
  EXPECT_EQ(read.Uid, "u-1");
  const DataItem fitted = read.Fitted;
  EXPECT_EQ(fitted.Lastname.View(), "Alexandria-Konstanti");
  EXPECT_EQ(fitted.HomePhone.View(), "+30210555010099");  // without its blanks
  EXPECT_EQ(static_cast<std::int32_t>(fitted.Postcode), 2108);
  // The book imported the card as fitted; the last sync saw both so.
  const PairBase last{fitted, fitted};
  EXPECT_EQ(DecidePair(last, fitted, fitted, false).Action, PairAction::kNothing);
  // Nor is the first pairing of a book that already holds the fitted person.
  EXPECT_EQ(DecidePair(std::nullopt, fitted, fitted, true).Action, PairAction::kNothing);
  // The book changes the message: only the NOTE line is new.
  const DataItem changed = With(fitted, PersonField::kMessage, "met in Athens");
  const PairDecision d = DecidePair(last, changed, fitted, false);
  ASSERT_EQ(d.ToCard, Fields({PersonField::kMessage}));
  const std::string patched = Patched(card, d.Merged, d.ToCard);
  EXPECT_EQ(patched,
            "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u-1\r\nFN:Bob Alexandria-Konstantinopoulou\r\n"
            "N:Alexandria-Konstantinopoulou;Bob;;;\r\nTEL;TYPE=HOME:+30 210 555 0100 99\r\n"
            "ADR;TYPE=HOME:;;Main St;Boston;;02108;USA\r\nNOTE:met in Athens\r\nEND:VCARD\r\n");
}

constexpr std::string_view kPhoneCard =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "UID:3f1c2a\r\n"
    "FN:Ann Lee\r\n"
    "N:Lee;Ann;Maria;Dr.;\r\n"
    "EMAIL;TYPE=INTERNET:ann@example.org\r\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDBk\r\n"
    " SEw8UHRofHh0aHBwgJC4nICIsIxwcKDcpLDAxNDQ0Hyc5PTgyPC4zNDL/wAALCAABAAEBAREA\r\n"
    "ORG:Acme;Sales\r\n"
    "item1.TEL;TYPE=CELL:+1 555 0101\r\n"
    "item1.X-ABLabel:mobile\r\n"
    "TEL;TYPE=HOME,VOICE:555 0102\r\n"
    "ADR;TYPE=HOME:;Flat 2;1 Main St;Springfield;IL;62701;USA\r\n"
    "ADR;TYPE=WORK:;;9 Works Rd;Shelbyville;;;\r\n"
    "BDAY:1980-04-05\r\n"
    "NOTE:hello\r\n"
    "X-SOCIAL:ann\\, online\r\n"
    "END:VCARD\r\n";

// A change from the book rewrites only the lines of the changed fields and keeps every other
// line, parameter and component as it was.
TEST(PatchCard, RewritesOnlyTheChangedFieldsLines) {
  const FolderCard read = Read(kPhoneCard);
  ASSERT_TRUE(read.Readable()) << read.Error;
  const DataItem card = read.Fitted;
  EXPECT_EQ(card.HomePhone.View(), "555 0102");
  struct Case {
    const char* name;
    PersonField field;
    std::string_view value;
    std::string_view old_line, new_line;  // new_line empty: the line is gone
  };
  const Case cases[] = {
      {"home phone", PersonField::kHomePhone, "555 4444", "TEL;TYPE=HOME,VOICE:555 0102\r\n",
       "TEL;TYPE=HOME,VOICE:555 4444\r\n"},
      {"home phone emptied", PersonField::kHomePhone, "", "TEL;TYPE=HOME,VOICE:555 0102\r\n", ""},
      {"street", PersonField::kStreet, "2 Elm St; rear",
       "ADR;TYPE=HOME:;Flat 2;1 Main St;Springfield;IL;62701;USA\r\n",
       "ADR;TYPE=HOME:;Flat 2;2 Elm St\\; rear;Springfield;IL;62701;USA\r\n"},
      {"message emptied", PersonField::kMessage, "", "NOTE:hello\r\n", ""},
      {"message", PersonField::kMessage, "a, b", "NOTE:hello\r\n", "NOTE:a\\, b\r\n"},
  };
  for (const Case& c : cases) {
    const DataItem person = With(card, c.field, c.value);
    const std::string patched = Patched(kPhoneCard, person, Fields({c.field}));
    std::string expected(kPhoneCard);
    expected.replace(expected.find(c.old_line), c.old_line.size(), c.new_line);
    EXPECT_EQ(patched, expected) << c.name;
    const FolderCard again = Read(patched);
    ASSERT_TRUE(again.Readable()) << c.name;
    DataItem expected_fields = person;
    // Without its home number the card's mobile is what reading takes as the home phone, and
    // then no longer as the work phone (ChoosePhones): the state keeps that as the card's side,
    // so it is no change to bring back.
    if (c.field == PersonField::kHomePhone && c.value.empty()) {
      expected_fields.HomePhone = "+1 555 0101";
      expected_fields.WorkPhone = "";
    }
    EXPECT_TRUE(SameFields(again.Fitted, expected_fields)) << c.name;
  }
}

TEST(PatchCard, NamesBirthdaysAndPropertiesTheCardLacks) {
  const FolderCard read = Read(kPhoneCard);
  DataItem person = read.Fitted;
  person.Lastname = "Lee-Smith";
  person.DayOfBirth = 6;
  person.WorkPhone = "555 0200";
  const std::string patched =
      Patched(kPhoneCard, person,
              Fields({PersonField::kLastname, PersonField::kBirthDate, PersonField::kWorkPhone}));
  EXPECT_NE(patched.find("\r\nN:Lee-Smith;Ann;Maria;Dr.;\r\n"), std::string::npos) << patched;
  EXPECT_NE(patched.find("\r\nFN:Ann Lee-Smith\r\n"), std::string::npos);
  // The birthday takes the old one's place and form; the work number was read from the mobile,
  // whose line takes the new one, its group and label kept.
  EXPECT_EQ(patched.find("BDAY:1980-04-05"), std::string::npos);
  EXPECT_NE(patched.find("\r\nBDAY:1980-04-06\r\nNOTE:hello\r\n"), std::string::npos);
  EXPECT_NE(patched.find("\r\nitem1.TEL;TYPE=CELL:555 0200\r\nitem1.X-ABLabel:mobile\r\n"),
            std::string::npos);
  EXPECT_TRUE(patched.ends_with("\r\nEND:VCARD\r\n"));
  for (const std::string_view kept :
       {"EMAIL;TYPE=INTERNET:ann@example.org\r\n",
        " SEw8UHRofHh0aHBwgJC4nICIsIxwcKDcpLDAxNDQ0Hyc5PTgyPC4zNDL/wAALCAABAAEBAREA\r\n",
        "ORG:Acme;Sales\r\n", "X-SOCIAL:ann\\, online\r\n", "ADR;TYPE=WORK:;;9 Works Rd"}) {
    EXPECT_NE(patched.find(kept), std::string::npos) << kept;
  }
  const FolderCard again = Read(patched);
  EXPECT_TRUE(SameFields(again.Fitted, person));

  // A card without a number gains the book's as a home TEL after its own lines, before
  // END:VCARD, with the card's line ends.
  const std::string no_tel =
      "BEGIN:VCARD\nVERSION:4.0\nUID:m\nFN:Al Bo\nN:Bo;Al;;;\nEMAIL:al@example.org\nEND:VCARD\n";
  DataItem al = PersonItem("Bo", "Al");
  al.HomePhone = "555 1";
  const std::string added = Patched(no_tel, al, Fields({PersonField::kHomePhone}));
  EXPECT_EQ(added,
            "BEGIN:VCARD\nVERSION:4.0\nUID:m\nFN:Al Bo\nN:Bo;Al;;;\nEMAIL:al@example.org\n"
            "TEL;TYPE=home:555 1\nEND:VCARD\n");
  EXPECT_EQ(Read(added).Fitted.HomePhone.View(), "555 1");
}

// The book's two numbers are the ones reading chooses: a home fax listed first and a mobile are
// never the home number's line, a number labelled Office is the work number's line.
TEST(PatchCard, ChangesThePhoneLinesReadingChose) {
  const std::string card =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:p\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\n"
      "TEL;TYPE=HOME,FAX:555 0900\r\nTEL;TYPE=CELL:555 0300\r\nTEL;TYPE=HOME,VOICE:555 0102\r\n"
      "item1.TEL:555 0200\r\nitem1.X-ABLabel:Office\r\nEND:VCARD\r\n";
  const FolderCard read = Read(card);
  ASSERT_TRUE(read.Readable()) << read.Error;
  const DataItem fitted = read.Fitted;
  EXPECT_EQ(fitted.HomePhone.View(), "555 0102");
  EXPECT_EQ(fitted.WorkPhone.View(), "555 0200");
  DataItem person = fitted;
  person.HomePhone = "555 1111";
  person.WorkPhone = "555 2222";
  std::string expected = card;
  expected.replace(expected.find("HOME,VOICE:555 0102"), 19, "HOME,VOICE:555 1111");
  expected.replace(expected.find("item1.TEL:555 0200"), 18, "item1.TEL:555 2222");
  EXPECT_EQ(Patched(card, person, Fields({PersonField::kHomePhone, PersonField::kWorkPhone})),
            expected);
}

// A book change writes only the components of N and ADR whose field changed: the others keep
// their bytes, the letters code page 437 lacks, the parts the book cut and the postcode's zeros
// among them; FN changes only with a name, and keeps the card's spelling of the other one.
TEST(PatchCard, WritesOnlyTheChangedComponents) {
  using Change = void (*)(DataItem&);
  struct Case {
    const char* name;
    std::string_view lines;  // the card's own lines, after its UID and NOTE
    PersonField field;
    Change change;
    std::string_view patched;  // the lines as the patch leaves them
  };
  const Case cases[] = {
      {"a new last name keeps the first name's letters", "FN:Łukasz Nowak\r\nN:Nowak;Łukasz;;;\r\n",
       PersonField::kLastname, [](DataItem& p) { p.Lastname = "Kowalski"; },
       "FN:Łukasz Kowalski\r\nN:Kowalski;Łukasz;;;\r\n"},
      {"a new last name keeps the first name the book cut",
       "FN:Maximilianusjohannes Schmidt\r\nN:Schmidt;Maximilianusjohannes;;Dr.;\r\n",
       PersonField::kLastname, [](DataItem& p) { p.Lastname = "Schulz"; },
       "FN:Maximilianusjohannes Schulz\r\nN:Schulz;Maximilianusjohannes;;Dr.;\r\n"},
      {"a new first name keeps the rest of FN", "FN:Dr. Łukasz Nowak\r\nN:Nowak;Łukasz;;Dr.;\r\n",
       PersonField::kFirstname, [](DataItem& p) { p.Firstname = "Jan"; },
       "FN:Dr. Jan Nowak\r\nN:Nowak;Jan;;Dr.;\r\n"},
      {"a name inside another word is not the name", "FN:Annabel Ann Lee\r\nN:Lee;Ann;;;\r\n",
       PersonField::kFirstname, [](DataItem& p) { p.Firstname = "Anne"; },
       "FN:Annabel Anne Lee\r\nN:Lee;Anne;;;\r\n"},
      {"FN without the old name is made of both", "FN:Lukey\r\nN:Nowak;Łukasz;;;\r\n",
       PersonField::kLastname, [](DataItem& p) { p.Lastname = "Kowalski"; },
       "FN:Łukasz Kowalski\r\nN:Kowalski;Łukasz;;;\r\n"},
      {"one name alone stays the last name", "FN:Cher\r\nN:;Cher;;;\r\n", PersonField::kLastname,
       [](DataItem& p) { p.Lastname = "Cherilyn"; }, "FN:Cherilyn\r\nN:Cherilyn;;;;\r\n"},
      {"a company's name is its ORG",
       "FN:Pizza Roma\r\nN:;;;;\r\nORG:Pizza Roma;Kitchen\r\nX-ABSHOWAS:COMPANY\r\n",
       PersonField::kLastname, [](DataItem& p) { p.Lastname = "Pizza Napoli"; },
       "FN:Pizza Napoli\r\nN:;;;;\r\nORG:Pizza Napoli;Kitchen\r\nX-ABSHOWAS:COMPANY\r\n"},
      {"a card without N gains one", "FN:Ann Lee\r\n", PersonField::kFirstname,
       [](DataItem& p) { p.Firstname = "Anne"; }, "FN:Anne Lee\r\nN:Lee;Anne;;;\r\n"},
      {"a new suburb keeps the cut street and the postcode's zeros",
       "ADR;TYPE=HOME:;;Flat 4\\, 15 Long Windy Crescent;Roma;;00184;Italia\r\n",
       PersonField::kSuburb, [](DataItem& p) { p.Suburb = "Trastevere"; },
       "ADR;TYPE=HOME:;;Flat 4\\, 15 Long Windy Crescent;Trastevere;;00184;Italia\r\n"},
      {"a new street keeps a postcode that is no number",
       "ADR;TYPE=HOME:;;1 Downing St;London;;SW1A 1AA;UK\r\n", PersonField::kStreet,
       [](DataItem& p) { p.Street = "10 Downing St"; },
       "ADR;TYPE=HOME:;;10 Downing St;London;;SW1A 1AA;UK\r\n"},
      {"a new postcode keeps the street and the card's zeros",
       "ADR;TYPE=HOME:;;Flat 4\\, 15 Long Windy Crescent;Roma;;00184\r\n", PersonField::kPostcode,
       [](DataItem& p) { p.Postcode = 185; },
       "ADR;TYPE=HOME:;;Flat 4\\, 15 Long Windy Crescent;Roma;;00185;\r\n"},
      {"a street read from the extended address replaces it", "ADR:;Flat 2;;Springfield;;;\r\n",
       PersonField::kStreet, [](DataItem& p) { p.Street = "3 Elm St"; },
       "ADR:;;3 Elm St;Springfield;;;\r\n"},
      {"an emptied street leaves the rest", "ADR;TYPE=HOME:;;1 Downing St;London;;SW1A 1AA;UK\r\n",
       PersonField::kStreet, [](DataItem& p) { p.Street = ""; },
       "ADR;TYPE=HOME:;;;London;;SW1A 1AA;UK\r\n"},
      {"an address left empty goes", "ADR:;;1 Main St;;;;\r\n", PersonField::kStreet,
       [](DataItem& p) { p.Street = ""; }, ""},
      {"a birthday keeps its place and form", "BDAY:19800405\r\nTEL:555 1\r\n",
       PersonField::kBirthDate, [](DataItem& p) { p.DayOfBirth = 6; },
       "BDAY:19800406\r\nTEL:555 1\r\n"},
      {"a birthday without a year in 3.0", "BDAY:--0305\r\nTEL:555 1\r\n", PersonField::kBirthDate,
       [](DataItem& p) { p.DayOfBirth = 6; },
       "BDAY;X-APPLE-OMIT-YEAR=1604:1604-03-06\r\nTEL:555 1\r\n"},
  };
  for (const Case& c : cases) {
    const std::string head = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u\r\nNOTE:kept\r\n";
    const std::string card = head + std::string(c.lines) + "END:VCARD\r\n";
    const FolderCard read = Read(card);
    ASSERT_TRUE(read.Readable()) << c.name;
    DataItem person = read.Fitted;
    c.change(person);
    const std::string patched = Patched(card, person, Fields({c.field}));
    EXPECT_EQ(patched, head + std::string(c.patched) + "END:VCARD\r\n") << c.name;
    const DataItem again = Read(patched).Fitted;
    EXPECT_TRUE(SameFields(again, person)) << c.name << ": " << again.Lastname.View() << "|"
                                           << again.Firstname.View() << "|" << again.Street.View();
  }
}

// A number changed or emptied in the book changes or removes the TEL it was read from (an
// Apple mobile of a group with its label), its group and parameters kept, quotes included; a
// 4.0 tel: URI stays one only for a number that can be one, else the number is a text value.
TEST(PatchCard, ChangesOrRemovesTheTelTheNumberCameFrom) {
  struct Case {
    const char* name;
    std::string_view version, lines;
    std::string_view home;  // the book's new home number
    std::string_view patched;
  };
  constexpr std::string_view kApple =
      "item1.TEL;type=pref:+1 555 0101\r\nitem1.X-ABLabel:_$!<Mobile>!$_\r\n"
      "TEL;TYPE=WORK:555 0200\r\n";
  const Case cases[] = {
      {"the preferred mobile read as home", "3.0", kApple, "555 4444",
       "item1.TEL;type=pref:555 4444\r\nitem1.X-ABLabel:_$!<Mobile>!$_\r\n"
       "TEL;TYPE=WORK:555 0200\r\n"},
      {"emptied: the mobile and its label go", "3.0", kApple, "", "TEL;TYPE=WORK:555 0200\r\n"},
      {"quoted types keep their quotes", "3.0", "TEL;TYPE=\"home,voice\":555 0102\r\n", "555 9",
       "TEL;TYPE=\"home,voice\":555 9\r\n"},
      {"a number with blanks is no URI", "4.0", "TEL;VALUE=uri;TYPE=cell:tel:+61-412-555-999\r\n",
       "0412 555 999", "TEL;TYPE=cell:0412 555 999\r\n"},
      {"a global number stays a URI", "4.0", "TEL;VALUE=uri;TYPE=cell:tel:+61-412-555-999\r\n",
       "+61-412-555-000", "TEL;VALUE=uri;TYPE=cell:tel:+61-412-555-000\r\n"},
  };
  for (const Case& c : cases) {
    const std::string head = "BEGIN:VCARD\r\nVERSION:" + std::string(c.version) +
                             "\r\nUID:u\r\nFN:Ann Lee\r\nN:Lee;Ann;;;\r\n";
    const std::string card = head + std::string(c.lines) + "END:VCARD\r\n";
    const FolderCard read = Read(card);
    ASSERT_TRUE(read.Readable()) << c.name;
    DataItem person = read.Fitted;
    person.HomePhone = c.home;
    const std::string patched = Patched(card, person, Fields({PersonField::kHomePhone}));
    EXPECT_EQ(patched, head + std::string(c.patched) + "END:VCARD\r\n") << c.name;
    if (!c.home.empty()) {
      EXPECT_EQ(Read(patched).Fitted.HomePhone.View(), c.home) << c.name;
    }
  }
}

// A card read with a UTF-8 byte order mark keeps it when it is patched.
TEST(PatchCard, KeepsTheByteOrderMark) {
  const std::string card =
      "\xEF\xBB\xBF"
      "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u\r\nN:Lee;Ann;;;\r\nNOTE:a\r\nEND:VCARD\r\n";
  DataItem person = Read(card).Fitted;
  person.Message = "b";
  std::string expected = card;
  expected.replace(expected.find("NOTE:a"), 6, "NOTE:b");
  EXPECT_EQ(Patched(card, person, Fields({PersonField::kMessage})), expected);
}

TEST(NewCard, IsVersion3AndReadsBackAsThePerson) {
  for (const DataItem& person : FullPeople()) {
    const std::string card = NewCard(person, "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9").Bytes;
    ASSERT_TRUE(card.starts_with("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:0f1e2d3c-"));
    const FolderCard read = Read(card);
    ASSERT_TRUE(read.Readable()) << read.Error;
    ASSERT_TRUE(SameFields(read.Fitted, person)) << card;
    ASSERT_TRUE(read.Problems.empty()) << read.Problems.front();
  }
  // 3.0 has no date without a year: the card takes the form PatchCard gives a 3.0 card.
  const std::string yearless = NewCard(PersonItem("Lee", "Ann", 24, 12, 0), "u").Bytes;
  EXPECT_NE(yearless.find("\r\nBDAY;X-APPLE-OMIT-YEAR=1604:1604-12-24\r\n"), std::string::npos)
      << yearless;
  EXPECT_EQ(RandomUuid({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                        0xFF, 0xFF, 0xFF, 0xFF}),
            "ffffffff-ffff-4fff-bfff-ffffffffffff");
}

TEST(FolderCard, RefusesFilesThatAreNotOneCard) {
  EXPECT_FALSE(Read("").Readable());
  EXPECT_FALSE(Read("hello\n").Readable());
  EXPECT_EQ(Read("BEGIN:VCARD\nN:A;B\nEND:VCARD\nBEGIN:VCARD\nN:C;D\nEND:VCARD\n").Error,
            "it holds 2 cards");
  EXPECT_EQ(Read("BEGIN:VCARD\nEMAIL:a@b.org\nEND:VCARD\n").Error,
            "it holds nothing the book keeps");
  EXPECT_TRUE(Read("BEGIN:VCARD\nN:A;B\nEND:VCARD\n").Readable());
}

// A card whose bytes are the last sync's is known from the state, not parsed again.
TEST(FolderCard, SameBytesAreTakenFromTheState) {
  const std::string bytes(kPhoneCard);
  SyncStateEntry known;
  known.File = "a.vcf";
  known.Uid = "from-state";
  known.Digest = DigestOf(bytes);
  known.Base.Card = PersonItem("State", "Says");
  const FolderCard same = CardOfBytes("a.vcf", {1, 2, 3, 4}, bytes, &known);
  EXPECT_EQ(same.Uid, "from-state");
  EXPECT_FALSE(same.Held);
  EXPECT_EQ(same.Fitted.Lastname.View(), "State");
  known.Digest = DigestOf("other bytes");
  const FolderCard changed = CardOfBytes("a.vcf", {1, 2, 3, 4}, bytes, &known);
  EXPECT_EQ(changed.Uid, "3f1c2a");
  EXPECT_TRUE(changed.Held);
}

// ---- Pairing ----

BookPerson InBook(SlotNo slot, const DataItem& person) {
  return {slot, FieldsOf(person), PersonUuid(person)};
}

FolderCard InFolder(std::string file, std::string uid, const DataItem& person) {
  FolderCard card;
  card.File = std::move(file);
  card.Uid = std::move(uid);
  card.Fitted = FieldsOf(person);
  card.Digest = DigestOf(card.File);
  return card;
}

SyncStateEntry Entry(SlotNo slot, std::string file, std::string uid, const DataItem& both) {
  SyncStateEntry entry;
  entry.Slot = slot;
  entry.File = std::move(file);
  entry.Uid = std::move(uid);
  entry.Digest = DigestOf(entry.File);
  entry.Base = {FieldsOf(both), FieldsOf(both)};
  return entry;
}

// A slot freed by DELETE and given by ADD to someone else never takes the old card; the same
// person with one of the three changed keeps it.
TEST(PairUp, ASlotReusedByAnotherPersonIsNotTheOldPair) {
  const DataItem ann = PersonItem("Lee", "Ann", 5, 4, 1980);
  const std::vector<SyncStateEntry> state{Entry(7, "ann.vcf", "u-ann", ann)};
  const std::vector<FolderCard> cards{InFolder("ann.vcf", "u-ann", ann)};
  struct Case {
    const char* name;
    DataItem in_slot;
    bool same;
  };
  const Case cases[] = {
      {"someone else", PersonItem("Kim", "Bo", 1, 1, 1990), false},
      {"same first name only", PersonItem("Kim", "Ann", 1, 1, 1990), false},
      {"married: new last name", PersonItem("Smith", "Ann", 5, 4, 1980), true},
      {"birthday corrected", PersonItem("Lee", "Ann", 6, 4, 1980), true},
      {"letters folded", PersonItem("LEE", "ann", 1, 1, 1999), true},
  };
  for (const Case& c : cases) {
    const std::vector<BookPerson> book{InBook(7, c.in_slot)};
    const std::vector<Pairing> pairings = PairUp(state, book, cards);
    if (c.same) {
      ASSERT_EQ(pairings.size(), 1U) << c.name;
      EXPECT_EQ(pairings[0].Book, 0U) << c.name;
      EXPECT_EQ(pairings[0].Card, 0U) << c.name;
    } else {
      ASSERT_EQ(pairings.size(), 2U) << c.name;
      EXPECT_EQ(pairings[0].Book, kNone) << c.name;  // the old pair: its person is gone
      EXPECT_EQ(pairings[0].Card, 0U) << c.name;
      EXPECT_EQ(pairings[1].Book, 0U) << c.name;  // the new person: a card of its own
      EXPECT_EQ(pairings[1].Card, kNone) << c.name;
      // And the old card, unchanged, goes; the new person gets a new card.
      EXPECT_EQ(DecidePair(state[0].Base, std::nullopt, cards[0].Fitted, false).Action,
                PairAction::kRemoveCard);
    }
  }
}

// Without a state (the first sync, or a lost one) people pair by the UID of an export, else by
// the import's key with letters folded; nobody is paired twice and nobody is dropped.
TEST(PairUp, FirstSyncByExportUidThenByKey) {
  const DataItem ann = PersonItem("Lee", "Ann", 5, 4, 1980);
  const DataItem renamed = PersonItem("Lee-Smith", "Ann", 5, 4, 1980);  // the card was edited
  const DataItem twin1 = PersonItem("M\x81ller", "Jo");                 // "Müller" in CP437
  const DataItem bob = PersonItem("Kim", "Bob");
  const std::vector<BookPerson> book{InBook(1, ann), InBook(2, twin1), InBook(3, twin1),
                                     InBook(4, bob)};
  const std::vector<FolderCard> cards{
      InFolder("a.vcf", "urn:uuid:" + PersonUuid(ann), renamed),
      InFolder("m1.vcf", "x1", PersonItem("MULLER", "jo")),
      InFolder("m2.vcf", "x2", PersonItem("m\x81ller", "JO")),
      InFolder("z.vcf", "x3", PersonItem("New", "Person")),
  };
  const std::vector<Pairing> pairings = PairUp({}, book, cards);
  ASSERT_EQ(pairings.size(), 5U);
  const auto card_of = [&pairings](std::size_t b) {
    for (const Pairing& p : pairings) {
      if (p.Book == b) return p.Card;
    }
    return kNone - 1;
  };
  EXPECT_EQ(card_of(0), 0U);
  EXPECT_EQ(card_of(1), 1U);
  EXPECT_EQ(card_of(2), 2U);
  EXPECT_EQ(card_of(3), kNone);
  EXPECT_EQ(pairings.back().Card, 3U);
  EXPECT_EQ(pairings.back().Book, kNone);
}

// A sync killed after adding a person back to the book (or a card back to the folder) and run
// again finds what it added instead of adding it twice.
TEST(PairUp, FindsWhatAKilledSyncAddedBack) {
  const DataItem ann = PersonItem("Lee", "Ann", 5, 4, 1980);
  const DataItem changed = With(ann, PersonField::kHomePhone, "555 1");
  // The card was changed after the person was deleted: the book took the person back in slot 9.
  const std::vector<SyncStateEntry> state{Entry(7, "ann.vcf", "u", ann)};
  std::vector<Pairing> pairings =
      PairUp(state, {InBook(9, changed)}, {InFolder("ann.vcf", "u", changed)});
  ASSERT_EQ(pairings.size(), 1U);
  EXPECT_EQ(pairings[0].Book, 0U);
  EXPECT_EQ(pairings[0].Card, 0U);
  // The card was deleted after the person was changed: a new card was written.
  pairings = PairUp(state, {InBook(7, changed)}, {InFolder("new.vcf", "n", changed)});
  ASSERT_EQ(pairings.size(), 1U);
  EXPECT_EQ(pairings[0].Card, 0U);
}

// ---- State ----

SyncState SampleState() {
  SyncState state;
  state.Book = "/home/ann/my book\t%.dat";
  const std::vector<DataItem> people = FullPeople();
  for (std::size_t i = 0; i < people.size(); ++i) {
    SyncStateEntry entry;
    entry.Slot = static_cast<SlotNo>(i + 1);
    entry.File = "card %\t" + std::to_string(i) + ".vcf";
    entry.Uid = "urn:uuid:" + PersonUuid(people[i]);
    entry.Stamp = {std::uint64_t{1} << 63, 2, -3, 4000000000000000000};
    entry.Digest = DigestOf(entry.File);
    entry.Base = {FieldsOf(people[i]), FieldsOf(people[people.size() - 1 - i])};
    if (i == 0) entry.Categories = {"Family", "a,b\tc %"};
    entry.Outside = i == 1;
    state.Entries.push_back(entry);
  }
  state.Follow = "birthdays,group:My family";
  state.Unread = {{"bad\t.vcf", {1, 2, 3, 4}, "d1", "it holds 2 cards"}};
  state.Unfollowed = {"gone %.vcf"};
  return state;
}

TEST(SyncState, RoundTripOfEveryValue) {
  const SyncState state = SampleState();
  const std::string text = WriteSyncState(state);
  EXPECT_TRUE(text.starts_with("kinfolio sync state 2\nbook\tpath=/home/ann/my%20book%09%25.dat\n"))
      << text;
  EXPECT_TRUE(text.ends_with("\nend\tpairs=" + std::to_string(state.Entries.size()) + "\n"));
  const auto read = ReadSyncState(text);
  ASSERT_TRUE(read) << read.Why();
  EXPECT_EQ(read->ReadVersion, 2);
  EXPECT_EQ(*read, state);
  EXPECT_EQ(read->Entries.front().Stamp, state.Entries.front().Stamp);
  EXPECT_EQ(DigestOf("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

// Columns are found by their keys, whatever their order; kinds and keys a later version adds are
// passed over; version 1's columns in the field table's order are still read.
TEST(SyncState, KeyedLinesAndTheOldestVersion) {
  const std::string fields_ann =
      "\tbook.last-name=Lee\tbook.first-name=Ann\tbook.street=\tbook.suburb=\tbook.postcode=0"
      "\tbook.home-phone=555\tbook.work-phone=\tbook.birthday=5.4.1980\tbook.message=";
  std::string card = fields_ann;
  for (std::size_t at = card.find("book."); at != std::string::npos; at = card.find("book.", at)) {
    card.replace(at, 5, "card.");
  }
  const std::string text =
      "kinfolio sync state 2\nbook\tpath=/b.dat\nselection\tfollow=all\n"
      "pair\tdigest=d\tfile=a.vcf" +
      card + "\tuid=u\tnew-key=x" + fields_ann + "\tstamp=1:2:3:4\tslot=9\nend\tpairs=1\n";
  const auto read = ReadSyncState(text);
  ASSERT_TRUE(read) << read.Why();
  ASSERT_EQ(read->Entries.size(), 1U);
  const SyncStateEntry& entry = read->Entries[0];
  EXPECT_EQ(entry.Slot, 9);
  EXPECT_EQ(entry.File, "a.vcf");
  EXPECT_EQ(entry.Stamp, (FileStamp{1, 2, 3, 4}));
  EXPECT_EQ(entry.Base.Card.HomePhone.View(), "555");
  EXPECT_EQ(entry.Base.Book.GetBirthDate(), (BirthDate{5, 4, 1980}));

  const std::string version1 =
      "kinfolio sync state 1\nbook\t/b.dat\n"
      "9\ta.vcf\tu\t1:2:3:4\td\tLee\tAnn\t\t\t0\t555\t\t5.4.1980\t\tLee\tAnn\t\t\t0\t555\t\t5.4."
      "1980\t\n";
  const auto old = ReadSyncState(version1);
  ASSERT_TRUE(old) << old.Why();
  EXPECT_EQ(old->ReadVersion, 1);
  EXPECT_EQ(WriteSyncState(*old), WriteSyncState(*read));
}

// A state that cannot be trusted is refused, and says why; it is never an empty state.
TEST(SyncState, RefusesWhatItCannotTrust) {
  const std::string good = WriteSyncState(SampleState());
  struct Case {
    const char* name;
    std::string text;
    StateProblem problem;
    std::string why;
  };
  const std::string head = "kinfolio sync state 2\nbook\tpath=/b.dat\n";
  const Case cases[] = {
      {"empty", "", StateProblem::kDamaged, "line 1"},
      {"another file", "something else\n", StateProblem::kDamaged, "line 1"},
      {"a newer version", "kinfolio sync state 3\nanything\n", StateProblem::kNewer, "version 3"},
      {"version 0", "kinfolio sync state 0\n", StateProblem::kDamaged, "line 1"},
      {"cut inside its last line", good.substr(0, good.size() - 1), StateProblem::kDamaged, ""},
      {"cut between lines", good.substr(0, good.find("\nend") + 1), StateProblem::kDamaged, ""},
      {"a pair lost", head + "end\tpairs=1\n", StateProblem::kDamaged, "line 3"},
      {"no book", "kinfolio sync state 2\nend\tpairs=0\n", StateProblem::kDamaged, "line 2"},
      {"a line after the end", head + "end\tpairs=0\nbook\tpath=/c\n", StateProblem::kDamaged,
       "line 4"},
      {"a column without a key", head + "pair\tslot\nend\tpairs=1\n", StateProblem::kDamaged,
       "line 3"},
      {"a slot out of range", head + "pair\tslot=256\nend\tpairs=1\n", StateProblem::kDamaged,
       "line 3"},
      {"a bad escape", "kinfolio sync state 2\nbook\tpath=/b%zz\nend\tpairs=0\n",
       StateProblem::kDamaged, "line 2"},
      {"version 1 with a short line", "kinfolio sync state 1\nbook\t/b.dat\n0\ta\tb\tc\td\n",
       StateProblem::kDamaged, "line 3"},
  };
  for (const Case& c : cases) {
    const auto read = ReadSyncState(c.text);
    ASSERT_FALSE(read) << c.name;
    EXPECT_EQ(read.What(), c.problem) << c.name;
    if (!c.why.empty()) {
      EXPECT_EQ(read.Why(), c.why) << c.name;
    }
  }
  EXPECT_TRUE(ReadSyncState(head + "end\tpairs=0\n"));
}

// A state is this book's when it names the book's path and at least half of its entries find
// their person in their slot; an emptied book pairs anew.
TEST(SyncState, BelongsToItsBook) {
  const DataItem ann = PersonItem("Lee", "Ann", 5, 4, 1980);
  const DataItem bob = PersonItem("Kim", "Bob", 1, 2, 1970);
  SyncState state;
  state.Book = "/home/ann/book.dat";
  state.Entries = {Entry(1, "a.vcf", "a", ann), Entry(2, "b.vcf", "b", bob)};
  struct Case {
    const char* name;
    std::string path;
    std::vector<BookPerson> book;
    bool ours;
  };
  const Case cases[] = {
      {"the same book", "/home/ann/book.dat", {InBook(1, ann), InBook(2, bob)}, true},
      {"one of two deleted", "/home/ann/book.dat", {InBook(1, ann)}, true},
      {"a renamed path", "/home/ann/other.dat", {InBook(1, ann), InBook(2, bob)}, false},
      {"another book at the path",
       "/home/ann/book.dat",
       {InBook(1, PersonItem("Ode", "Cy", 3, 3, 1990)), InBook(2, PersonItem("Ng", "Di"))},
       false},
      {"an emptied book", "/home/ann/book.dat", {}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsThisBooksState(state, c.path, c.book), c.ours) << c.name;
}

// ---- Who is the same person ----

// The person in a slot is still the last sync's when, of the fields filled on both sides, more
// agree than differ and a name agrees.
TEST(SamePerson, JudgedOnTheWholeRecord) {
  DataItem fischer = PersonItem("Fischer", "Ann", 6, 4, 1980);
  fischer.Street = "1 Main St";
  fischer.Suburb = "Springfield";
  fischer.HomePhone = "555 0102";
  DataItem fisher = fischer;
  fisher.Lastname = "Fisher";
  fisher.DayOfBirth = 7;
  struct Case {
    const char* name;
    DataItem then, now;
    bool same;
  };
  const Case cases[] = {
      {"unchanged", fischer, fischer, true},
      {"last name and day corrected in one update", fischer, fisher, true},
      {"the same, names only and day corrected", PersonItem("Fischer", "Ann", 6, 4, 1980),
       PersonItem("Fisher", "Ann", 7, 4, 1980), false},
      {"names typed the wrong way round, then mended", PersonItem("Ann", "Lee", 5, 4, 1980),
       PersonItem("Lee", "Ann", 5, 4, 1980), true},
      {"letters folded", PersonItem("Lee", "Ann", 5, 4, 1980),
       PersonItem("L\x82"
                  "E",
                  "ANN", 5, 4, 1980),
       true},
      {"married: a new last name", PersonItem("Lee", "Ann", 5, 4, 1980),
       PersonItem("Smith", "Ann", 5, 4, 1980), true},
      {"another person in the freed slot, no birthdays", PersonItem("Lee", "Ann"),
       PersonItem("Lee", "Tom"), false},
      {"someone else", PersonItem("Lee", "Ann", 5, 4, 1980), PersonItem("Kim", "Bo", 1, 1, 1990),
       false},
      {"the same first name only", PersonItem("Lee", "Ann", 5, 4, 1980),
       PersonItem("Kim", "Ann", 1, 1, 1990), false},
      {"one-name people: the hyphen is no name", PersonItem("Acme", "-"), PersonItem("Bolt", "-"),
       false},
      {"no name agrees, everything else does", With(fischer, PersonField::kFirstname, "Bo"),
       With(With(fischer, PersonField::kLastname, "Fisher"), PersonField::kFirstname, "Cy"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(SamePerson(c.then, c.now), c.same) << c.name;
}

// One key tells people apart for the import and for a sync pairing anew: both judge each pair of
// names alike.
TEST(PersonKey, ImportAndSyncJudgeNamesAlike) {
  struct Case {
    const char* name;
    DataItem in_book, from_file;
    bool same;
  };
  const Case cases[] = {
      {"letter case", PersonItem("Lee", "Ann", 5, 4, 1980), PersonItem("LEE", "ann", 5, 4, 1980),
       true},
      {"accents", PersonItem("Lee", "Ann", 5, 4, 1980),
       PersonItem("L\x82"
                  "e",
                  "Ann", 5, 4, 1980),
       true},
      {"a one-name person", PersonItem("Acme", "-"), PersonItem("ACME", "-"), true},
      {"blanks around and inside", PersonItem("van  Dyk", "Jo"), PersonItem(" Van Dyk ", "Jo"),
       true},
      {"another first name", PersonItem("Lee", "Ann"), PersonItem("Lee", "Anne"), false},
      {"another birthday", PersonItem("Lee", "Ann", 5, 4, 1980),
       PersonItem("Lee", "Ann", 6, 4, 1980), false},
  };
  const BirthDate today{1, 1, 2027};
  for (const Case& c : cases) {
    EXPECT_EQ(PersonKey(c.in_book) == PersonKey(c.from_file), c.same) << c.name;
    const ImportPlan plan = PlanImport({c.in_book}, {ContactOf(c.from_file)}, today);
    EXPECT_EQ(plan.Skipped, c.same ? 1 : 0) << c.name;
    const std::vector<Pairing> pairings =
        PairUp({}, {InBook(1, c.in_book)}, {InFolder("f.vcf", "x", c.from_file)});
    EXPECT_EQ(pairings.size(), c.same ? 1U : 2U) << c.name;
  }
}

}  // namespace
}  // namespace kinfolio::exchange
