#pragma once
// The LIST menus and the paged screen listing of the whole book.

#include <cstdint>

#include "screen/menu.h"
#include "screen/window.h"
#include "store/book.h"

namespace kinfolio {

// 1 lists by name (NameRing from NameHead); every other value by birthday (BirthdayRing).
using ListOrder = std::uint8_t;
inline constexpr ListOrder kListByName = 1;
inline constexpr ListOrder kListByBirthday = 2;

inline constexpr BarMenu SortMenu{3,
                                  {{{10, "LASTNAME", "LASTNAME - Sort output by lastname."},
                                    {37, "BIRTHDAY", "BIRTHDAY - Sort output by birthday."},
                                    {66, "EXIT", "EXIT - Exit to main menu."}}}};

inline constexpr BarMenu OutputMenu{3,
                                    {{{10, "SCREEN", "SCREEN - Send output to screen."},
                                      {37, "PRINTER", "PRINTER - Send output to printer."},
                                      {66, "EXIT", "EXIT - Exit to main menu."}}}};

// The framed window of the screen listing, defined afresh by every listing.
inline TextWindow ListingWindow;

// The first item of the book in this order.
SlotNo FirstListed(ListOrder order);
// The item after `slot` in this order.
SlotNo NextListed(ListOrder order, SlotNo slot);

// Shows the whole book, 21 items a page, under the pager.
void ShowListing(ListOrder order);
// Writes the item of `slot` on row `row_counter`, beginning a new page first when the counter is
// 0; a page is full when the counter comes back to 0.
void ShowListingRow(std::uint8_t& page_number, std::uint8_t& row_counter, SlotNo slot);
// Clears the listing window and writes the heading row with the next page number.
void ShowListingHeading(std::uint8_t& page_number, std::uint8_t& row_counter);

}  // namespace kinfolio
