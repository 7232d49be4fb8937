#pragma once
// The printed listing: every item as a block of eight labelled lines, blocks side by side and in
// rows down the page, a centred title at the top and a centred footing at the foot of each page.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "listing/printer_setup.h"
#include "listing/screen_listing.h"
#include "store/book.h"

namespace kinfolio {

// Labels of the eight printed lines of an item block; a ninth, empty line follows them.
inline constexpr std::array<std::string_view, 8> ItemBlock{
    "LASTNAME:   ", "FIRSTNAME:  ", "STREET:     ", "SUBURB:     ",
    "POSTCODE:   ", "HOME PHONE: ", "WORK PHONE: ", "BIRTHDAY:   "};

// Width of one block (label 12, value 25, blanks 2) and its height with the empty line.
inline constexpr int kBlockWidth = 39;
inline constexpr int kBlockHeight = 9;

// The state of one printed listing.
struct PrintJob {
  PageSetup Setup;
  BookOrder Order = BookOrder::kByName;
  SlotNo StartSlot = 0;
  // Set at the first failed write; nothing is sent after it.
  bool PrinterFailed = false;
  // Set at the first write, so that the job is ended on the printer.
  bool PrinterUsed = false;
  // Lines printed so far on the current page.
  std::uint8_t PageLineCount = 0;
};

// Rows of item blocks on a page; less than 1 when not one fits.
int BlockRows(const PageSetup& setup);
// Item blocks side by side; less than 1 when not one fits.
int BlocksAcross(const PageSetup& setup);

// The value on block line 1..8 of an item, not yet fitted to the block.
std::string ItemBlockValue(const DataItem& item, int line);

// Asks for the page setup and the printer, then prints the whole book under the pager.
void PrintListing(BookOrder order);
// Prints one page from `current`, which is left after the last item printed.
void PrintPage(PrintJob& job, std::uint8_t& page_number, SlotNo& current, int block_rows,
               int blocks_across);
// The top margin, the title line and the empty line after it.
void PrintPageHeading(PrintJob& job);
// The empty line, the footing with the page number, and empty lines to the page length.
void PrintPageFooting(PrintJob& job, std::uint8_t& page_number);
// One line (1..8) of a row of up to `blocks` item blocks starting at `first`.
void PrintItemLine(PrintJob& job, int line, int blocks, SlotNo first);
// Moves `current` on by `count` items, stopping at the start slot.
void AdvanceSlots(const PrintJob& job, SlotNo& current, int count);
// Sends `text`, then CR LF when `end_of_line`; false once the printer has failed, at this write
// or an earlier one of the job. The first failure is reported; after it nothing more is sent.
[[nodiscard]] bool PrintLine(PrintJob& job, std::string_view text, bool end_of_line);

}  // namespace kinfolio
