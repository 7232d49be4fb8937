#include "listing/screen_listing.h"

#include <string>

#include "common/windows.h"
#include "listing/pager.h"
#include "text/text.h"

namespace kinfolio {

namespace {

// The item rows of a page are rows 2 to 22; the counter wraps to 0 after row 22.
constexpr int kRowCycle = 23;
constexpr std::uint8_t kFirstItemRow = 2;

constexpr int kHeadingForeground = 6;  // brown on light grey
constexpr int kPageForeground = 5;     // magenta on light grey
constexpr int kHeadingBackground = 15;

// Blanks, last name, first name and home phone, each column followed by two blanks.
std::string NameColumns(std::string_view lastname, std::string_view firstname,
                        std::string_view phone) {
  std::string text = "  ";
  text += FitText(lastname, 20);
  text += "  ";
  text += FitText(firstname, 15);
  text += "  ";
  text += FitText(phone, 15);
  text += "  ";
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
  screen.Write(NameColumns("LASTNAME", "FIRSTNAME", "PHONE") + "BIRTHDAY  ");
  SetColours(kPageForeground, kHeadingBackground);
  screen.Write("Page:" + std::to_string(page_number) + "  ");
  UseWindowColours(ListingWindow);
  row_counter = kFirstItemRow;
}

void ShowListingRow(std::uint8_t& page_number, std::uint8_t& row_counter, SlotNo slot) {
  if (row_counter == 0) ShowListingHeading(page_number, row_counter);
  const DataItem& item = Item(slot);
  platform::ScreenBuffer& screen = Screen();
  screen.GotoXY(1, row_counter);
  screen.Write(NameColumns(item.Lastname, item.Firstname, item.HomePhone) + ShortBirthday(item));
  row_counter = static_cast<std::uint8_t>((row_counter + 1) % kRowCycle);
}

void ShowListing(BookOrder order) {
  DefineWindow(ListingWindow, kProgramTitle, kListingLayout, false);
  OpenWindow(ListingWindow);

  const SlotNo start = RingHead(order);
  SlotNo current = start;
  std::uint8_t page_number = 0;
  std::uint8_t row_counter = 0;
  RunPaged(StatusWindow, ListingWindow, [&](bool& stop_flag, bool& pause_flag) {
    MarkTouched(Item(current));
    ShowListingRow(page_number, row_counter, current);
    if (row_counter == 0) {  // the page is full: hold it
      TogglePause(pause_flag, StatusWindow, ListingWindow);
      PollPagerKeys(stop_flag, pause_flag, StatusWindow, ListingWindow);
    }
    current = RingNext(order, current);
    return current == start;
  });

  WaitForAnyKey(StatusWindow, ListingWindow);
}

}  // namespace kinfolio
