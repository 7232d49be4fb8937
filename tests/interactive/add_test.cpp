/*
 * Drives AddItems with scripted keys, then checks what the screen showed and what went into the
 * book. AddItems offers a fresh form after a store and returns on Esc, so the keys queued for a
 * call must end with Esc. Watchers have to be in place before the call, because they take their
 * view before each key read and those screens are gone afterwards. The scripts count form fields
 * from Lastname (0) to Message (10), with the postcode at 4 and month, day and year at 7 to 9; a
 * change in that order breaks the Tab and arrow counts.
 */
#include "interactive/add.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interactive/interactive_fixture.h"

namespace kinfolio::testing {
namespace {

using AddTest = InteractiveTest;

TEST_F(AddTest, ThreeFormsStoreThreeItemsAndTheCountRisesAfterEach) {
  auto& watcher = Watch([&] { return CountText() + "|" + Shown(slot::kLastname); });
  // Three Tabs lead from Firstname to the postcode and three more to the month. The month is typed
  // before the day, so 3, 7, 1986 means 7 March and is read back as BirthDate{7, 3, 1986}.
  sys.keyboard.Script({"Young", Key::Tab, "Yan", Key::Tab, Key::Tab, Key::Tab, "2000", Key::Tab,
                       Key::Tab, Key::Tab, "3", Key::Tab, "7", Key::Tab, "1986", Key::F2});
  // Six Downs do what six Tabs would: from Firstname (1) to the month (7).
  sys.keyboard.Script({"Adams", Key::Tab, "Al", Key::Down, Key::Down, Key::Down, Key::Down,
                       Key::Down, Key::Down, "0", Key::Tab, "0", Key::Tab, "0", Key::F2});
  // Five Ups go the other way round: from Firstname to Lastname, then wrapping to Message, year,
  // day and month. A year of 0 is accepted along with a known day and month.
  sys.keyboard.Script({"Moss", Key::Tab, "Mo", Key::Up, Key::Up, Key::Up, Key::Up, Key::Up, "12",
                       Key::Tab, "25", Key::Tab, "0", Key::Tab, "note", Key::F2, Key::Esc});
  AddItems();

  // Each form starts empty at Lastname: the first key after a store lands in Lastname.
  std::vector<std::string> counts;
  for (const std::string& view : watcher.Distinct()) {
    // The count box is 13 cells wide and leads the view. The Lastname half changes with the
    // typing, so equal neighbours must be dropped again once it is cut off.
    const std::string count = view.substr(0, 13);
    if (counts.empty() || counts.back() != count) counts.push_back(count);
  }
  EXPECT_EQ(counts, (std::vector<std::string>{" 000 Records ", " 001 Record  ", " 002 Records ",
                                              " 003 Records "}));
  EXPECT_EQ(Header().LiveCount, 3);
  EXPECT_TRUE(TheBook().Changed());
  EXPECT_EQ(NameOrder(), (std::vector<std::string>{"Adams Al", "Moss Mo", "Young Yan"}));
  EXPECT_EQ(Item(1).Postcode, 2000);
  EXPECT_EQ(Item(1).GetBirthDate(), (BirthDate{7, 3, 1986}));
  EXPECT_EQ(Item(2).GetBirthDate(), (BirthDate{0, 0, 0}));
  EXPECT_EQ(Item(3).GetBirthDate(), (BirthDate{25, 12, 0}));
  EXPECT_EQ(Item(3).Message.View(), "note");
  // Birthday ring: unknown date first, then March, then December.
  EXPECT_EQ(Header().BirthdayHead, 2);
  EXPECT_EQ(Item(2).BirthdayNext, 1);
  EXPECT_EQ(Item(1).BirthdayNext, 3);
  // Leaving ADD blanks the form.
  for (FieldSlot s = 0; s <= 10; ++s) EXPECT_EQ(Shown(s), "") << int(s);
  EXPECT_EQ(sys.screen.Window(), (platform::Rect{1, 1, 80, 25}));
}

TEST_F(AddTest, EscAtOnceStoresNothing) {
  sys.keyboard.Script({"Half", Key::Tab, "typed", Key::Esc});
  AddItems();
  EXPECT_EQ(Header().LiveCount, 0);
  EXPECT_FALSE(TheBook().Changed());
  EXPECT_EQ(Shown(slot::kLastname), "");
  // The key help was shown while the form waited.
  EXPECT_EQ(RowText(sys.screen, 23).substr(0, 5), "     ");
  // Read after AddItems has returned, so this also needs the help row to stay on the screen when
  // Esc leaves the form.
  EXPECT_NE(RowText(sys.screen, 23).find("-Add Record"), std::string::npos);
}

TEST_F(AddTest, AfterAnErrorTheFormKeepsWhatWasTypedAndGoesOnAtTheNamedField) {
  sys.clock.today = {2026, 6, 15, 1};
  // Month 13 makes the first F2 fail with [002], and Space answers the message. With month 7 the
  // date is 1 July 2026, later than the clock's 15 June; with 6 it is 1 June and is stored. The
  // names and the postcode are typed once, so finding them in item 1 shows that they outlived both
  // errors.
  sys.keyboard.Script({"Lee", Key::Tab, "Ann", Key::Tab, Key::Tab, Key::Tab, "42", Key::Tab,
                       Key::Tab, Key::Tab, "13", Key::Tab, "1", Key::Tab, "2026", Key::F2,
                       Key::Space});
  // [002]: back at the month, whose first key replaces 13.
  sys.keyboard.Script({"7", Key::F2, Key::Space});
  // [012] (1 July 2026 is after today): back at the month again.
  sys.keyboard.Script({"6", Key::F2, Key::Esc});
  auto& watcher = Watch([&] { return MessageLine(); });
  AddItems();
  EXPECT_EQ(watcher.NonEmpty(),
            (std::vector<std::string>{
                "Error: [002] - Invalid birth date, put 0/0/0 if unknown, any key to continue.",
                "Error: [012] - This birthday has not occurred yet, any key to continue."}));
  ASSERT_EQ(Header().LiveCount, 1);
  EXPECT_EQ(Item(1).Lastname.View(), "Lee");
  EXPECT_EQ(Item(1).Postcode, 42);
  EXPECT_EQ(Item(1).GetBirthDate(), (BirthDate{1, 6, 2026}));
}

TEST_F(AddTest, TheNamesAreCheckedBeforeAnythingElse) {
  // The leading Tab leaves Lastname empty, so the first F2 gives [007] although the dates are
  // missing too. Once Lee is filled in, the empty date boxes give [002]: an unknown date has to be
  // typed as zeros.
  sys.keyboard.Script({Key::Tab, "Ann", Key::F2, Key::Space, "Lee", Key::F2, Key::Space});
  // Back at Lastname, then (dates still empty) the date error.
  sys.keyboard.Script({Key::Esc});
  auto& watcher = Watch([&] { return MessageLine(); });
  AddItems();
  std::vector<std::string> messages;
  // "Error: " takes 7 characters, so the 5 that follow are the code with its brackets.
  for (const std::string& m : watcher.NonEmpty()) messages.push_back(m.substr(7, 5));
  EXPECT_EQ(messages, (std::vector<std::string>{"[007]", "[002]"}));
  EXPECT_EQ(Header().LiveCount, 0);
}

// Enters a valid person into the form that starts at Lastname and accepts it with F2.
void TypePerson(FakeKeyboard& keyboard, std::string_view last) {
  // Six Tabs after the first name reach the month and leave the postcode empty. The form stays
  // open after the store, so the caller still has to queue an Esc.
  keyboard.Script({last, Key::Tab, "X", Key::Tab, Key::Tab, Key::Tab, Key::Tab, Key::Tab, Key::Tab,
                   "0", Key::Tab, "0", Key::Tab, "0", Key::F2});
}

TEST_F(AddTest, ABookThatFillsUpWhileAddingStoresNoMore) {
  // 254 items leave room for one more: Last takes slot 255 and Extra meets the full book.
  for (int i = 0; i < 254; ++i) AddPerson({"Person", "Some"});
  TypePerson(sys.keyboard, "Last");
  TypePerson(sys.keyboard, "Extra");
  // The refused form stays as typed and the user goes on at Lastname.
  sys.keyboard.Script({Key::Space, "Z", Key::Esc});
  auto& watcher = Watch([&] { return MessageLine() + "|" + Shown(slot::kLastname); });
  AddItems();
  EXPECT_EQ(Header().LiveCount, 255);
  EXPECT_EQ(Item(255).Lastname.View(), "Last");
  EXPECT_EQ(CountText(), " 255 Records ");
  bool refused = false;
  for (const std::string& view : watcher.Distinct()) {
    if (view ==
        "Error: [005] - Database is full, 255 records max. allowed, any key to continue.|Extra") {
      refused = true;
    }
  }
  EXPECT_TRUE(refused);
  EXPECT_EQ(watcher.seen.back(), "|Z") << "typing went on in Lastname, replacing it";
}

TEST_F(AddTest, ReusesTheSlotFreedLastAndFirstItemHeadsBothRings) {
  TypePerson(sys.keyboard, "First");
  sys.keyboard.Press(Key::Esc);
  AddItems();
  EXPECT_EQ(Header().NameHead, 1);
  EXPECT_EQ(Header().BirthdayHead, 1);
  EXPECT_EQ(Item(1).NameNext, 1);
  EXPECT_EQ(Item(1).BirthdayPrev, 1);

  AddPerson({"B", "b"});
  AddPerson({"C", "c"});
  // Slots are freed in the order 2, 3 and the last one freed is handed out first. Again therefore
  // lands in 3, and slot 2 alone stays on the free stack.
  TheBook().Remove(2, BookOrder::kByName);
  TheBook().Remove(3, BookOrder::kByName);
  TypePerson(sys.keyboard, "Again");
  sys.keyboard.Press(Key::Esc);
  AddItems();
  EXPECT_EQ(Item(3).Lastname.View(), "Again");
  EXPECT_EQ(Header().FreeCount, 1);
}

TEST_F(AddTest, AnIdenticalPersonIsStoredAgain) {
  TypePerson(sys.keyboard, "Twin");
  TypePerson(sys.keyboard, "Twin");
  sys.keyboard.Press(Key::Esc);
  AddItems();
  EXPECT_EQ(Header().LiveCount, 2);
  EXPECT_EQ(Header().NameHead, 2) << "the newer of equal keys comes first";
}

}  // namespace
}  // namespace kinfolio::testing
