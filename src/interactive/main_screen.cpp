#include "interactive/main_screen.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "common/windows.h"
#include "interactive/item_form.h"
#include "platform/services.h"
#include "store/book_view.h"
#include "text/text.h"

namespace kinfolio {

namespace {

// Day names indexed by the clock's day of the week, 0 is Sunday.
constexpr std::array<std::string_view, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};

constexpr int kStatusRow = 2;
constexpr int kDateColumn = 8;
constexpr int kIndicatorColumn = 33;
constexpr int kCountColumn = 61;
constexpr int kIndicatorWidth = 21;

// The pieces of the status line stand in white on green.
constexpr int kStatusForeground = 15;
constexpr int kStatusBackground = 2;

// Writes one piece of the status line at `column` of row 2, in white on green.
void WriteStatusPiece(int column, std::string_view text) {
  SelectWindow(StatusWindow);
  Screen().GotoXY(column, kStatusRow);
  SetColours(kStatusForeground, kStatusBackground);
  Screen().Write(text);
  UseWindowColours(StatusWindow);
}

std::string_view Entry(std::span<const std::string_view> names, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < names.size()
             ? names[static_cast<std::size_t>(index)]
             : std::string_view{};
}

// Writes every form label and its empty box in the selected ItemWindow.
void DrawFormLabels() {
  for (const FormField& field : kFormFieldTable) DrawFormLabel(field, ItemWindow);
}

}  // namespace

void DrawMainScreen() {
  OpenWindow(StatusWindow);
  OpenWindow(TitleWindow);
  OpenWindow(ItemWindow);
  DrawFormLabels();
  SelectWindow(StatusWindow);
}

void ShowToday() {
  const platform::Date today = platform::Sys().clock->Today();
  const auto day = static_cast<std::uint16_t>(today.day);
  std::string text = " ";
  text += FitText(Entry(kDayNames, today.weekday), 3);
  text += "-";
  text += NumberText(day, 2);
  text += OrdinalSuffix(day);
  text += "-";
  text += FitText(Entry(kMonthNames, today.month), 3);
  text += "-";
  text += NumberText(static_cast<std::uint16_t>(((today.year % 100) + 100) % 100), 2);
  text += " ";
  WriteStatusPiece(kDateColumn, text);
}

void ShowRecordCount() {
  const auto count = static_cast<std::uint8_t>(TheBook().Count());
  std::string text = " ";
  text += NumberText(count, 3);
  text += count == 1 ? " Record  " : " Records ";
  WriteStatusPiece(kCountColumn, text);
}

void ShowKeyIndicator(BookOrder order) {
  WriteStatusPiece(kIndicatorColumn,
                   order == BookOrder::kByName ? " KEY: Last-Firstname " : " KEY: Month-Day-Year ");
}

void ClearKeyIndicator() {
  SelectWindow(StatusWindow);
  Screen().GotoXY(kIndicatorColumn, kStatusRow);
  Screen().Write(Blanks(kIndicatorWidth));
}

}  // namespace kinfolio
