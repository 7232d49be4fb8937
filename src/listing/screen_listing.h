#pragma once
// The LIST menus and the paged screen listing of the whole book.

#include <cstdint>

#include "screen/menu.h"
#include "screen/window.h"
#include "store/book.h"
#include "store/rings.h"

namespace kinfolio {

inline constexpr BarMenu kSortMenu{3,
                                   {{{10, "LASTNAME", "LASTNAME - Sort output by lastname."},
                                     {37, "BIRTHDAY", "BIRTHDAY - Sort output by birthday."},
                                     {66, "EXIT", "EXIT - Exit to main menu."}}}};

inline constexpr BarMenu kOutputMenu{3,
                                     {{{10, "SCREEN", "SCREEN - Send output to screen."},
                                       {37, "PRINTER", "PRINTER - Send output to printer."},
                                       {66, "EXIT", "EXIT - Exit to main menu."}}}};

// The framed window of the screen listing, defined afresh by every listing.
inline TextWindow ListingWindow;

// Shows the whole book, 21 items a page, under the pager.
void ShowListing(BookOrder order);
// Writes the item of `slot` on row `row_counter`, beginning a new page first when the counter is
// 0; a page is full when the counter comes back to 0.
void ShowListingRow(std::uint8_t& page_number, std::uint8_t& row_counter, SlotNo slot);
// Clears the listing window and writes the heading row with the next page number.
void ShowListingHeading(std::uint8_t& page_number, std::uint8_t& row_counter);

}  // namespace kinfolio
