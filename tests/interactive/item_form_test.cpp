/*
 * Tests the form through which an item is typed, checked, shown and stored. Text goes into an
 * ItemForm by field slot, ValidateItemForm turns the postcode and date texts into numbers, and
 * StoreItemForm copies the result into an item of the book. EditItemForm, ShowItem and
 * ClearFormFields work on a range of slots, and their effect is read back from the fake screen.
 * Where the outcome depends on today's date, the fake clock is set first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "interactive/interactive_fixture.h"

namespace kinfolio::testing {
namespace {

using ItemFormTest = InteractiveTest;

// A form that passes validation, with the other fields left empty. Each case spoils a field or two
// of it, so a failure can be put down to that change.
ItemForm ValidForm() {
  ItemForm form;
  form[slot::kLastname] = "Smith";
  form[slot::kFirstname] = "John";
  form[slot::kPostcode] = "2000";
  form[slot::kDayOfBirth] = "07";
  form[slot::kMonthOfBirth] = "03";
  form[slot::kYearOfBirth] = "1986";
  return form;
}

// One way of changing a valid form and the answer expected. The change is a plain function
// pointer, so the lambdas in the table cannot capture anything. go_on is the slot where editing
// resumes, and it is compared only when a message is expected.
struct ValidationCase {
  std::string_view name;
  void (*change)(ItemForm&);
  std::string_view message;  // empty when the form passes
  FieldSlot go_on;
};

TEST_F(ItemFormTest, ValidationReportsTheFirstFailureAndTheFieldToGoOnAt) {
  // A fixed today, 15 June 2026, keeps the cases for today, tomorrow and later this year valid
  // whenever the tests run.
  sys.clock.today = {2026, 6, 15, 1};
  constexpr std::string_view k007 = "[007] - Lastname/Firstname fields must be supplied";
  constexpr std::string_view k004 = "[004] - Invalid postcode, range is 0..999999";
  constexpr std::string_view k002 = "[002] - Invalid birth date, put 0/0/0 if unknown";
  constexpr std::string_view k012 = "[012] - This birthday has not occurred yet";
  // Rows with two faults fix the order of the checks: names before postcode, postcode before date.
  // With an empty first name and a bad postcode the answer is 007 at slot 1. A bad date resumes at
  // slot 7, the first of the three date fields, whichever of them is wrong.
  const ValidationCase kCases[] = {
      {"valid", [](ItemForm&) {}, "", 0},
      {"both names empty", [](ItemForm& f) { f[slot::kLastname] = f[slot::kFirstname] = ""; }, k007,
       0},
      {"lastname blanks", [](ItemForm& f) { f[slot::kLastname] = "   "; }, k007, 0},
      {"firstname empty, bad postcode",
       [](ItemForm& f) {
         f[slot::kFirstname] = "";
         f[slot::kPostcode] = "1000000";
       },
       k007, 1},
      {"firstname a tab is not blank", [](ItemForm& f) { f[slot::kFirstname] = "\t"; }, "", 0},
      {"postcode too large", [](ItemForm& f) { f[slot::kPostcode] = "1000000"; }, k004, 4},
      {"postcode with a star", [](ItemForm& f) { f[slot::kPostcode] = "12*"; }, k004, 4},
      {"postcode and date bad",
       [](ItemForm& f) {
         f[slot::kPostcode] = "1000000";
         f[slot::kDayOfBirth] = "";
       },
       k004, 4},
      {"empty day", [](ItemForm& f) { f[slot::kDayOfBirth] = ""; }, k002, 7},
      {"empty month", [](ItemForm& f) { f[slot::kMonthOfBirth] = ""; }, k002, 7},
      {"empty year", [](ItemForm& f) { f[slot::kYearOfBirth] = ""; }, k002, 7},
      {"star in the year", [](ItemForm& f) { f[slot::kYearOfBirth] = "*"; }, k002, 7},
      {"31 April", [](ItemForm& f) { f[slot::kDayOfBirth] = "31", f[slot::kMonthOfBirth] = "4"; },
       k002, 7},
      {"tomorrow",
       [](ItemForm& f) {
         f[slot::kDayOfBirth] = "16", f[slot::kMonthOfBirth] = "6", f[slot::kYearOfBirth] = "2026";
       },
       k012, 7},
      {"later this year, smaller day",
       [](ItemForm& f) {
         f[slot::kDayOfBirth] = "1", f[slot::kMonthOfBirth] = "7", f[slot::kYearOfBirth] = "2026";
       },
       k012, 7},
      {"today",
       [](ItemForm& f) {
         f[slot::kDayOfBirth] = "15", f[slot::kMonthOfBirth] = "6", f[slot::kYearOfBirth] = "2026";
       },
       "", 0},
      {"unknown date",
       [](ItemForm& f) {
         f[slot::kDayOfBirth] = f[slot::kMonthOfBirth] = f[slot::kYearOfBirth] = "0";
       },
       "", 0},
  };
  for (const ValidationCase& c : kCases) {
    SCOPED_TRACE(std::string(c.name));
    // A new form for each case, so that changes do not pile up from row to row.
    ItemForm form = ValidForm();
    c.change(form);
    const int beeps = sys.speaker.Beeps();
    // 99 is no slot of the form, so a match below shows that validation wrote the slot.
    FieldSlot go_on = 99;
    // A passing form shows no message and reads no key, so none is queued for it; a key left over
    // would be read by the next case.
    if (c.message.empty()) {
      EXPECT_TRUE(ValidateItemForm(form, go_on));
      EXPECT_EQ(sys.speaker.Beeps(), beeps);
      continue;
    }
    auto& watcher = Watch([&] { return MessageLine(); });
    watcher.seen.clear();
    // Queued before the call because the error message waits for a key.
    sys.keyboard.Type(" ");
    EXPECT_FALSE(ValidateItemForm(form, go_on));
    EXPECT_EQ(go_on, c.go_on);
    ASSERT_EQ(watcher.seen.size(), 1u) << "one message, one key";
    EXPECT_EQ(watcher.seen[0], "Error: " + std::string(c.message) + ", any key to continue.");
    EXPECT_EQ(sys.speaker.Beeps(), beeps + 1);
    // The key removes the message, so the line is empty again when validation returns.
    EXPECT_EQ(MessageLine(), "");
  }
}

TEST_F(ItemFormTest, ValidationFillsTheNumbers) {
  ItemForm form = ValidForm();
  // Leading zeros are dropped and the number is read as decimal: 000123 gives 123.
  form[slot::kPostcode] = "000123";
  FieldSlot go_on = 0;
  ASSERT_TRUE(ValidateItemForm(form, go_on));
  EXPECT_EQ(form.Postcode, 123);
  EXPECT_EQ(form.Day, 7);
  EXPECT_EQ(form.Month, 3);
  EXPECT_EQ(form.Year, 1986);
  // The form still holds 123 from the first pass, so the 0 shows that an empty postcode overwrites
  // the old number.
  form[slot::kPostcode] = "";
  ASSERT_TRUE(ValidateItemForm(form, go_on));
  EXPECT_EQ(form.Postcode, 0);
}

TEST(BirthDateTest, FromTextNeedsThreeNumbers) {
  // Starting from 9, the zeros below can only have been written by the call. The types are
  // unsigned, so a sum of 0 means that all three are 0.
  std::uint8_t day = 9;
  std::uint8_t month = 9;
  std::uint16_t year = 9;
  EXPECT_TRUE(BirthDateFromText("0", "0", "0", day, month, year));
  EXPECT_EQ(day + month + year, 0);
  // A year is taken as typed, without adding a century: 0096 is the year 96.
  EXPECT_TRUE(BirthDateFromText("29", "02", "0096", day, month, year));
  EXPECT_EQ(day, 29);
  EXPECT_EQ(month, 2);
  EXPECT_EQ(year, 96);
  // An empty text, a lone star and digits followed by a star are all refused, since stars belong
  // to search patterns and not to a birth date.
  EXPECT_FALSE(BirthDateFromText("", "1", "1", day, month, year));
  EXPECT_FALSE(BirthDateFromText("1", "1", "*", day, month, year));
  EXPECT_FALSE(BirthDateFromText("1*", "1", "1", day, month, year));
}

TEST(PostcodeTest, FromText) {
  // -1 is outside the valid range, so the 0 for an empty text must come from the call.
  std::int32_t value = -1;
  EXPECT_TRUE(PostcodeFromText("", value));
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(PostcodeFromText("000123", value));
  EXPECT_EQ(value, 123);
  EXPECT_TRUE(PostcodeFromText("999999", value));
  EXPECT_EQ(value, 999999);
  // The first value above the range; 999999 just before it is still accepted.
  EXPECT_FALSE(PostcodeFromText("1000000", value));
  EXPECT_FALSE(PostcodeFromText("-5", value));
}

TEST_F(ItemFormTest, FutureBirthDate) {
  sys.clock.today = {2026, 6, 15, 1};
  // Today itself does not count as future. Year, month and day weigh in that order: 1 July 2026 is
  // future despite its small day, and 31 December 2025 is past despite its late month. With year 0
  // the date is unknown and so not in the future.
  EXPECT_FALSE(IsFutureBirthDate(15, 6, 2026));
  EXPECT_TRUE(IsFutureBirthDate(16, 6, 2026));
  EXPECT_TRUE(IsFutureBirthDate(1, 7, 2026));
  EXPECT_TRUE(IsFutureBirthDate(1, 1, 2027));
  EXPECT_FALSE(IsFutureBirthDate(31, 12, 2025));
  EXPECT_FALSE(IsFutureBirthDate(31, 12, 0));
  EXPECT_FALSE(IsFutureBirthDate(0, 0, 0));
}

TEST_F(ItemFormTest, MovementKeysWrapAroundTheForm) {
  ItemForm form;
  // Tab on Message goes to Lastname; Up on Lastname goes to Message; Enter, Ctrl-X and Down
  // go forward, Ctrl-E back.
  sys.keyboard.Script({Key::Tab, "L", Key::Up, "M", Key::Enter, Key::CtrlX, "S", Key::CtrlE,
                       Key::Down, Key::Down, "X", Key::F2});
  // Editing starts in slot 10 and may use slots 0 to 10, so Tab wraps to 0. On the second pass
  // Lastname and Firstname are crossed without typing and keep L and S; the last Down reaches
  // Street, where X is typed before F2 ends the edit.
  EXPECT_EQ(EditItemForm(form, slot::kMessage, 0, 10), key::kF2);
  EXPECT_EQ(form[slot::kLastname], "L");
  EXPECT_EQ(form[slot::kMessage], "M");
  EXPECT_EQ(form[slot::kStreet], "X");
  EXPECT_EQ(form[slot::kFirstname], "S");
  EXPECT_EQ(Shown(slot::kStreet), "X");
  EXPECT_FALSE(sys.screen.CursorVisible());
  EXPECT_EQ(sys.screen.Window(), (platform::Rect{1, 1, 80, 25}));
}

TEST_F(ItemFormTest, OneFieldRangeStaysOnItsField) {
  ItemForm form;
  form[slot::kDayOfBirth] = "kept";
  // First and last slot are the same, so Tab, Up and Enter all lead back to the month. 2 replaces
  // 1 and 3 replaces 2, and Esc still leaves the last text in the form.
  sys.keyboard.Script({"1", Key::Tab, "2", Key::Up, Key::Enter, "3", Key::Esc});
  EXPECT_EQ(EditItemForm(form, slot::kMonthOfBirth, slot::kMonthOfBirth, slot::kMonthOfBirth),
            key::kEsc);
  EXPECT_EQ(form[slot::kMonthOfBirth], "3") << "every visit starts by replacing the field";
  EXPECT_EQ(form[slot::kDayOfBirth], "kept");
}

TEST_F(ItemFormTest, ShowItemAndClear) {
  DataItem item;
  item.Lastname = "Smith";
  item.Firstname = "Ann";
  item.Postcode = 0;
  item.Message = std::string(50, 'm');
  // No birth date was set, so the date boxes show zeros padded to two digits for day and month and
  // four for the year. The postcode is not padded.
  ShowItem(item, 0, 10);
  EXPECT_EQ(Shown(slot::kLastname), "Smith");
  EXPECT_EQ(Shown(slot::kFirstname), "Ann");
  EXPECT_EQ(Shown(slot::kPostcode), "0");
  EXPECT_EQ(Shown(slot::kMonthOfBirth), "00");
  EXPECT_EQ(Shown(slot::kDayOfBirth), "00");
  EXPECT_EQ(Shown(slot::kYearOfBirth), "0000");
  EXPECT_EQ(Shown(slot::kMessage), std::string(50, 'm'));
  EXPECT_TRUE(AllAttributes(sys.screen, 18, 22, 73, 0x70));
  EXPECT_EQ(sys.screen.Window(), (platform::Rect{1, 1, 80, 25}));

  item.Postcode = 123;
  item.MonthOfBirth = 3;
  item.DayOfBirth = 7;
  item.YearOfBirth = 67;
  // Slots 4 to 9 are drawn again and the rest stay as they were. Year 67 appears as 0067, which
  // keeps it apart from 1967.
  ShowItem(item, 4, 9);
  EXPECT_EQ(Shown(slot::kPostcode), "123");
  EXPECT_EQ(Shown(slot::kMonthOfBirth), "03");
  EXPECT_EQ(Shown(slot::kDayOfBirth), "07");
  EXPECT_EQ(Shown(slot::kYearOfBirth), "0067");

  ClearFormFields(1, 10);
  EXPECT_EQ(Shown(slot::kLastname), "Smith");
  for (FieldSlot s = 1; s <= 10; ++s) EXPECT_EQ(Shown(s), "") << int(s);
  // The boxes were just cleared, so anything drawn for this empty range would show up.
  ShowItem(item, 5, 4);
  EXPECT_EQ(Shown(slot::kPostcode), "") << "first after last shows nothing";
}

TEST_F(ItemFormTest, StoreCopiesTheFormAndKeepsTheLinks) {
  const SlotNo a = AddPerson({"Adams", "Al", 1, 1, 1950});
  const SlotNo b = AddPerson({"Brown", "Bo", 2, 2, 1960});
  // A reference into the table, so the checks below see what StoreItemForm writes.
  DataItem& item = Item(a);
  item.RecordKind = 9;
  // The links are copied by value before the store, to be compared with the item's own afterwards.
  const auto links = std::array{item.BirthdayNext, item.BirthdayPrev, item.NameNext, item.NamePrev};
  ItemForm form = ValidForm();
  form[slot::kStreet] = " 1 High St ";
  form[slot::kSuburb] = "Town";
  form[slot::kHomePhone] = "555";
  form[slot::kWorkPhone] = "556";
  form[slot::kMessage] = "hello";
  FieldSlot go_on = 0;
  // Validation comes first because it fills in Postcode, Day, Month and Year from the typed text.
  ASSERT_TRUE(ValidateItemForm(form, go_on));
  StoreItemForm(form, a);
  EXPECT_EQ(item.RecordKind, 0);
  EXPECT_EQ(item.Lastname.View(), "Smith");
  EXPECT_EQ(item.Firstname.View(), "John");
  EXPECT_EQ(item.Street.View(), " 1 High St ");
  EXPECT_EQ(item.Suburb.View(), "Town");
  EXPECT_EQ(item.Postcode, 2000);
  EXPECT_EQ(item.HomePhone.View(), "555");
  EXPECT_EQ(item.WorkPhone.View(), "556");
  EXPECT_EQ(item.GetBirthDate(), (BirthDate{7, 3, 1986}));
  EXPECT_EQ(item.Message.View(), "hello");
  EXPECT_EQ(links,
            (std::array{item.BirthdayNext, item.BirthdayPrev, item.NameNext, item.NamePrev}));
  // In a ring of two each item follows the other, so b is expected whichever name sorts first.
  EXPECT_EQ(item.NameNext, b);
}

TEST_F(ItemFormTest, FormKeyHelpPanel) {
  // Foreground 15 on background 2 makes the attribute 0x2F, as 2 * 16 + 15 = 47; the plain text of
  // the panel is checked for it below.
  EXPECT_EQ(kFormKeyHelp.Foreground, 15);
  EXPECT_EQ(kFormKeyHelp.Background, 2);
  ShowKeyHelp(kFormKeyHelp);
  EXPECT_EQ(RowText(sys.screen, 23),
            "     ◄─┘-Next Field   F2-Add Record    ESC-Exit   ↓-Next  ↑-Previous");
  EXPECT_EQ(RowText(sys.screen, 24),
            "     ←-Cursor Left    →-Cursor Right   ^Y-Delete To EOL   DEL-Delete Char");
  // The key names are highlighted, the rest white on green.
  EXPECT_TRUE(AllAttributes(sys.screen, 23, 6, 8, 0x70));
  EXPECT_TRUE(AllAttributes(sys.screen, 23, 9, 22, 0x2F));
  EXPECT_TRUE(AllAttributes(sys.screen, 23, 23, 24, 0x70));
  EXPECT_TRUE(AllAttributes(sys.screen, 24, 59, 61, 0x70));
}

}  // namespace
}  // namespace kinfolio::testing
