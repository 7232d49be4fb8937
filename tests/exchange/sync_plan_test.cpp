#include "exchange/sync_plan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "exchange/card.h"
#include "exchange/people.h"
#include "exchange/person.h"
#include "exchange/person_uid.h"
#include "exchange/sync_card.h"
#include "exchange/sync_decide.h"
#include "exchange/sync_state.h"

namespace kinfolio::exchange {
namespace {

using testing::PersonItem;

DataItem Ann() {
  DataItem ann = PersonItem("Lee", "Ann", 5, 4, 1980);
  ann.HomePhone = "555 0102";
  return ann;
}

DataItem Phone(std::string_view number) {
  DataItem ann = Ann();
  ann.HomePhone = number;
  return ann;
}

DataItem BornIn(std::uint16_t year) {
  DataItem ann = Ann();
  ann.YearOfBirth = year;
  return ann;
}

constexpr FileStamp kStamp{7, 100, 1, 2};
const SyncLimits kRoom{10, 10, {1, 1, 2027}};
constexpr std::string_view kNoName = "BEGIN:VCARD\r\nVERSION:3.0\r\nTEL:555 0909\r\nEND:VCARD\r\n";
constexpr std::string_view kGarbage = "hello\r\n";

std::string CardText(const DataItem& person) {
  return NewCard(person, "u-a").Bytes;
}

// What a pair's entry in the next state holds.
struct NextEntry {
  SlotNo Slot;
  std::string File;
  DataItem Book, Card;
};

// One sync of Ann, who was in slot 1 and in a.vcf at the last sync, against what the book and
// the folder hold now and what the book can take.
struct Row {
  const char* name;
  std::optional<DataItem> book;     // slot 1 now; none: deleted
  std::optional<std::string> card;  // a.vcf now; none: deleted
  bool has_state = true;            // the last sync's entry of Ann
  SyncLimits limits{};
  std::vector<StepKind> kinds;
  std::vector<StepReason> reasons;
  std::vector<std::string> lines;
  std::vector<NextEntry> next;
  bool by_stamp = false;                    // a.vcf is known by its stamp, not read
  std::optional<std::string> read_gives{};  // what reading it then gives
};

std::vector<SyncStep> Plan(const Row& row) {
  const std::string base_bytes = CardText(Ann());
  std::vector<SyncStateEntry> last;
  if (row.has_state) {
    SyncStateEntry entry;
    entry.Slot = 1;
    entry.File = "a.vcf";
    entry.Uid = "u-a";
    entry.Stamp = kStamp;
    entry.Digest = DigestOf(base_bytes);
    entry.Base = {FieldsOf(Ann()), CardOfBytes("a.vcf", kStamp, base_bytes).Fitted};
    last.push_back(entry);
  }
  std::vector<BookPerson> book;
  if (row.book) book.push_back({1, FieldsOf(*row.book), PersonUuid(*row.book)});
  std::vector<FolderCard> cards;
  if (row.by_stamp) {
    cards.push_back(KnownCard("a.vcf", kStamp, last.front()));
  } else if (row.card) {
    const FileStamp stamp = *row.card == base_bytes ? kStamp : FileStamp{7, 101, 3, 4};
    cards.push_back(CardOfBytes("a.vcf", stamp, *row.card, last.empty() ? nullptr : &last[0]));
  }
  SyncHooks hooks;
  hooks.ReadCard = [&row](const std::string&) { return row.read_gives; };
  hooks.NewUid = [] { return std::string("u-new"); };
  return PlanSync(last, book, cards, row.limits, hooks);
}

std::string Shown(const DataItem& item) {
  std::string text;
  for (const std::string& value : ContactOf(item).Values) text += value + "|";
  return text;
}

void Check(const Row& row, const std::vector<SyncStep>& steps) {
  std::vector<StepKind> kinds;
  std::vector<StepReason> reasons;
  std::vector<std::string> lines;
  std::vector<SyncStateEntry> next;
  for (const SyncStep& step : steps) {
    kinds.push_back(step.Kind);
    reasons.push_back(step.Reason);
    lines.insert(lines.end(), step.Lines.begin(), step.Lines.end());
    if (step.Entry) next.push_back(*step.Entry);
  }
  EXPECT_EQ(kinds, row.kinds) << row.name;
  if (!row.reasons.empty()) {
    EXPECT_EQ(reasons, row.reasons) << row.name;
  }
  EXPECT_EQ(lines, row.lines) << row.name;
  ASSERT_EQ(next.size(), row.next.size()) << row.name;
  for (std::size_t i = 0; i < next.size(); ++i) {
    EXPECT_EQ(next[i].Slot, row.next[i].Slot) << row.name;
    EXPECT_EQ(next[i].File, row.next[i].File) << row.name;
    EXPECT_TRUE(SameFields(next[i].Base.Book, row.next[i].Book)) << row.name << ": book";
    EXPECT_TRUE(SameFields(next[i].Base.Card, row.next[i].Card))
        << row.name << ": card " << Shown(next[i].Base.Card) << " / " << Shown(row.next[i].Card);
  }
}

using K = StepKind;
using R = StepReason;

// Every decision against every condition of the book: the steps, the lines and the next state.
TEST(PlanSync, EachDecisionUnderEachConditionOfTheBook) {
  const std::string same = CardText(Ann());
  const std::string phone = CardText(Phone("555 9999"));
  const DataItem ann = Ann();
  const DataItem p9 = Phone("555 9999");
  const SyncLimits full{0, kMaxFreeSlots, {1, 1, 2027}};
  const SyncLimits no_free_slot{10, 0, {1, 1, 2027}};
  const SyncLimits room{10, kMaxFreeSlots, {1, 1, 2027}};
  const std::string refused_line =
      "Ann Lee (a.vcf): Birthday not changed in the book: [012] - This birthday has not occurred "
      "yet";
  DataItem p9_2080 = BornIn(2080);
  p9_2080.HomePhone = "555 9999";
  const Row rows[] = {
      {"in step", ann, same, true, room, {K::kKeep}, {R::kInStep}, {}, {{1, "a.vcf", ann, ann}}},
      {"changed in the book",
       p9,
       same,
       true,
       room,
       {K::kPatchCard},
       {},
       {},
       {{1, "a.vcf", p9, p9}}},
      {"changed on the card",
       ann,
       phone,
       true,
       room,
       {K::kChangeInBook},
       {},
       {},
       {{1, "a.vcf", p9, p9}}},
      {"changed on the card, the check refuses",
       ann,
       CardText(BornIn(2080)),
       true,
       room,
       {K::kKeep},
       {R::kFieldsRefused},
       {refused_line},
       {{1, "a.vcf", ann, BornIn(2080)}}},
      {"the check refuses one field of two: the other goes through",
       ann,
       CardText(p9_2080),
       true,
       room,
       {K::kChangeInBook},
       {},
       {refused_line},
       {{1, "a.vcf", p9, p9_2080}}},
      {"the same field changed on both sides",
       Phone("555 7777"),
       phone,
       true,
       room,
       {K::kChangeInBook},
       {},
       {"Ann Lee: Home phone changed in the book and in the folder: the "
        "folder's \"555 9999\" is kept, the book's \"555 7777\" is not"},
       {{1, "a.vcf", p9, p9}}},
      {"card deleted", ann, std::nullopt, true, room, {K::kRemoveFromBook}, {}, {}, {}},
      {"card deleted, no free slot",
       ann,
       std::nullopt,
       true,
       no_free_slot,
       {K::kKeep},
       {R::kNoFreeSlot},
       {"Ann Lee not removed from the book: it has no room for another free slot"},
       {{1, "a.vcf", ann, ann}}},
      {"card deleted, person changed",
       p9,
       std::nullopt,
       true,
       room,
       {K::kWriteCard},
       {},
       {},
       {{1, "u-new.vcf", p9, p9}}},
      {"person deleted", std::nullopt, same, true, room, {K::kRemoveCard}, {}, {}, {}},
      {"person deleted, card changed",
       std::nullopt,
       phone,
       true,
       room,
       {K::kAddToBook},
       {},
       {},
       {{0, "a.vcf", p9, p9}}},
      {"person deleted, card changed, the book full",
       std::nullopt,
       phone,
       true,
       full,
       {K::kLeaveOut},
       {R::kBookFull},
       {"Ann Lee (a.vcf) left out: the book is full at 255 people"},
       {}},
      {"person deleted, card changed, no name",
       std::nullopt,
       std::string(kNoName),
       true,
       room,
       {K::kLeaveOut},
       {R::kNoName},
       {"a.vcf left out: it has no name"},
       {}},
      {"person deleted, card changed, the check refuses",
       std::nullopt,
       CardText(BornIn(2080)),
       true,
       room,
       {K::kLeaveOut},
       {R::kRefused},
       {"Ann Lee (a.vcf) left out: [012] - This birthday has not occurred yet"},
       {}},
      {"card unreadable, person changed",
       p9,
       std::string(kGarbage),
       true,
       room,
       {K::kLeaveOut},
       {R::kUnreadable},
       {"a.vcf left out: line 1 is not a vCard line"},
       {{1, "a.vcf", ann, ann}}},
      {"first sync, the same on both sides",
       ann,
       same,
       false,
       room,
       {K::kKeep},
       {R::kInStep},
       {},
       {{1, "a.vcf", ann, ann}}},
      {"first sync, only in the book",
       ann,
       std::nullopt,
       false,
       room,
       {K::kWriteCard},
       {},
       {},
       {{1, "u-new.vcf", ann, ann}}},
      {"first sync, only on the card, the book full",
       std::nullopt,
       same,
       false,
       full,
       {K::kLeaveOut},
       {R::kBookFull},
       {"Ann Lee (a.vcf) left out: the book is full at 255 people"},
       {}},
      {"changed in the book, card known by its stamp",
       p9,
       std::nullopt,
       true,
       room,
       {K::kPatchCard},
       {},
       {},
       {{1, "a.vcf", p9, p9}},
       true,
       same},
      {"changed in the book, card rewritten since it was listed",
       p9,
       std::nullopt,
       true,
       room,
       {K::kKeep},
       {R::kChangedMeanwhile},
       {"a.vcf left alone: it changed while the sync read the folder"},
       {{1, "a.vcf", ann, ann}},
       true,
       phone},
  };
  for (const Row& row : rows) Check(row, Plan(row));
}

// The summary counts the steps; a patch's bytes change only the changed field's line.
TEST(PlanSync, CountsAndTheBytesOfAPatch) {
  const Row row{"changed in the book",
                Phone("555 9999"),
                CardText(Ann()),
                true,
                SyncLimits{10, 10, {1, 1, 2027}},
                {K::kPatchCard},
                {},
                {},
                {}};
  const std::vector<SyncStep> steps = Plan(row);
  ASSERT_EQ(steps.size(), 1U);
  std::string expected = CardText(Ann());
  expected.replace(expected.find("555 0102"), 8, "555 9999");
  EXPECT_EQ(steps[0].Bytes, expected);
  EXPECT_EQ(steps[0].Entry->Digest, DigestOf(expected));
  EXPECT_EQ(
      SummaryLine(CountsOf(steps)),
      "0 added to the book, 0 changed in the book, 0 removed from the book, 0 added to the "
      "folder, 1 changed in the folder, 0 removed from the folder, 0 left out, 0 put in the trash");
}

// A book change to what the card gives already (the two sides held different numbers, and the
// book takes the card's) writes nothing; the next state holds the book's side as it is now.
TEST(PlanSync, APatchThatChangesNothingWritesNothing) {
  const std::string mobile_only =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:m\r\nN:Bo;Al;;;\r\nFN:Al Bo\r\nTEL;TYPE=CELL:555 3\r\n"
      "END:VCARD\r\n";
  std::vector<FolderCard> cards{CardOfBytes("m.vcf", kStamp, mobile_only)};
  SyncStateEntry entry;
  entry.Slot = 2;
  entry.File = "m.vcf";
  entry.Uid = "m";
  entry.Stamp = kStamp;
  entry.Digest = cards[0].Digest;
  DataItem al = cards[0].Fitted;
  al.HomePhone = "555 1";
  entry.Base = {al, cards[0].Fitted};
  al.HomePhone = "555 3";
  const std::vector<SyncStep> steps =
      PlanSync({entry}, {{2, al, PersonUuid(al)}}, cards, kRoom, SyncHooks{});
  ASSERT_EQ(steps.size(), 1U);
  EXPECT_EQ(steps[0].Kind, StepKind::kKeep);
  ASSERT_TRUE(steps[0].Entry);
  EXPECT_EQ(steps[0].Entry->Base.Book.HomePhone.View(), "555 3");
  EXPECT_EQ(steps[0].Entry->Base.Card.HomePhone.View(), "555 3");
  EXPECT_EQ(steps[0].Entry->Digest, entry.Digest);
}

std::vector<StepKind> KindsOf(const std::vector<SyncStep>& steps) {
  std::vector<StepKind> kinds;
  for (const SyncStep& step : steps) kinds.push_back(step.Kind);
  return kinds;
}

SyncStateEntry EntryOf(const FolderCard& card, const DataItem& book) {
  SyncStateEntry entry;
  entry.Slot = 1;
  entry.File = card.File;
  entry.Uid = card.Uid;
  entry.Stamp = card.Stamp;
  entry.Digest = card.Digest;
  entry.Base = {FieldsOf(book), card.Fitted};
  return entry;
}

// Two files of one card give the person once; a card is known by its UID, so a rename with the
// same bytes is no change.
TEST(PlanSync, OneCardUnderTwoNamesAndARenamedCard) {
  const std::string bytes = CardText(Ann());
  std::vector<FolderCard> twice{CardOfBytes("a.vcf", {1, 1, 1, 1}, bytes),
                                CardOfBytes("b.vcf", {2, 1, 1, 1}, bytes),
                                CardOfBytes("c.vcf", {1, 1, 1, 1}, CardText(Phone("1")))};
  twice[2].Uid = "another";  // a hard link of a.vcf, read as it was being rewritten
  std::vector<SyncStep> steps = PlanSync({}, {}, twice, kRoom, SyncHooks{});
  EXPECT_EQ(KindsOf(steps), (std::vector<StepKind>{K::kLeaveOut, K::kLeaveOut, K::kAddToBook}));
  EXPECT_EQ(steps[0].Lines,
            std::vector<std::string>{"b.vcf left out: it holds the card of a.vcf again"});
  EXPECT_EQ(steps[1].Lines,
            std::vector<std::string>{"c.vcf left out: it holds the card of a.vcf again"});

  const FolderCard then = CardOfBytes("a.vcf", kStamp, bytes);
  const std::vector<SyncStateEntry> last{EntryOf(then, Ann())};
  std::vector<FolderCard> renamed{CardOfBytes("z.vcf", kStamp, bytes)};
  steps = PlanSync(last, {{1, FieldsOf(Ann()), PersonUuid(Ann())}}, renamed, kRoom, SyncHooks{});
  ASSERT_EQ(KindsOf(steps), std::vector<StepKind>{K::kKeep});
  EXPECT_EQ(steps[0].Entry->File, "z.vcf");
  steps = PlanSync(last, {}, renamed, kRoom, SyncHooks{});
  EXPECT_EQ(KindsOf(steps), std::vector<StepKind>{K::kRemoveCard});
}

// The first pairing loses nothing: the book takes what only the card has, the card what only
// the book has, and a field both fill differently stays on each side, told.
TEST(PlanSync, AFirstPairingLosesNothing) {
  DataItem card_side = Phone("555 0003");
  card_side.WorkPhone = "555 0002";
  DataItem book_side = Phone("555 0001");
  book_side.Street = "1 Main St";
  std::vector<FolderCard> cards{CardOfBytes("a.vcf", kStamp, CardText(card_side))};
  const std::vector<SyncStep> steps =
      PlanSync({}, {{1, FieldsOf(book_side), PersonUuid(book_side)}}, cards, kRoom, SyncHooks{});
  ASSERT_EQ(KindsOf(steps), (std::vector<StepKind>{K::kChangeInBook, K::kPatchCard}));
  EXPECT_EQ(steps[0].Person.HomePhone.View(), "555 0001");
  EXPECT_EQ(steps[0].Person.WorkPhone.View(), "555 0002");
  EXPECT_NE(steps[1].Bytes.find("1 Main St"), std::string::npos);
  EXPECT_NE(steps[1].Bytes.find("555 0003"), std::string::npos);
  EXPECT_EQ(steps[1].Lines,
            std::vector<std::string>{"Ann Lee: Home phone is \"555 0001\" in the book and "
                                     "\"555 0003\" in a.vcf: each keeps its own until one is "
                                     "changed"});
  ASSERT_TRUE(steps[1].Entry);
  EXPECT_EQ(steps[1].Entry->Base.Book.HomePhone.View(), "555 0001");
  EXPECT_EQ(steps[1].Entry->Base.Card.HomePhone.View(), "555 0003");
}

// What stays as it was (a card left out) is said once, and again when its card changes; what a
// sync does is said when it is done.
TEST(PlanSync, LinesOfWhatStaysAreSaidOnce) {
  std::vector<FolderCard> cards{CardOfBytes("a.vcf", kStamp, std::string(kNoName))};
  const std::vector<SyncStep> first = PlanSync({}, {}, cards, kRoom, SyncHooks{});
  ASSERT_EQ(first.size(), 1U);
  EXPECT_FALSE(first[0].Told);
  ASSERT_FALSE(first[0].ToldKey.empty());
  const std::vector<std::string> told{first[0].ToldKey};
  EXPECT_TRUE(PlanSync({}, {}, cards, kRoom, SyncHooks{}, told)[0].Told);
  std::vector<FolderCard> changed{
      CardOfBytes("a.vcf", kStamp, std::string(kNoName) + "BEGIN:VCARD\r\nTEL:1\r\nEND:VCARD\r\n")};
  EXPECT_FALSE(PlanSync({}, {}, changed, kRoom, SyncHooks{}, told)[0].Told);
  std::vector<FolderCard> added{CardOfBytes("a.vcf", kStamp, CardText(Ann()))};
  EXPECT_TRUE(PlanSync({}, {}, added, kRoom, SyncHooks{})[0].ToldKey.empty());
}

// A card that gives a mobile as the home number, paired now with a person whose home number
// differs: the card gains the book's number as a home TEL, the mobile stays.
TEST(PlanSync, AFirstPairingKeepsTheCardsMobile) {
  const std::string mobile =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:m\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\n"
      "item1.TEL;type=pref:0412 555 999\r\nitem1.X-ABLabel:mobile\r\nBDAY:1980-04-05\r\n"
      "END:VCARD\r\n";
  std::vector<FolderCard> cards{CardOfBytes("m.vcf", kStamp, mobile)};
  ASSERT_EQ(cards[0].Fitted.HomePhone.View(), "0412 555 999");
  const DataItem ann = Ann();  // home 555 0102
  const std::vector<SyncStep> steps =
      PlanSync({}, {{1, FieldsOf(ann), PersonUuid(ann)}}, cards, kRoom, SyncHooks{});
  ASSERT_EQ(KindsOf(steps), std::vector<StepKind>{K::kPatchCard});
  std::string expected = mobile;
  expected.insert(expected.find("END:VCARD"), "TEL;TYPE=home:555 0102\r\n");
  EXPECT_EQ(steps[0].Bytes, expected);
  ASSERT_TRUE(steps[0].Entry);
  EXPECT_EQ(steps[0].Entry->Base.Card.HomePhone.View(), "555 0102");
  EXPECT_EQ(steps[0].Entry->Base.Book.HomePhone.View(), "555 0102");
}

// Removals come first, so the room they make serves the additions.
TEST(PlanSync, RemovalsMakeRoomForAdditions) {
  const std::string bob_card = NewCard(PersonItem("Kim", "Bob", 1, 2, 1970), "u-b").Bytes;
  SyncStateEntry entry;
  entry.Slot = 1;
  entry.File = "a.vcf";
  entry.Uid = "u-a";
  entry.Base = {FieldsOf(Ann()), FieldsOf(Ann())};
  std::vector<FolderCard> cards{CardOfBytes("b.vcf", {}, bob_card)};
  const std::vector<BookPerson> book{{1, FieldsOf(Ann()), PersonUuid(Ann())}};
  const std::vector<SyncStep> steps =
      PlanSync({entry}, book, cards, SyncLimits{0, 5, {1, 1, 2027}}, SyncHooks{});
  std::vector<StepKind> kinds;
  for (const SyncStep& step : steps) kinds.push_back(step.Kind);
  EXPECT_EQ(kinds, (std::vector<StepKind>{K::kRemoveFromBook, K::kAddToBook}));
}

// ---- Whom the book follows ----

constexpr std::string_view kFamilyCard =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:g-fam\r\nN:Family\r\nFN:Family\r\n"
    "X-ADDRESSBOOKSERVER-KIND:group\r\nX-ADDRESSBOOKSERVER-MEMBER:urn:uuid:U-MIA\r\nEND:VCARD\r\n";
constexpr std::string_view kFriendsCard =
    "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:g-fr\r\nKIND:group\r\nFN:Friends\r\n"
    "MEMBER:urn:uuid:u-bob\r\nEND:VCARD\r\n";

std::string CardOf(const DataItem& person, std::string_view uid, std::string_view category = {}) {
  return NewCard(person, uid, category).Bytes;
}

// A folder of two group cards and four people: Bob (a birthday, in Friends), Cat (a birthday,
// CATEGORIES "family"), Mia (a member of the group card Family) and Ned.
std::vector<FolderCard> GroupFolder() {
  return {CardOfBytes("b.vcf", FileStamp{22, 1, 1, 1},
                      CardOf(PersonItem("Kim", "Bob", 1, 2, 1970), "u-bob")),
          CardOfBytes("c.vcf", FileStamp{23, 1, 1, 1},
                      CardOf(PersonItem("Day", "Cat", 3, 4, 1990), "u-cat", "family")),
          CardOfBytes("g.vcf", FileStamp{24, 1, 1, 1}, std::string(kFamilyCard)),
          CardOfBytes("k.vcf", FileStamp{25, 1, 1, 1}, std::string(kFriendsCard)),
          CardOfBytes("m.vcf", FileStamp{26, 1, 1, 1},
                      CardOf(PersonItem("Roe", "Mia", 0, 0, 0), "u-mia")),
          CardOfBytes("n.vcf", FileStamp{27, 1, 1, 1},
                      CardOf(PersonItem("Poe", "Ned", 0, 0, 0), "u-ned"))};
}

SyncFollow Following(std::string_view text, bool changed = true) {
  return {*ParseFollow(text), changed, {}};
}

// A first sync takes the people of the selection, those with a birthday first, then by last
// name; a group card is nobody, and not left out.
TEST(PlanSync, TheSelectionChoosesThePeopleAndGroupsAreNobody) {
  const struct {
    std::string_view follow;
    std::vector<std::string> added;
  } rows[] = {
      {"all", {"Cat", "Bob", "Ned", "Mia"}},
      {"birthdays", {"Cat", "Bob"}},
      {"group:Family", {"Cat", "Mia"}},
      {"group: FAMILY ", {"Cat", "Mia"}},
      {"group:Friends", {"Bob"}},
      {"birthdays,group:family", {"Cat"}},
      {"group:Family,birthdays", {"Cat"}},
      {"group:nobody", {}},
  };
  for (const auto& row : rows) {
    std::vector<FolderCard> cards = GroupFolder();
    const std::vector<SyncStep> steps =
        PlanSync({}, {}, cards, kRoom, SyncHooks{}, {}, Following(row.follow));
    std::vector<std::string> added;
    for (const SyncStep& step : steps) {
      if (step.Kind == K::kAddToBook) added.emplace_back(step.Person.Firstname.View());
      EXPECT_NE(step.File, "g.vcf") << row.follow;
      EXPECT_NE(step.File, "k.vcf") << row.follow;
    }
    EXPECT_EQ(added, row.added) << row.follow;
    EXPECT_EQ(CountsOf(steps).LeftOut, 0) << row.follow;
  }
  for (const std::string_view bad : {"", "none", "group:", "birthdays,birthdays", "all,birthdays",
                                     "birthdays,group:a,group:b"}) {
    EXPECT_FALSE(ParseFollow(bad)) << bad;
  }
  EXPECT_EQ(FollowText(*ParseFollow("group:Family,birthdays")), "birthdays,group:Family");
  EXPECT_EQ(FollowText(*ParseFollow("all")), "all");
}

// One pair of the last sync (Cat, in c.vcf and slot 1, in Family by CATEGORIES, or Mia in m.vcf
// by the group card) under a selection, against what the book and the folder hold now.
struct FollowRow {
  const char* name;
  std::string_view follow;
  bool changed;               // the selection is not the last sync's
  std::string person;         // "Cat" or "Mia"
  bool in_book = true;        // deleted in the book when false
  std::string card_now;       // the card's bytes now; "" for those of the last sync
  bool outside_then = false;  // the entry: followed while outside
  std::vector<StepKind> kinds;
  std::vector<StepReason> reasons;
  std::vector<std::string> lines;
};

std::vector<SyncStep> PlanFollow(const FollowRow& row, std::vector<FolderCard>& cards) {
  const bool cat = row.person == "Cat";
  const DataItem person =
      cat ? PersonItem("Day", "Cat", 3, 4, 1990) : PersonItem("Roe", "Mia", 0, 0, 0);
  const std::string file = cat ? "c.vcf" : "m.vcf";
  cards = GroupFolder();
  FolderCard* then = nullptr;
  for (FolderCard& card : cards) {
    if (card.File == file) then = &card;
  }
  SyncStateEntry entry = EntryOf(*then, person);
  entry.Categories = then->Categories;
  entry.Outside = row.outside_then;
  if (!row.card_now.empty()) *then = CardOfBytes(file, {9, 9, 9, 9}, row.card_now, &entry);
  std::vector<BookPerson> book;
  if (row.in_book) book.push_back({1, FieldsOf(person), PersonUuid(person)});
  SyncHooks hooks;
  hooks.NewUid = [] { return std::string("u-new"); };
  return PlanSync({entry}, book, cards, kRoom, hooks, {}, Following(row.follow, row.changed));
}

// A card outside the selection is never touched: its person leaves the book when the phone
// takes it out or the selection changes; a person deleted in the book only stops following.
TEST(PlanSync, OutsideTheSelectionNothingIsTouched) {
  const std::string cat_no_birthday = CardOf(PersonItem("Day", "Cat", 0, 0, 0), "u-cat", "family");
  const std::string cat_no_group = CardOf(PersonItem("Day", "Cat", 3, 4, 1990), "u-cat");
  const std::string left = "Cat Day (c.vcf) left the book: the book does not follow its card ";
  const FollowRow rows[] = {
      {"in step", "group:Family", false, "Cat", true, "", false, {K::kKeep}, {R::kInStep}, {}},
      {"birthday removed on the phone",
       "birthdays",
       false,
       "Cat",
       true,
       cat_no_birthday,
       false,
       {K::kRemoveFromBook},
       {R::kOutside},
       {left + "(--follow=birthdays), which stays as it is"}},
      {"taken out of the group on the phone",
       "group:Family",
       false,
       "Cat",
       true,
       cat_no_group,
       false,
       {K::kRemoveFromBook},
       {R::kOutside},
       {left + "(--follow=group:Family), which stays as it is"}},
      {"the selection changed",
       "group:Friends",
       true,
       "Cat",
       true,
       "",
       false,
       {K::kRemoveFromBook},
       {R::kOutside},
       {left + "(--follow=group:Friends), which stays as it is"}},
      {"made outside by the book, the same selection",
       "group:Friends",
       false,
       "Cat",
       true,
       "",
       true,
       {K::kKeep},
       {R::kInStep},
       {}},
      {"deleted in the book under birthdays",
       "birthdays",
       false,
       "Cat",
       false,
       "",
       false,
       {K::kKeep},
       {R::kUnfollowed},
       {"Cat Day (c.vcf) no longer followed: its card stays in the folder"}},
      {"deleted in the book under a group of CATEGORIES",
       "group:Family",
       false,
       "Cat",
       false,
       "",
       false,
       {K::kPatchCard},
       {R::kUnfollowed},
       {"Cat Day (c.vcf) no longer followed: its card stays in the folder, out of Family"}},
      {"deleted in the book under a group card",
       "group:Family",
       false,
       "Mia",
       false,
       "",
       false,
       {K::kKeep, K::kPatchCard},
       {R::kUnfollowed, R::kGroup},
       {"Mia Roe (m.vcf) no longer followed: its card stays in the folder, out of Family",
        "g.vcf (the group Family): 0 joined, 1 left"}},
      {"deleted in the book under all",
       "all",
       false,
       "Cat",
       false,
       "",
       false,
       {K::kRemoveCard},
       {R::kNone},
       {}},
  };
  for (const FollowRow& row : rows) {
    std::vector<FolderCard> cards;
    std::vector<SyncStep> steps = PlanFollow(row, cards);
    // The people of the folder the last sync did not pair come in; only this pair's steps count.
    std::erase_if(steps, [](const SyncStep& step) { return step.Kind == K::kAddToBook; });
    std::vector<StepReason> reasons;
    std::vector<std::string> lines;
    for (const SyncStep& step : steps) {
      reasons.push_back(step.Reason);
      lines.insert(lines.end(), step.Lines.begin(), step.Lines.end());
      EXPECT_FALSE(step.Kind == K::kPatchCard && step.Entry) << row.name;
    }
    EXPECT_EQ(KindsOf(steps), row.kinds) << row.name;
    EXPECT_EQ(reasons, row.reasons) << row.name;
    EXPECT_EQ(lines, row.lines) << row.name;
    for (const SyncStep& step : steps) {
      if (step.Kind != K::kPatchCard) continue;
      // Out of the group in every form, and nothing else changed.
      const FolderCard& card = step.File == "c.vcf" ? cards[1] : cards[2];
      std::string want;
      AppendCard(want, *card.Held);
      if (step.File == "c.vcf") want.erase(want.find("CATEGORIES:family\r\n"), 19);
      if (step.File == "g.vcf") want.erase(want.find("X-ADDRESSBOOKSERVER-MEMBER"), 43);
      EXPECT_EQ(step.Bytes, want) << row.name;
    }
  }
}

// A person added in the book under a group joins it in each form the folder uses: its
// CATEGORIES value and the group card's members.
TEST(PlanSync, APersonAddedUnderAGroupJoinsIt) {
  const DataItem eve = PersonItem("Fox", "Eve", 0, 0, 0);
  std::vector<FolderCard> cards = GroupFolder();
  SyncHooks hooks;
  hooks.NewUid = [] { return std::string("u-eve"); };
  const std::vector<SyncStep> steps = PlanSync({}, {{1, FieldsOf(eve), PersonUuid(eve)}}, cards,
                                               kRoom, hooks, {}, Following("group:Family"));
  std::vector<StepKind> folder;
  for (const SyncStep& step : steps) {
    if (step.Kind == K::kWriteCard) {
      EXPECT_NE(step.Bytes.find("\r\nCATEGORIES:family\r\n"), std::string::npos) << step.Bytes;
      ASSERT_TRUE(step.Entry);
      EXPECT_FALSE(step.Entry->Outside);
    }
    if (step.Kind == K::kPatchCard) {
      EXPECT_EQ(step.File, "g.vcf");
      EXPECT_NE(step.Bytes.find("X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:U-MIA\r\n"
                                "X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:u-eve\r\nEND:VCARD"),
                std::string::npos)
          << step.Bytes;
    }
    if (step.Kind == K::kWriteCard || step.Kind == K::kPatchCard) folder.push_back(step.Kind);
  }
  EXPECT_EQ(folder, (std::vector<StepKind>{K::kWriteCard, K::kPatchCard}));
  // Under birthdays a person without one keeps the card made and stays followed.
  cards = GroupFolder();
  for (const SyncStep& step : PlanSync({}, {{1, FieldsOf(eve), PersonUuid(eve)}}, cards, kRoom,
                                       hooks, {}, Following("birthdays"))) {
    if (step.Kind == K::kWriteCard) {
      EXPECT_TRUE(step.Entry && step.Entry->Outside);
    }
  }
}

// More cards than room: those with a birthday first, then by name; the rest left out, told once,
// and let in in the same order when room is made, each told.
TEST(PlanSync, TheRoomTakesBirthdaysFirstThenNames) {
  std::vector<FolderCard> cards = GroupFolder();
  const SyncLimits room{3, 10, {1, 1, 2027}};
  std::vector<SyncStep> steps = PlanSync({}, {}, cards, room, SyncHooks{});
  std::vector<std::string> added, out, told;
  for (const SyncStep& step : steps) {
    if (step.Kind == K::kAddToBook) added.emplace_back(step.Person.Firstname.View());
    if (step.Kind == K::kLeaveOut) out.insert(out.end(), step.Lines.begin(), step.Lines.end());
    if (!step.ToldKey.empty()) told.push_back(step.ToldKey);
  }
  EXPECT_EQ(added, (std::vector<std::string>{"Cat", "Bob", "Ned"}));
  EXPECT_EQ(out,
            std::vector<std::string>{"Mia Roe (m.vcf) left out: the book is full at 255 people"});
  cards = GroupFolder();
  steps = PlanSync({}, {}, cards, room, SyncHooks{}, told);
  EXPECT_TRUE(steps.back().Told);
  cards = GroupFolder();
  steps = PlanSync({}, {}, cards, SyncLimits{4, 10, {1, 1, 2027}}, SyncHooks{}, told);
  EXPECT_EQ(steps.back().Lines,
            std::vector<std::string>{"Mia Roe (m.vcf) added to the book: it has room for it now"});
}

// A group card an older sync took for a person is no person now: the person leaves the book (to
// the trash, as a person whose card went), and the group card is not touched.
TEST(PlanSync, AGroupCardAnOlderSyncPairedIsNoPerson) {
  std::vector<FolderCard> cards = GroupFolder();
  const DataItem family = PersonItem("Family", "", 0, 0, 0);
  SyncStateEntry entry;
  entry.Slot = 1;
  entry.File = "g.vcf";
  entry.Uid = "g-fam";
  entry.Stamp = cards[2].Stamp;
  entry.Digest = cards[2].Digest;
  entry.Base = {FieldsOf(family), FieldsOf(family)};
  const std::vector<SyncStep> steps =
      PlanSync({entry}, {{1, FieldsOf(family), PersonUuid(family)}}, cards, kRoom, SyncHooks{});
  std::vector<StepKind> about_family;
  for (const SyncStep& step : steps) {
    if (step.Kind != K::kAddToBook) about_family.push_back(step.Kind);
    EXPECT_FALSE(step.Entry && step.Entry->File == "g.vcf");
  }
  EXPECT_EQ(about_family, std::vector<StepKind>{K::kRemoveFromBook});
}

}  // namespace
}  // namespace kinfolio::exchange
