#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "exchange/people.h"
#include "exchange/person_uid.h"
#include "exchange/sync_card.h"
#include "exchange/sync_plan.h"
#include "exchange/sync_state.h"

namespace kinfolio::exchange {
namespace {

using testing::FullPeople;
using testing::PersonBytes;
using testing::PersonItem;

constexpr std::size_t At(PersonField field) {
  return static_cast<std::size_t>(field);
}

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
  for (const PersonField field : fields) set[At(field)] = true;
  return set;
}

// The card's bytes patched in `fields` from `person`.
std::string Patched(std::string_view card, const DataItem& person, const FieldSet& fields) {
  CardFile read = ReadCardFile(card);
  EXPECT_TRUE(read.Ok()) << read.Error;
  return PatchCardFile(read, person, fields);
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
// hold different values the folder's wins and the book's is reported.
TEST(DecidePair, FirstPairingFillsEachSideAndPrefersTheFolder) {
  DataItem book = PersonItem("Lee", "Ann", 5, 4, 1980);
  book.Street = "1 Main St";
  book.HomePhone = "555 0001";
  DataItem card = PersonItem("Lee", "Ann", 5, 4, 1980);
  card.WorkPhone = "555 0002";
  card.HomePhone = "555 0003";
  const PairDecision d = DecidePair(std::nullopt, book, card, true);
  EXPECT_EQ(d.Action, PairAction::kUpdate);
  EXPECT_EQ(d.ToCard, Fields({PersonField::kStreet}));
  EXPECT_EQ(d.ToBook, Fields({PersonField::kWorkPhone, PersonField::kHomePhone}));
  EXPECT_EQ(d.Conflicts, Fields({PersonField::kHomePhone}));
  EXPECT_EQ(d.Merged.HomePhone.View(), "555 0003");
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
  const CardFile read = ReadCardFile(card);
  ASSERT_TRUE(read.Ok()) << read.Error;
  EXPECT_EQ(read.Uid, "u-1");
  const DataItem fitted = FieldsOf(read.Fitted.Item);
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
  const CardFile read = ReadCardFile(kPhoneCard);
  ASSERT_TRUE(read.Ok()) << read.Error;
  const DataItem card = FieldsOf(read.Fitted.Item);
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
    const CardFile again = ReadCardFile(patched);
    ASSERT_TRUE(again.Ok()) << c.name;
    DataItem expected_fields = person;
    // Without its home number the card's mobile is what reading takes as the home phone, and
    // then no longer as the work phone (ChoosePhones): the state keeps that as the card's side,
    // so it is no change to bring back.
    if (c.field == PersonField::kHomePhone && c.value.empty()) {
      expected_fields.HomePhone = "+1 555 0101";
      expected_fields.WorkPhone = "";
    }
    EXPECT_TRUE(SameFields(FieldsOf(again.Fitted.Item), expected_fields)) << c.name;
  }
}

TEST(PatchCard, NamesBirthdaysAndPropertiesTheCardLacks) {
  const CardFile read = ReadCardFile(kPhoneCard);
  DataItem person = FieldsOf(read.Fitted.Item);
  person.Lastname = "Lee-Smith";
  person.DayOfBirth = 6;
  person.WorkPhone = "555 0200";
  const std::string patched =
      Patched(kPhoneCard, person,
              Fields({PersonField::kLastname, PersonField::kBirthDate, PersonField::kWorkPhone}));
  EXPECT_NE(patched.find("\r\nN:Lee-Smith;Ann;Maria;Dr.;\r\n"), std::string::npos) << patched;
  EXPECT_NE(patched.find("\r\nFN:Ann Lee-Smith\r\n"), std::string::npos);
  // The birthday is written anew, in the basic form; the work number the card lacked is added
  // after the card's own lines, before END:VCARD.
  EXPECT_EQ(patched.find("BDAY:1980-04-05"), std::string::npos);
  EXPECT_NE(patched.find("\r\nBDAY:19800406\r\n"), std::string::npos);
  const std::size_t work = patched.find("\r\nTEL;TYPE=work:555 0200\r\n");
  ASSERT_NE(work, std::string::npos);
  EXPECT_GT(work, patched.find("X-SOCIAL"));
  EXPECT_TRUE(patched.ends_with("\r\nEND:VCARD\r\n"));
  for (const std::string_view kept :
       {"EMAIL;TYPE=INTERNET:ann@example.org\r\n", "item1.TEL;TYPE=CELL:+1 555 0101\r\n",
        " SEw8UHRofHh0aHBwgJC4nICIsIxwcKDcpLDAxNDQ0Hyc5PTgyPC4zNDL/wAALCAABAAEBAREA\r\n",
        "ORG:Acme;Sales\r\n", "X-SOCIAL:ann\\, online\r\n", "ADR;TYPE=WORK:;;9 Works Rd"}) {
    EXPECT_NE(patched.find(kept), std::string::npos) << kept;
  }
  const CardFile again = ReadCardFile(patched);
  EXPECT_TRUE(SameFields(FieldsOf(again.Fitted.Item), person));

  // A card with only a mobile: the book's home phone is added beside it, the mobile stays.
  const std::string mobile_only =
      "BEGIN:VCARD\nVERSION:4.0\nUID:m\nFN:Al Bo\nN:Bo;Al;;;\nTEL;TYPE=cell:tel:+1-555-3\n"
      "END:VCARD\n";
  DataItem al = PersonItem("Bo", "Al");
  al.HomePhone = "555 1";
  const std::string added = Patched(mobile_only, al, Fields({PersonField::kHomePhone}));
  EXPECT_EQ(added,
            "BEGIN:VCARD\nVERSION:4.0\nUID:m\nFN:Al Bo\nN:Bo;Al;;;\nTEL;TYPE=cell:tel:+1-555-3\n"
            "TEL;TYPE=home:555 1\nEND:VCARD\n");
  EXPECT_EQ(FieldsOf(ReadCardFile(added).Fitted.Item).HomePhone.View(), "555 1");
}

// The book's two numbers are the ones reading chooses: a home fax listed first and a mobile are
// never the home number's line, a number labelled Office is the work number's line; a number
// emptied in the book that the card still gives from its mobile leaves the card as it is.
TEST(PatchCard, ChangesThePhoneLinesReadingChose) {
  const std::string card =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:p\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\n"
      "TEL;TYPE=HOME,FAX:555 0900\r\nTEL;TYPE=CELL:555 0300\r\nTEL;TYPE=HOME,VOICE:555 0102\r\n"
      "item1.TEL:555 0200\r\nitem1.X-ABLabel:Office\r\nEND:VCARD\r\n";
  const CardFile read = ReadCardFile(card);
  ASSERT_TRUE(read.Ok()) << read.Error;
  const DataItem fitted = FieldsOf(read.Fitted.Item);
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

  const std::string mobile_only =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Bo;Al;;;\r\nFN:Al Bo\r\nTEL;TYPE=CELL:555 3\r\n"
      "END:VCARD\r\n";
  DataItem al = FieldsOf(ReadCardFile(mobile_only).Fitted.Item);
  ASSERT_EQ(al.HomePhone.View(), "555 3");
  al.HomePhone = "";
  EXPECT_EQ(Patched(mobile_only, al, Fields({PersonField::kHomePhone})), mobile_only);
}

TEST(NewCard, IsVersion3AndReadsBackAsThePerson) {
  for (const DataItem& person : FullPeople()) {
    const std::string card = NewCardFile(person, "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9");
    ASSERT_TRUE(card.starts_with("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:0f1e2d3c-"));
    const CardFile read = ReadCardFile(card);
    ASSERT_TRUE(read.Ok()) << read.Error;
    ASSERT_TRUE(SameFields(FieldsOf(read.Fitted.Item), person)) << card;
    ASSERT_TRUE(read.Fitted.Problems.empty()) << read.Fitted.Problems.front();
  }
  // 3.0 has no date without a year: the card takes the form PatchCard gives a 3.0 card.
  const std::string yearless = NewCardFile(PersonItem("Lee", "Ann", 24, 12, 0), "u");
  EXPECT_NE(yearless.find("\r\nBDAY;X-APPLE-OMIT-YEAR=1604:1604-12-24\r\n"), std::string::npos)
      << yearless;
  EXPECT_EQ(RandomUuid({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                        0xFF, 0xFF, 0xFF, 0xFF}),
            "ffffffff-ffff-4fff-bfff-ffffffffffff");
}

TEST(ReadCardFile, RefusesFilesThatAreNotOneCard) {
  EXPECT_FALSE(ReadCardFile("").Ok());
  EXPECT_FALSE(ReadCardFile("hello\n").Ok());
  EXPECT_FALSE(ReadCardFile("BEGIN:VCARD\nN:A;B\nEND:VCARD\nBEGIN:VCARD\nN:C;D\nEND:VCARD\n").Ok());
  EXPECT_FALSE(ReadCardFile("BEGIN:VCARD\nEMAIL:a@b.org\nEND:VCARD\n").Ok());  // nothing kept
  EXPECT_TRUE(ReadCardFile("BEGIN:VCARD\nN:A;B\nEND:VCARD\n").Ok());
}

// ---- Pairing ----

BookSide InBook(SlotNo slot, const DataItem& person) {
  return {slot, FieldsOf(person), PersonUuid(person)};
}

CardSide InFolder(std::string file, std::string uid, const DataItem& person) {
  return {std::move(file), std::move(uid), FieldsOf(person), true};
}

// A slot freed by DELETE and given by ADD to someone else never takes the old card; the same
// person with one of the three changed keeps it.
TEST(PairUp, ASlotReusedByAnotherPersonIsNotTheOldPair) {
  const DataItem ann = PersonItem("Lee", "Ann", 5, 4, 1980);
  const std::vector<StateSide> state{{7, "ann.vcf", "u-ann", {ann, ann}}};
  const std::vector<CardSide> cards{InFolder("ann.vcf", "u-ann", ann)};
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
    const std::vector<BookSide> book{InBook(7, c.in_slot)};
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
  const std::vector<BookSide> book{InBook(1, ann), InBook(2, twin1), InBook(3, twin1),
                                   InBook(4, bob)};
  const std::vector<CardSide> cards{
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
  const std::vector<StateSide> state{{7, "ann.vcf", "u", {ann, ann}}};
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

TEST(SyncState, TextRoundTripAndRefusals) {
  SyncState state;
  state.Book = "/home/ann/my book\t%.dat";
  const std::vector<DataItem> people = FullPeople();
  for (std::size_t i = 0; i < people.size(); ++i) {
    SyncStateEntry entry;
    entry.Slot = static_cast<SlotNo>(i + 1);
    entry.File = "card %\t" + std::to_string(i) + ".vcf";
    entry.Uid = "urn:uuid:" + PersonUuid(people[i]);
    entry.Stamp = "1:2:3:4";
    entry.Digest = DigestOf(entry.File);
    entry.Base = {people[i], people[people.size() - 1 - i]};
    state.Entries.push_back(entry);
  }
  const std::string text = WriteSyncState(state);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  const std::optional<SyncState> read = ReadSyncState(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Book, state.Book);
  ASSERT_EQ(read->Entries.size(), state.Entries.size());
  for (std::size_t i = 0; i < people.size(); ++i) {
    const SyncStateEntry& a = state.Entries[i];
    const SyncStateEntry& b = read->Entries[i];
    EXPECT_EQ(b.Slot, a.Slot);
    EXPECT_EQ(b.File, a.File);
    EXPECT_EQ(b.Uid, a.Uid);
    EXPECT_EQ(b.Digest, a.Digest);
    EXPECT_EQ(PersonBytes(b.Base.Book), PersonBytes(FieldsOf(a.Base.Book))) << i;
    EXPECT_EQ(PersonBytes(b.Base.Card), PersonBytes(FieldsOf(a.Base.Card))) << i;
  }
  EXPECT_TRUE(ReadSyncState("kinfolio sync state 1\nbook\t/b.dat\n"));
  EXPECT_FALSE(ReadSyncState("kinfolio sync state 1\n"));
  EXPECT_FALSE(ReadSyncState(""));
  EXPECT_FALSE(ReadSyncState("something else\n"));
  EXPECT_FALSE(ReadSyncState(text.substr(0, text.size() - 1)));  // cut in its last line
  EXPECT_FALSE(ReadSyncState("kinfolio sync state 1\nbook\t/b.dat\n0\ta\tb\tc\td\n"));
  EXPECT_EQ(DigestOf("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

}  // namespace
}  // namespace kinfolio::exchange
