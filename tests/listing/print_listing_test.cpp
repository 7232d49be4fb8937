/*
 * Compares the bytes sent to a fake printer with paper that the helpers below build on their own
 * from the same people. A test fills the book, types the setup form, the confirmation and the
 * closing key, runs PrintListing or the list command, and then checks the printed bytes, the
 * number of writes and closes, and the screens kept at each wait. Keys meant for the form are
 * typed ahead, while those for an error or the final message are held back until the code blocks.
 * The people refer to texts kept in the fixture, so those must stay unchanged while in use.
 */
#include "listing/print_listing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "listing/list_command.h"
#include "listing_fixture.h"
#include "support/screen_dump.h"

namespace kinfolio::testing {
namespace {

// The title is 78 characters long, so centring it on the default width of 80 leaves (80 - 78) / 2
// = 1 blank before it.
constexpr std::string_view kTitle =
    "[---> MERIDELLANTHORPE'S ADDRESS & BIRTHDAY REMINDER PROGRAM. [VER. 1.0] <---]";
constexpr std::string_view kPrinterError =
    "Error: [003] - Printer is not responding, any key to continue.";

// --- The expected paper, built line by line. ---

std::string Empty(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += "\r\n";
  return lines;
}

// Cuts a text that is too long and fills one that is too short, so the result has exactly `width`
// characters.
std::string Padded(std::string_view text, std::size_t width) {
  std::string padded(text.substr(0, width));
  padded.resize(width, ' ');
  return padded;
}

std::string Birthday(const Person& p) {
  // A birthday is undefined only if day, month and year are all 0. With just the year missing it
  // prints in numbers: 5 June without a year gives "06-05-0000".
  if (p.day == 0 && p.month == 0 && p.year == 0) return "Not Defined";
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", p.month, p.day, p.year);
  return text;
}

// Label and value of line 1..8 of a person's block, 39 characters.
std::string BlockCell(const Person& p, int line) {
  static constexpr std::array<std::string_view, 8> kLabels = {
      "LASTNAME:   ", "FIRSTNAME:  ", "STREET:     ", "SUBURB:     ",
      "POSTCODE:   ", "HOME PHONE: ", "WORK PHONE: ", "BIRTHDAY:   "};
  // The values stand in the order of the labels above, since one index picks both.
  const std::array<std::string, 8> values = {std::string(p.last),        std::string(p.first),
                                             std::string(p.street),      std::string(p.suburb),
                                             std::to_string(p.postcode), std::string(p.home_phone),
                                             std::string(p.work_phone),  Birthday(p)};
  const auto i = static_cast<std::size_t>(line - 1);
  // 12 characters of label, 25 of value and 2 blanks make the 39 columns of a block. The next
  // block depends on this full width to start in the right column.
  return std::string(kLabels[i]) + Padded(values[i], 25) + "  ";
}

// The text without the blanks at its end: no printed line ends in a blank.
std::string Trimmed(std::string text) {
  // For a text of nothing but blanks the search returns npos, and npos + 1 wraps to 0, so the
  // whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Eight lines of blocks side by side after `left` blanks, then the empty ninth line.
std::string BlockRow(int left, std::initializer_list<const Person*> people) {
  std::string lines;
  for (int line = 1; line <= 8; ++line) {
    std::string text(static_cast<std::size_t>(left), ' ');
    for (const Person* p : people) text += BlockCell(*p, line);
    // Trimming comes after the blocks are joined: blanks between two blocks stay, and those after
    // the last one go.
    lines += Trimmed(text) + "\r\n";
  }
  return lines + "\r\n";
}

// The caller states the number of blanks instead of having it worked out here, so a wrong centring
// in the listing cannot be repeated by the helper.
std::string TitleLine(int blanks) {
  return std::string(static_cast<std::size_t>(blanks), ' ') + std::string(kTitle) + "\r\n";
}

// The empty line and the footing that end a page, and the form feed after them.
std::string FootingLine(int blanks, std::string_view text) {
  return "\r\n" + std::string(static_cast<std::size_t>(blanks), ' ') + std::string(text) + "\r\n\f";
}

// The lines of one page, each without its CR LF.
std::vector<std::string> Lines(std::string_view page) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Each round takes the text up to the next CR LF and starts again behind it. What follows the
  // last CR LF is not returned as a line but fails the check below.
  for (std::size_t end; (end = page.find("\r\n", start)) != std::string_view::npos;
       start = end + 2) {
    lines.emplace_back(page.substr(start, end - start));
  }
  EXPECT_EQ(start, page.size()) << "bytes after the last line end";
  return lines;
}

// The pages of the printed bytes, each with the form feed that ends it taken off.
std::vector<std::string> Pages(std::string_view bytes) {
  std::vector<std::string> pages;
  std::size_t start = 0;
  // Works like Lines with the form feed as the end mark, so a last page without one is reported
  // and left out of the result.
  for (std::size_t end; (end = bytes.find('\f', start)) != std::string_view::npos;
       start = end + 1) {
    pages.emplace_back(bytes.substr(start, end - start));
  }
  EXPECT_EQ(start, bytes.size()) << "bytes after the last form feed";
  return pages;
}

// --- The book. ---

class PrintListingTest : public ListingTest {
 protected:
  // Thirteen people whose name order is their index; birthdays in another order.
  void AddThirteen() {
    // Static, because the people keep views of these strings after the function has returned.
    static const std::array<std::string, 13> kFirst = {
        "Ann", "Bob", "Cy", "Di", "Ed", "Flo", "Gus", "Hal", "Ida", "Jo", "Kit", "Lu", "Mo"};
    for (int n = 0; n < 13; ++n) {
      const auto i = static_cast<std::size_t>(n);
      // The strings are put in their final place before the person is built from them, as the
      // person refers to them and does not own them.
      names_[i] = OrderedName(n);
      home_[i] = "03 9555 01" + std::to_string(10 + n);
      work_[i] = "9000 00" + std::to_string(10 + n);
      // Months run down from 12 while names run up, so the two orders differ: entry 0 falls in
      // December and entry 11 in January.
      people_[i] = {names_[i],     kFirst[i], (n * 7) % 28 + 1, 12 - n % 12, 1950 + n, home_[i],
                    "1 Long Road", "Kew",     3100 + n,         work_[i]};
    }
    people_[0].street = "25 Exactly Twenty-Five St";  // fills its 25 columns
    people_[1].work_phone = "";                       // 25 blanks after the label
    people_[2].day = people_[2].month = people_[2].year = 0;
    people_[3].postcode = 999999;
    // Longer than the 25 columns of a value, so it is cut to "A street name much too lo".
    people_[4].street = "A street name much too long for the block";
    people_[5].day = 5;
    people_[5].month = 6;
    // Day and month without a year must not be taken for an undefined birthday.
    people_[5].year = 0;
    // Added last, when the special cases above are in place.
    for (const Person& p : people_) AddPerson(p);
  }

  // Adds three short entries A, B and C.
  void AddThree() {
    // The birthdays, 1 February, 3 April and 5 June, follow the name order, so these three keep
    // their sequence in either listing.
    people_[0] = {"Able", "Ann", 1, 2, 1961, "1", "St A", "Sub A", 1};
    people_[1] = {"Baker", "Bea", 3, 4, 1962, "2", "St B", "Sub B", 2};
    people_[2] = {"Cole", "Cid", 5, 6, 1963, "3", "St C", "Sub C", 3};
    for (int n = 0; n < 3; ++n) AddPerson(people_[static_cast<std::size_t>(n)]);
  }

  const Person* P(int n) const { return &people_[static_cast<std::size_t>(n)]; }

  // Keys of a listing that accepts `form` keys, confirms, and closes with a key.
  void TypeListing(std::initializer_list<KeyStep> form) {
    // The closing key is held back until the program blocks; typed ahead, it would already be
    // waiting while the pages print. The caller's `form` has to include the F2 that accepts the
    // setup.
    keys.Typed(form).Typed({"Y"}).AtWait({"k"});
  }

  // The texts the people's views refer to.
  std::array<std::string, 13> names_;
  std::array<std::string, 13> home_;
  std::array<std::string, 13> work_;
  std::array<Person, 13> people_;
};

// Two blocks a row and six rows a page put twelve people on the first page and the thirteenth
// alone on the second.
TEST_F(PrintListingTest, TwoPagesWithTheDefaults) {
  AddThirteen();
  TypeListing({Key::F2});
  PrintListing(BookOrder::kByName);

  std::string page1 = Empty(4) + TitleLine(1) + Empty(1);
  for (int row = 0; row < 6; ++row) page1 += BlockRow(0, {P(2 * row), P(2 * row + 1)});
  page1 += FootingLine(14, "[---> PAGE 1 - NAME SORTED ITEM LIST - PAGE 1 <---]");
  const std::string page2 = Empty(4) + TitleLine(1) + Empty(1) + BlockRow(0, {P(12)}) +
                            FootingLine(14, "[---> PAGE 2 - NAME SORTED ITEM LIST - PAGE 2 <---]");
  EXPECT_EQ(sys.printer.bytes, page1 + page2);

  // Each page ends with its footing and a form feed, however long the page may be.
  const std::vector<std::string> pages = Pages(sys.printer.bytes);
  ASSERT_EQ(pages.size(), 2u);
  const std::vector<std::string> lines = Lines(pages[0]);
  // 4 empty lines, the title, an empty line, 6 rows of 9 lines and 2 lines of footing: 4 + 1 + 1 +
  // 54 + 2 = 62. The second page has one row: 4 + 1 + 1 + 9 + 2 = 17.
  ASSERT_EQ(lines.size(), 62u);
  EXPECT_EQ(Lines(pages[1]).size(), 17u);
  EXPECT_EQ(lines[4], " " + std::string(kTitle));
  // The second block still starts at column 40; the line ends after the last letter.
  EXPECT_EQ(lines[6], "LASTNAME:   AA" + std::string(25, ' ') + "LASTNAME:   AB");
  EXPECT_EQ(Lines(pages[1])[6], "LASTNAME:   AM");  // the last row holds one block
  for (const std::string& page : pages) {
    for (const std::string& line : Lines(page)) {
      EXPECT_TRUE(line.empty() || line.back() != ' ') << "a line ends in a blank: " << line;
    }
  }
  EXPECT_EQ(sys.printer.closes, 1);
  EXPECT_EQ(sys.printer.titles, std::vector<std::string>{"Kinfolio: name sorted list"});

  // The one wait is the final message. The form is still on the screen above it, which lets the
  // default page length be checked here.
  ASSERT_EQ(keys.screens_at_waits.size(), 1u);
  const platform::ScreenBuffer& shown = keys.screens_at_waits[0];
  EXPECT_EQ(RowText(shown, 25), "Hit any key to continue");
  EXPECT_NE(RowText(shown, 6).find("Page length [1..99]:  66"), std::string::npos);
  EXPECT_NE(RowText(shown, 23).find("-Accept Setup"), std::string::npos);
  EXPECT_EQ(ScreenText(sys.screen), std::string(24, '\n'));
}

TEST_F(PrintListingTest, TheListCommandPrintsInBirthdayOrderWithItsOwnFooting) {
  AddThree();
  Person unknown{"Zed", "Zo", 0, 0, 0, "9", "St Z", "Sub Z", 9};
  AddPerson(unknown);
  // The list command takes B and P first and then opens the same form as a direct call.
  keys.Typed({"BP", Key::F2, "Y"}).AtWait({"k"});
  RunListCommand();

  // The unknown birthday sorts before the dated ones, so Zed comes first although the name is
  // last. This footing is 56 characters long, which gives (80 - 56) / 2 = 12 blanks.
  const std::string expected =
      Empty(4) + TitleLine(1) + Empty(1) + BlockRow(0, {&unknown, P(0)}) +
      BlockRow(0, {P(1), P(2)}) +
      FootingLine(12, "[---> PAGE 1 - DAY-MONTH SORTED ITEM LIST - PAGE 1 <---]");
  EXPECT_EQ(sys.printer.bytes, expected);
  EXPECT_EQ(sys.printer.titles, std::vector<std::string>{"Kinfolio: day-month sorted list"});
}

TEST_F(PrintListingTest, PageGeometry) {
  struct Case {
    std::string name;
    std::vector<KeyStep> form;
    // A function and not a finished string: the table is built before AddThree has filled the
    // people that the expected text is made from.
    std::function<std::string()> expected;
  };
  const auto footing = [](int page) {
    const std::string n = std::to_string(page);
    return "[---> PAGE " + n + " - NAME SORTED ITEM LIST - PAGE " + n + " <---]";
  };
  // The form's fields run length, width, top, bottom, left, right, and Up from the first wraps to
  // the last. Title, footing and their empty lines take 4 lines, so length 13 without margins
  // leaves 9, one row. Two blocks need 78 columns: left margin 2 leaves 80 - 2 = 78 and keeps
  // both, right margin 3 leaves 77 and room for one. The margins do not shift the title or the
  // footing, which are centred on the page width.
  const std::vector<Case> cases = {
      {"length 13 without margins",
       {"13", Key::Tab, Key::Tab, "0", Key::Tab, "0", Key::F2},
       [&] {
         return TitleLine(1) + Empty(1) + BlockRow(0, {P(0), P(1)}) + FootingLine(14, footing(1)) +
                TitleLine(1) + Empty(1) + BlockRow(0, {P(2)}) + FootingLine(14, footing(2));
       }},
      {"width 39: one block a row, nothing centred",
       {Key::Tab, "39", Key::F2},
       [&] {
         return Empty(4) + TitleLine(0) + Empty(1) + BlockRow(0, {P(0)}) + BlockRow(0, {P(1)}) +
                BlockRow(0, {P(2)}) + FootingLine(0, footing(1));
       }},
      {"left margin 2",
       {Key::Up, Key::Up, "2", Key::F2},
       [&] {
         return Empty(4) + TitleLine(1) + Empty(1) + BlockRow(2, {P(0), P(1)}) +
                BlockRow(2, {P(2)}) + FootingLine(14, footing(1));
       }},
      {"right margin 3",
       {Key::Up, "3", Key::F2},
       [&] {
         return Empty(4) + TitleLine(1) + Empty(1) + BlockRow(0, {P(0)}) + BlockRow(0, {P(1)}) +
                BlockRow(0, {P(2)}) + FootingLine(14, footing(1));
       }},
      {"margins top 1 bottom 9, two rows a page",
       {"40", Key::Tab, Key::Tab, "1", Key::Tab, "9", Key::F2},
       [&] {
         // (40 - 1 - 9 - 4) div 9 = 2 rows.
         return Empty(1) + TitleLine(1) + Empty(1) + BlockRow(0, {P(0), P(1)}) +
                BlockRow(0, {P(2)}) + FootingLine(14, footing(1));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without the reset the three people would be added again for each case and printed several
    // times.
    ResetItemTable();
    AddThree();
    sys.printer.bytes.clear();
    ListingKeyboard keyboard(sys.screen);
    platform::Sys().keyboard = &keyboard;
    for (const KeyStep& step : c.form) keyboard.Typed({step});
    keyboard.Typed({"Y"}).AtWait({"k"});
    PrintListing(BookOrder::kByName);
    // The expected text is built here, after AddThree has run.
    EXPECT_EQ(sys.printer.bytes, c.expected());
    EXPECT_TRUE(keyboard.Drained());
  }
}

TEST_F(PrintListingTest, APageThatHoldsNoItemIsRefused) {
  struct Case {
    std::vector<KeyStep> form;
    std::string_view message;
  };
  // Each case falls one short of the least that fits. Length 12 leaves 12 - 4 = 8 lines for a
  // block row of 9; width 38, or 40 with margins of 1 and 1, leaves 38 columns for a block of 39.
  // When both are too small, the length is reported.
  const std::vector<Case> cases = {
      {{"12", Key::Tab, Key::Tab, "0", Key::Tab, "0", Key::F2},
       "Error: [010] - Actual page length too small for an item, any key to continue."},
      {{"5", Key::Tab, "38", Key::F2},
       "Error: [010] - Actual page length too small for an item, any key to continue."},
      {{Key::Tab, "38", Key::Tab, "0", Key::Tab, "0", Key::F2},
       "Error: [011] - Actual page width too small for an item, any key to continue."},
      {{Key::Tab, "40", Key::Tab, Key::Tab, Key::Tab, "1", Key::Tab, "1", Key::F2},
       "Error: [011] - Actual page width too small for an item, any key to continue."},
  };
  AddThree();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ListingKeyboard keyboard(sys.screen);
    platform::Sys().keyboard = &keyboard;
    sys.speaker.tones.clear();
    for (const KeyStep& step : c.form) keyboard.Typed({step});
    // The first wait is the error message, the second the form that opens again, which Esc leaves.
    keyboard.AtWait({"e"}).AtWait({Key::Esc});
    PrintListing(BookOrder::kByName);

    ASSERT_EQ(keyboard.screens_at_waits.size(), 2u);
    EXPECT_EQ(RowText(keyboard.screens_at_waits[0], 25), c.message);
    // The form opens again with its defaults.
    EXPECT_NE(RowText(keyboard.screens_at_waits[1], 8).find("Page width [1..255]:  80"),
              std::string::npos);
    EXPECT_EQ(sys.speaker.Beeps(), 1);
    EXPECT_TRUE(sys.printer.bytes.empty());
    // The refusal comes before a print job exists, so there is nothing to close.
    EXPECT_EQ(sys.printer.closes, 0);
  }
}

TEST_F(PrintListingTest, LeavingBeforePrintingSendsNothing) {
  AddThree();
  // One script leaves the form itself; the other accepts it and then gives "n" to the question
  // that follows.
  for (const std::vector<KeyStep>& script :
       {std::vector<KeyStep>{Key::Esc}, std::vector<KeyStep>{Key::F2, "x", "n"}}) {
    ListingKeyboard keyboard(sys.screen);
    platform::Sys().keyboard = &keyboard;
    for (const KeyStep& step : script) keyboard.Typed({step});
    PrintListing(BookOrder::kByName);
    EXPECT_TRUE(keyboard.Drained());
    // Since the keys were typed ahead, an empty list means that the program never stopped for
    // another one, not even for the final message.
    EXPECT_TRUE(keyboard.screens_at_waits.empty()) << "no Hit any key to continue";
  }
  EXPECT_TRUE(sys.printer.bytes.empty());
  EXPECT_EQ(sys.printer.writes, 0);
  EXPECT_EQ(sys.printer.closes, 0);
}

TEST_F(PrintListingTest, EscDuringAPageStopsAfterItsFooting) {
  AddThirteen();
  // Esc arrives at the second look for a waiting key, when the first page has begun but is not
  // finished.
  keys.Typed({Key::F2, "Y"}).AfterPolls(2, {Key::Esc}).AtWait({"k"});
  PrintListing(BookOrder::kByName);

  const std::vector<std::string> pages = Pages(sys.printer.bytes);
  ASSERT_EQ(pages.size(), 1u);
  const std::vector<std::string> lines = Lines(pages[0]);
  // A full page of 62 lines: Esc does not cut the page short, it keeps the next one from starting.
  // The job is still closed.
  ASSERT_EQ(lines.size(), 62u);
  EXPECT_EQ(lines[61], "              [---> PAGE 1 - NAME SORTED ITEM LIST - PAGE 1 <---]");
  EXPECT_EQ(sys.printer.closes, 1);
}

TEST_F(PrintListingTest, APrinterErrorIsShownOnceAndEndsTheListing) {
  AddThirteen();
  const std::string top = Empty(4) + TitleLine(1) + Empty(1);
  // The first row's first line, and the first block of its second line, whose blanks at the end
  // wait for the next block.
  const std::string into_a_row = top + Trimmed(BlockCell(*P(0), 1) + BlockCell(*P(1), 1)) + "\r\n" +
                                 Trimmed(BlockCell(*P(0), 2));
  struct Case {
    std::string name;
    // Writes count from 0, so 10 lets ten through and fails the eleventh. The attempts then stop
    // at 11, which shows that nothing more is sent after a failure.
    int fail_from_write;
    bool fail_close;
    int writes;  // attempted
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"the first write", 0, false, 1, ""},
      {"a write inside a block row", 10, false, 11, into_a_row},
      {"a write fails and the end of the job too", 10, true, 11, into_a_row},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new printer clears the bytes, the counts and the failure settings of the case before.
    sys.printer = FakePrinter{};
    sys.printer.fail_from_write = c.fail_from_write;
    sys.printer.fail_close = c.fail_close;
    ListingKeyboard keyboard(sys.screen);
    platform::Sys().keyboard = &keyboard;
    keyboard.Typed({Key::F2, "Y"}).AtWait({"e"}).AtWait({"k"});
    PrintListing(BookOrder::kByName);

    EXPECT_EQ(sys.printer.writes, c.writes);
    EXPECT_EQ(sys.printer.bytes, c.bytes);
    // The job is closed even after a failed write, and just once.
    EXPECT_EQ(sys.printer.closes, 1);
    // One wait for the error and one for the final message. If closing fails as well, a second
    // error would add a third wait.
    ASSERT_EQ(keyboard.screens_at_waits.size(), 2u);
    EXPECT_EQ(RowText(keyboard.screens_at_waits[0], 25), kPrinterError);
    EXPECT_EQ(RowText(keyboard.screens_at_waits[1], 25), "Hit any key to continue");
    EXPECT_TRUE(keyboard.Drained());
  }
}

// Here the writes succeed and the page is complete; the failure appears only when the job is
// closed, and it must still be reported.
TEST_F(PrintListingTest, AFailedEndOfTheJobIsAPrinterError) {
  AddThree();
  sys.printer.fail_close = true;
  keys.Typed({Key::F2, "Y"}).AtWait({"e"}).AtWait({"k"});
  PrintListing(BookOrder::kByName);

  EXPECT_EQ(Pages(sys.printer.bytes).size(), 1u);
  EXPECT_EQ(sys.printer.closes, 1);
  ASSERT_EQ(keys.screens_at_waits.size(), 2u);
  EXPECT_EQ(RowText(keys.screens_at_waits[0], 25), kPrinterError);
  EXPECT_EQ(RowText(keys.screens_at_waits[1], 25), "Hit any key to continue");
}

// The printer's own word on the job comes after "Hit any key to continue", cut where the row
// ends; after a failure it follows the printer error.
TEST_F(PrintListingTest, TheSpoolersAnswerIsShownWithHitAnyKey) {
  // The answer has 77 characters and the message before it takes 25 with its two blanks. Of the 79
  // usable columns 54 are left, so the row ends within the x's and "END" is never seen.
  const std::string long_answer = "lp: " + std::string(70, 'x') + "END";
  struct Case {
    std::string name;
    bool fail_close;
    std::string answer;
    std::string last_row;
  };
  const std::vector<Case> cases = {
      {"a request id", false, "request id is PDF-12 (1 file(s))",
       "Hit any key to continue  request id is PDF-12 (1 file(s))"},
      {"nothing said", false, "", "Hit any key to continue"},
      {"the spooler's error", true, "lp: The printer or class does not exist.",
       "Hit any key to continue  lp: The printer or class does not exist."},
      {"an answer longer than the row", true, long_answer,
       ("Hit any key to continue  " + long_answer).substr(0, 79)},
  };
  AddThree();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sys.printer = FakePrinter{};
    sys.printer.fail_close = c.fail_close;
    sys.printer.answer = c.answer;
    ListingKeyboard keyboard(sys.screen);
    platform::Sys().keyboard = &keyboard;
    keyboard.Typed({Key::F2, "Y"});
    // Only a failed close brings up the error message. Without one, this key would answer the
    // final message and the next would be left over.
    if (c.fail_close) keyboard.AtWait({"e"});
    keyboard.AtWait({"k"});
    PrintListing(BookOrder::kByName);

    const std::size_t waits = c.fail_close ? 2 : 1;
    ASSERT_EQ(keyboard.screens_at_waits.size(), waits);
    if (c.fail_close) {
      EXPECT_EQ(RowText(keyboard.screens_at_waits[0], 25), kPrinterError);
    }
    // The answer belongs to the last wait, which is the second one after a failure and otherwise
    // the first.
    const platform::ScreenBuffer& shown = keyboard.screens_at_waits[waits - 1];
    EXPECT_EQ(RowText(shown, 25), c.last_row);
    EXPECT_EQ(shown.At(80, 25).ch, ' ') << "the last cell stays blank";
    EXPECT_TRUE(keyboard.Drained());
  }
}

}  // namespace
}  // namespace kinfolio::testing
