/*
 * Runs SearchItem from a chosen item and checks which item it ends on, which order is then in
 * force and which errors appeared. SearchItem changes both of its arguments: a name search goes on
 * in name order, and a successful birthday search in birthday order. The walk starts after the
 * current item and goes round the ring, so that the current item itself is tried last. After a
 * failed or aborted search the menu is back, which is why those scripts need a final e, while a
 * successful search returns by itself.
 */
#include "interactive/search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interactive/interactive_fixture.h"

namespace kinfolio::testing {
namespace {

// The data holds some near misses. smithers comes before Smith because the names compare as last
// and first name joined, without regard to case: SMITHERSANN, SMITHJOHN. Smith was born in the
// year 67, smithers in 1967. Young and Moss share 20 November, so the year decides between them.
class SearchTest : public InteractiveTest {
 protected:
  void SetUp() override {
    InteractiveTest::SetUp();
    adams_ = AddPerson({"Adams", "Al", 3, 11, 1950});
    smithers_ = AddPerson({"smithers", "Ann", 31, 1, 1967});
    smith_ = AddPerson({"Smith", "John", 31, 5, 67});
    young_ = AddPerson({"Young", "Yan", 20, 11, 1711});
    moss_ = AddPerson({"Moss", "Mo", 20, 11, 1967});
    leap_ = AddPerson({"Leap", "Lee", 29, 2, 1996});
    // By name: Adams, Leap, Moss, smithers, Smith, Young.
    // By birthday: smithers, Leap, Smith, Adams, Young, Moss.
  }

  // Runs one search from `from` and returns the non-empty messages shown.
  std::vector<std::string> Search(SlotNo from, std::initializer_list<KeyStep> keys) {
    current = from;
    // Adds to whatever the caller has already queued, so a caller may queue its keys itself and
    // pass an empty list.
    sys.keyboard.Script(keys);
    auto& watcher = Watch([&] { return MessageLine(); });
    watcher.seen.clear();
    SearchItem(current, order);
    std::vector<std::string> messages;
    // Keeps just the code: "Error: " takes seven characters, and the five after it are, for
    // example, [008].
    for (const std::string& m : watcher.NonEmpty()) messages.push_back(m.substr(7, 5));
    // A leftover key would mean that the search ended earlier than the script assumed.
    EXPECT_EQ(sys.keyboard.Remaining(), 0u);
    return messages;
  }

  SlotNo current = 0;
  // Starts in birthday order, so that a change to name order can be seen.
  BookOrder order = BookOrder::kByBirthday;
  SlotNo adams_ = 0, smithers_ = 0, smith_ = 0, young_ = 0, moss_ = 0, leap_ = 0;
};

using Messages = std::vector<std::string>;

TEST_F(SearchTest, LastnameStepsThroughTheMatchesInAnyCaseAndWraps) {
  // From Adams the first match is smithers, the second search goes on to Smith, and the third
  // passes Young and the head of the ring before it meets smithers again.
  EXPECT_EQ(Search(adams_, {"l", "smi", Key::F2}), Messages{});
  EXPECT_EQ(current, smithers_);
  EXPECT_EQ(order, BookOrder::kByName);
  EXPECT_EQ(Search(current, {"l", "SMI", Key::F2}), Messages{});
  EXPECT_EQ(current, smith_);
  EXPECT_EQ(Search(current, {"l", "sMi", Key::F2}), Messages{});
  EXPECT_EQ(current, smithers_) << "after the last match the first one again";
}

TEST_F(SearchTest, LastnameFindsTheCurrentItemAfterAFullCircle) {
  // Young is the only match and also the starting point, so it is found only after the others have
  // been passed.
  EXPECT_EQ(Search(young_, {"l", "you", Key::F2}), Messages{});
  EXPECT_EQ(current, young_);
}

TEST_F(SearchTest, AFailedNameSearchKeepsTheItemButSetsNameOrder) {
  // Space dismisses the error and e leaves the search menu, to which a failed search returns.
  EXPECT_EQ(Search(moss_, {"l", "zz", Key::F2, Key::Space, "e"}), Messages{"[008]"});
  EXPECT_EQ(current, moss_);
  EXPECT_EQ(order, BookOrder::kByName);
}

TEST_F(SearchTest, LastnameEndsWhereShorterNamesSortAfterLongerOnes) {
  // SMITHEANN sorts before SMITHJOHN although Smith is shorter than Smithe.
  ResetItemTable();
  // The ring runs Smithe, Smith, Smit, as the joined names are SMITHEANN, SMITHJOHN and SMITZOE. A
  // shorter last name can therefore stand behind a longer one, and the walk must not stop too soon
  // on that account.
  const SlotNo smithe = AddPerson({"Smithe", "Ann"});
  const SlotNo smith = AddPerson({"Smith", "John"});
  AddPerson({"Smit", "Zoe"});
  EXPECT_EQ(Search(smithe, {"l", "smith", Key::F2}), Messages{});
  EXPECT_EQ(current, smith);
  // No last name begins with smithx or smita, so both searches must come to an end without a match
  // and report it.
  EXPECT_EQ(Search(smith, {"l", "smithx", Key::F2, Key::Space, "e"}), Messages{"[008]"});
  EXPECT_EQ(Search(smith, {"l", "smita", Key::F2, Key::Space, "e"}), Messages{"[008]"});
}

TEST_F(SearchTest, Firstname) {
  // An empty text matches any name, so the very next item is taken.
  EXPECT_EQ(Search(adams_, {"f", Key::F2}), Messages{});
  EXPECT_EQ(current, leap_) << "an empty text moves to the next item by name";
  // From Adams the walk passes Lee and Mo and stops at Ann.
  EXPECT_EQ(Search(adams_, {"F", "aN", Key::F2}), Messages{});
  EXPECT_EQ(current, smithers_);
  EXPECT_EQ(Search(adams_, {"f", "al", Key::F2}), Messages{});
  EXPECT_EQ(current, adams_) << "the current item is looked at last";
}

// Typed with or without accents, in any case, a name matches by its base letters.
TEST_F(SearchTest, NamesMatchByTheirBaseLetters) {
  ResetItemTable();
  // A hex escape takes in as many hex digits as follow, so these literals work only because the
  // next letter is not one of a to f. A name with such a letter there has to be split into two
  // literals.
  const SlotNo joerg = AddPerson({"M\x81ller", "J\x94rg"});  // Müller Jörg
  const SlotNo anna = AddPerson({"Muller", "Anna"});
  const SlotNo elise = AddPerson({"Dupont", "\x90lise"});          // Élise
  const SlotNo helene = AddPerson({"\x90vrard", "H\x82l\x8Ane"});  // Évrard Hélène
  // By name: Dupont Élise, Évrard Hélène, Muller Anna, Müller Jörg.
  const struct {
    // Each row names its own starting item, so the rows do not depend on one another. From Dupont,
    // mul finds Anna first; from Anna it goes on to Jörg, and from Jörg it wraps round to Anna.
    SlotNo from;
    std::string_view menu;  // l for LASTNAME, f for FIRSTNAME
    std::string_view typed;
    SlotNo found;
  } cases[] = {
      {elise, "l", "mul", anna},
      {anna, "l", "MUL", joerg},
      {joerg, "l", "m\x81l", anna},
      {elise, "l", "ev", helene},
      {joerg, "l", "\x82V", helene},
      {joerg, "f", "eli", elise},
      {joerg, "f", "\x90LI", elise},
      {elise, "f", "hel", helene},
      {elise, "f", "h\x82l\x8Ane", helene},
      {elise, "f", "jo", joerg},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.menu) + " " + std::string(c.typed));
    EXPECT_EQ(Search(c.from, {c.menu, c.typed, Key::F2}), Messages{});
    EXPECT_EQ(current, c.found);
  }
  // By base letters this is MUM, and both Muller and Müller begin with MUL.
  EXPECT_EQ(Search(elise, {"l", "m\x81m", Key::F2, Key::Space, "e"}), Messages{"[008]"});
}

// A pattern in the order of the form, month first, with the expected item or the error codes in
// the order they appear.
struct BirthdayCase {
  std::string_view month, day, year;
  std::string_view found;  // last name, or empty when nothing is found
  Messages messages;
};

TEST_F(SearchTest, BirthdayPatterns) {
  const BirthdayCase kCases[] = {
      {"11", "*", "*", "Young", {}},
      {"*", "31", "67", "Smith", {}},
      {"11", "*", "1967", "Moss", {}},
      {"*", "*", "1711", "Young", {}},
      {"*", "20", "*", "Young", {}},
      {"2", "29", "*", "Leap", {}},
      {"5", "31", "0067", "Smith", {}},
      {"2", "30", "*", "", {"[002]", "[008]"}},
      {"13", "*", "*", "", {"[002]", "[008]"}},
      {"*", "32", "*", "", {"[002]", "[008]"}},
      {"4", "31", "1980", "", {"[002]", "[008]"}},
      {"5", "", "*", "", {"[002]"}},
      {"5", "3*", "*", "", {"[002]"}},
      {"*", "*", "*", "", {"[009]"}},
      {"0", "0", "0", "", {"[008]"}},
      {"12", "*", "*", "", {"[008]"}},
  };
  for (const BirthdayCase& c : kCases) {
    SCOPED_TRACE(std::string(c.month) + "/" + std::string(c.day) + "/" + std::string(c.year));
    // Name order is set first, so a change to birthday order can only come from the search.
    order = BookOrder::kByName;
    current = adams_;
    sys.keyboard.Script({"b", c.month, Key::Tab, c.day, Key::Tab, c.year, Key::F2});
    // One key to dismiss each expected message.
    for (std::size_t i = 0; i < c.messages.size(); ++i) sys.keyboard.Press(Key::Space);
    // Only a failed search comes back to the menu and has to be left with e.
    if (c.found.empty()) sys.keyboard.Type("e");
    // No keys are passed because they were queued above.
    EXPECT_EQ(Search(adams_, {}), c.messages);
    if (c.found.empty()) {
      EXPECT_EQ(current, adams_);
      EXPECT_EQ(order, BookOrder::kByName) << "a failed birthday search leaves the order";
    } else {
      EXPECT_EQ(Item(current).Lastname.View(), c.found);
      EXPECT_EQ(order, BookOrder::kByBirthday);
    }
  }
}

TEST_F(SearchTest, BirthdayZeroYearFindsTheUndated) {
  // Without a date the item has 0/0/0, which only an explicit 0 in the year can pick out here.
  const SlotNo undated = AddPerson({"Nobody", "Knows"});
  EXPECT_EQ(Search(adams_, {"b", "0", Key::Tab, "0", Key::Tab, "0", Key::F2}), Messages{});
  EXPECT_EQ(current, undated);
  EXPECT_EQ(Search(undated, {"b", "*", Key::Tab, "*", Key::Tab, "0", Key::F2}), Messages{});
  EXPECT_EQ(current, undated) << "no other item has the year 0";
}

TEST_F(SearchTest, EscAndExitChangeNothing) {
  // Each Esc drops the text typed so far and returns to the menu, and e then leaves it.
  EXPECT_EQ(Search(moss_, {"l", "ad", Key::Esc, "b", "11", Key::Esc, "e"}), Messages{});
  EXPECT_EQ(current, moss_);
  EXPECT_EQ(order, BookOrder::kByBirthday);
}

TEST_F(SearchTest, MenuPanelsAndAnEmptyForm) {
  // Puts a last name in the box first, so the empty text after each bar below shows that the
  // search cleared the form.
  ShowItem(Item(adams_), 0, 10);
  // Right moves to FIRSTNAME without starting a search. After each Esc the menu highlights the
  // search just aborted, first BIRTHDAY and then LASTNAME.
  sys.keyboard.Script({Key::Right, "b", Key::Esc, "l", Key::Esc, "e"});
  auto& watcher = Watch([&] {
    return RowText(sys.screen, 23) + "|" + RowText(sys.screen, 24) + "|" + Shown(slot::kLastname);
  });
  current = adams_;
  SearchItem(current, order);
  const std::string name_help =
      "   Please enter the key for the next leading character match search, use:|"
      "                  F2 - Start search       ESC - Abort search|";
  EXPECT_EQ(watcher.Distinct(),
            (std::vector<std::string>{
                "           LASTNAME          FIRSTNAME         BIRTHDAY           EXIT|"
                " LASTNAME - Find a record by surname.|",
                "           LASTNAME          FIRSTNAME         BIRTHDAY           EXIT|"
                " FIRSTNAME - Find a record by firstname.|",
                "Type in item for search. Meta-substitution allowed, i.e., */31/67, 11/*/*, "
                "use:|                  F2 - Start search       ESC - Abort search|",
                "           LASTNAME          FIRSTNAME         BIRTHDAY           EXIT|"
                " BIRTHDAY - Find a record by birthday.|",
                name_help,
                "           LASTNAME          FIRSTNAME         BIRTHDAY           EXIT|"
                " LASTNAME - Find a record by surname.|",
            }));
  // Fixes the lengths of the help texts; the longest, at 79 characters, still fits on a row of 80.
  EXPECT_EQ(kNameSearchHelp.Segments[0].size(), 73u);
  EXPECT_EQ(kNameSearchHelp.Segments[4].size(), 61u);
  EXPECT_EQ(kBirthdaySearchHelp.Segments[0].size(), 79u);
  EXPECT_EQ(kBirthdaySearchHelp.Segments[4], kNameSearchHelp.Segments[4]);
}

TEST_F(SearchTest, TheWalksClearTheRecordKindOfTheItemsTheyLookAt) {
  // The names of the items whose RecordKind is 0, in name order.
  const auto cleared = [] {
    // Collects the names in ring order, not in the order of the walk: the last case visits Leap,
    // Smith and Adams but reads Adams, Leap, Smith.
    std::string names;
    SlotNo at = Header().NameHead;
    for (int i = 0; i < Header().LiveCount; ++i, at = Item(at).NameNext) {
      if (Item(at).RecordKind == 0) names += std::string(Item(at).Lastname.View()) + " ";
    }
    return names;
  };
  struct WalkCase {
    SlotNo from;
    std::initializer_list<KeyStep> keys;
    std::string_view cleared;
  };
  const WalkCase kCases[] = {
      // Leap's prefix is not above MO: the walk starts there and ends at Moss.
      {adams_, {"l", "mo", Key::F2}, "Leap Moss "},
      // smithers' prefix is above AD: it is looked at, then the walk starts at the head.
      {moss_, {"l", "ad", Key::F2}, "Adams smithers "},
      {adams_, {"f", "mo", Key::F2}, "Leap Moss "},
      // By birthday from smithers: Leap, Smith, then Adams (November).
      {smithers_, {"b", "11", Key::Tab, "*", Key::Tab, "*", Key::F2}, "Adams Leap Smith "},
  };
  for (const WalkCase& c : kCases) {
    SCOPED_TRACE(std::string(c.cleared));
    // Marks the items again before each case, since the walk before has cleared some. Nothing has
    // been deleted, so the slots in use are exactly 1 to LiveCount. The starting item keeps its 9
    // unless the walk looks at it.
    for (SlotNo s = 1; s <= Header().LiveCount; ++s) Item(s).RecordKind = 9;
    EXPECT_EQ(Search(c.from, c.keys), Messages{});
    EXPECT_EQ(cleared(), c.cleared);
  }
}

TEST(DatePatternTest, ParsesDayMonthYearWithStars) {
  // TEST has no fixture to supply the fake system, so one is made here.
  FakeSystem sys;
  DatePattern p;
  // The arguments are day, month and year, unlike the form, where the month comes first.
  ASSERT_TRUE(ParseDatePattern("*", "11", "0067", p));
  EXPECT_TRUE(p.AnyDay);
  EXPECT_FALSE(p.AnyMonth);
  EXPECT_FALSE(p.AnyYear);
  // A star leaves the number at 0, so AnyDay is what tells it apart from a typed 0.
  EXPECT_EQ(p.Day, 0);
  EXPECT_EQ(p.Month, 11);
  EXPECT_EQ(p.Year, 67);
}

}  // namespace
}  // namespace kinfolio::testing
