#include "listing/screen_listing.h"

#include <array>
#include <string>
#include <string_view>

#include "common/windows.h"
#include "listing/pager.h"
#include "store/book_view.h"
#include "store/person_fields.h"
#include "text/text.h"

namespace kinfolio {

namespace {

// The item rows of a page are rows 2 to 22; the counter wraps to 0 after row 22.
constexpr int kRowCycle = 23;
constexpr std::uint8_t kFirstItemRow = 2;

constexpr int kHeadingForeground = 6;  // brown on light grey
constexpr int kPageForeground = 5;     // magenta on light grey
constexpr int kHeadingBackground = 15;

// The columns before the birthday, each as wide as its field holds; the phone column is
// headed by the kind of number alone.
struct Column {
  PersonField Field;
  std::string_view Heading;
};
constexpr std::array<Column, 3> kColumns{{
    {PersonField::kLastname, "LASTNAME"},
    {PersonField::kFirstname, "FIRSTNAME"},
    {PersonField::kHomePhone, "PHONE"},
}};

// Two blanks, then each column's text fitted to its width and followed by two blanks.
template <typename TextOf>
std::string NameColumns(TextOf text_of) {
  std::string text = "  ";
  for (const Column& column : kColumns) {
    text += FitText(text_of(column), FieldInfo(column.Field).Capacity);
    text += "  ";
  }
  return text;
}

// MM-DD-YY, or UNKNOWN.
std::string ShortBirthday(const DataItem& item) {
  const BirthDate date = item.GetBirthDate();
  return date.IsUnknown() ? "UNKNOWN" : ShortDateText(date);
}

}  // namespace

void ShowListingHeading(std::uint8_t& page_number, std::uint8_t& row_counter) {
  platform::ScreenBuffer& screen = Screen();
  SelectWindow(ListingWindow);
  screen.ClearWindow();
  ++page_number;
  SetColours(kHeadingForeground, kHeadingBackground);
  screen.GotoXY(1, 1);
  screen.Write(NameColumns([](const Column& column) { return column.Heading; }) + "BIRTHDAY  ");
  SetColours(kPageForeground, kHeadingBackground);
  screen.Write("Page:" + std::to_string(page_number) + "  ");
  UseWindowColours(ListingWindow);
  row_counter = kFirstItemRow;
}

void ShowListingRow(std::uint8_t& page_number, std::uint8_t& row_counter, SlotNo slot) {
  if (row_counter == 0) ShowListingHeading(page_number, row_counter);
  const DataItem& item = TheBook().Person(slot);
  platform::ScreenBuffer& screen = Screen();
  screen.GotoXY(1, row_counter);
  screen.Write(
      NameColumns([&item](const Column& column) { return FieldText(item, column.Field); }) +
      ShortBirthday(item));
  row_counter = static_cast<std::uint8_t>((row_counter + 1) % kRowCycle);
}

void ShowListing(BookOrder order) {
  DefineWindow(ListingWindow, kProgramTitle, kListingLayout, false);
  OpenWindow(ListingWindow);

  BookView& book = TheBook();
  const SlotNo start = book.First(order);
  SlotNo current = start;
  std::uint8_t page_number = 0;
  std::uint8_t row_counter = 0;
  RunPaged(StatusWindow, ListingWindow, [&](bool& stop_flag, bool& pause_flag) {
    book.Visit(current);
    ShowListingRow(page_number, row_counter, current);
    if (row_counter == 0) {  // the page is full: hold it
      TogglePause(pause_flag, StatusWindow, ListingWindow);
      PollPagerKeys(stop_flag, pause_flag, StatusWindow, ListingWindow);
    }
    current = book.Next(order, current);
    return current == start;
  });

  WaitForAnyKey(StatusWindow, ListingWindow);
}

}  // namespace kinfolio
