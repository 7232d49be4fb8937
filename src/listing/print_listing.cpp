#include "listing/print_listing.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "common/windows.h"
#include "listing/pager.h"
#include "listing/printer_setup.h"
#include "platform/services.h"
#include "screen/cursor.h"
#include "screen/message.h"
#include "screen/window.h"
#include "store/book_view.h"
#include "store/person_fields.h"
#include "text/text.h"

namespace kinfolio {

namespace {

constexpr std::string_view kPrinterError = "[003] - Printer is not responding";
constexpr std::string_view kLengthError = "[010] - Actual page length too small for an item";
constexpr std::string_view kWidthError = "[011] - Actual page width too small for an item";
constexpr std::string_view kReadyQuestion =
    "Turn printer on & allign page. When ready press Y to start, N will abort? ";
constexpr std::string_view kFormFeed = "\f";

// The title, the empty line after it, the empty line before the footing and the footing.
constexpr int kFrameLines = 4;
constexpr int kLabelWidth = 12;
constexpr int kValueWidth = 25;
constexpr int kBirthdayLine = 8;

// The fields of the eight printed lines of an item block (all but the message); a ninth, empty
// line follows them.
constexpr std::array<PersonField, kBirthdayLine> kItemBlockFields{
    PersonField::kLastname,  PersonField::kFirstname, PersonField::kStreet,
    PersonField::kSuburb,    PersonField::kPostcode,  PersonField::kHomePhone,
    PersonField::kWorkPhone, PersonField::kBirthDate};
static_assert(kItemBlockFields[kBirthdayLine - 1] == PersonField::kBirthDate);

PersonField BlockField(int line) {
  return kItemBlockFields[static_cast<std::size_t>(line - 1)];
}

// The label of block line 1..8: the form's label in capitals, "LASTNAME:   ".
std::string ItemBlockLabel(int line) {
  std::string_view label = FieldInfo(BlockField(line)).Label;
  while (label.ends_with(' ')) label.remove_suffix(1);
  return FitText(UpperText(label), kLabelWidth);
}

// Width of one block (label 12, value 25, blanks 2) and its height with the empty line.
constexpr int kBlockWidth = 39;
constexpr int kBlockHeight = 9;

// The state of one printed listing.
struct PrintJob {
  PageSetup Setup;
  BookOrder Order = BookOrder::kByName;
  SlotNo StartSlot = 0;
  // Set at the first failed write; nothing is sent after it.
  bool PrinterFailed = false;
  // Set at the first write, so that the job is ended on the printer.
  bool PrinterUsed = false;
  // Blanks at the end of the text sent so far on the current line: they are sent only when more
  // text follows on the line, so that no printed line ends in a blank.
  std::size_t HeldBlanks = 0;
};

// The job's title in a spooler's queue (a PDF queue names its file after it).
std::string_view JobTitle(BookOrder order) {
  return order == BookOrder::kByName ? "Kinfolio: name sorted list"
                                     : "Kinfolio: day-month sorted list";
}

std::string FootingText(BookOrder order, std::uint8_t page_number) {
  const std::string n = std::to_string(page_number);
  const std::string_view kind = order == BookOrder::kByName
                                    ? " - NAME SORTED ITEM LIST - PAGE "
                                    : " - DAY-MONTH SORTED ITEM LIST - PAGE ";
  return "[---> PAGE " + n + std::string(kind) + n + " <---]";
}

// Blanks that centre a text of `length` on the page; none when it is wider than the page.
std::string CentringBlanks(const PageSetup& setup, std::size_t length) {
  const int blanks = (setup.PageWidth - static_cast<int>(length)) / 2;
  return Blanks(blanks > 0 ? blanks : 0);
}

// Shows the printer error once per listing.
void ReportPrinterError(PrintJob& job) {
  job.PrinterFailed = true;
  ShowError(kPrinterError, true);
}

// Rows of item blocks on a page; less than 1 when not one fits.
int BlockRows(const PageSetup& setup) {
  return (setup.PageLength - setup.TopMargin - setup.BottomMargin - kFrameLines) / kBlockHeight;
}

// Item blocks side by side; less than 1 when not one fits.
int BlocksAcross(const PageSetup& setup) {
  return (setup.PageWidth - setup.LeftMargin - setup.RightMargin) / kBlockWidth;
}

// The value on block line 1..8 of an item, not yet fitted to the block.
std::string ItemBlockValue(const DataItem& item, int line) {
  if (BlockField(line) != PersonField::kBirthDate) return FieldText(item, BlockField(line));
  const BirthDate date = item.GetBirthDate();
  return date.IsUnknown() ? "Not Defined" : LongDateText(date);
}

// Sends `text`, then CR LF when `end_of_line`, holding back the blanks at the end of the line;
// false once the printer has failed, at this write or an earlier one of the job. The first
// failure is reported; after it nothing more is sent.
[[nodiscard]] bool PrintLine(PrintJob& job, std::string_view text, bool end_of_line) {
  if (job.PrinterFailed) return false;
  const std::size_t body = text.find_last_not_of(' ') + 1;  // 0 when all blanks
  std::string bytes;
  if (body > 0) bytes = Blanks(static_cast<int>(std::exchange(job.HeldBlanks, 0)));
  bytes.append(text.substr(0, body));
  job.HeldBlanks += text.size() - body;
  if (end_of_line) {
    bytes += "\r\n";
    job.HeldBlanks = 0;
  }
  job.PrinterUsed = true;
  if (!platform::Sys().printer->Write(bytes)) {
    ReportPrinterError(job);
    return false;
  }
  return true;
}

// The top margin, the title line (the program's title between arrows) and the empty line after it.
void PrintPageHeading(PrintJob& job) {
  for (int i = 0; i < job.Setup.TopMargin; ++i) {
    if (!PrintLine(job, "", true)) return;
  }
  const std::string title = "[---> " + std::string(kProgramTitle) + " <---]";
  if (!PrintLine(job, CentringBlanks(job.Setup, title.size()) + title, true)) return;
  static_cast<void>(PrintLine(job, "", true));
}

// One line (1..8) of a row of up to `blocks` item blocks starting at `first`.
void PrintItemLine(PrintJob& job, int line, int blocks, SlotNo first) {
  std::string text = Blanks(job.Setup.LeftMargin);
  SlotNo slot = first;
  for (int block = 1;; ++block) {
    const DataItem& item = TheBook().Person(slot);
    text += ItemBlockLabel(line);
    text += FitText(ItemBlockValue(item, line), kValueWidth);
    text += "  ";
    if (!PrintLine(job, text, false)) return;
    if (block == blocks) break;
    slot = TheBook().Next(job.Order, slot);
    if (slot == job.StartSlot) break;
    text.clear();
  }
  if (!PrintLine(job, "", true)) return;
  if (line == kBirthdayLine) static_cast<void>(PrintLine(job, "", true));
}

// Moves `current` on by `count` items, stopping at the start slot.
void AdvanceSlots(const PrintJob& job, SlotNo& current, int count) {
  do {
    current = TheBook().Next(job.Order, current);
    --count;
  } while (count > 0 && current != job.StartSlot);
}

// The empty line, the footing with the page number, and the form feed that ends the sheet: the
// page's lines are counted by the page length, and the paper is the spooler's or the printer's.
void PrintPageFooting(PrintJob& job, std::uint8_t& page_number) {
  const std::string footing = FootingText(job.Order, page_number);
  if (!PrintLine(job, "", true)) return;
  if (!PrintLine(job, CentringBlanks(job.Setup, footing.size()) + footing, true)) return;
  ++page_number;
  static_cast<void>(PrintLine(job, kFormFeed, false));
}

// Prints one page from `current`, which is left after the last item printed.
void PrintPage(PrintJob& job, std::uint8_t& page_number, SlotNo& current, int block_rows,
               int blocks_across) {
  PrintPageHeading(job);
  int rows_left = block_rows;
  do {
    for (int line = 1; line <= kBirthdayLine; ++line)
      PrintItemLine(job, line, blocks_across, current);
    AdvanceSlots(job, current, blocks_across);
    --rows_left;
  } while (rows_left > 0 && current != job.StartSlot);
  PrintPageFooting(job, page_number);
}

// Runs the setup form until it is left with Esc (false) or gives a page that holds an item.
bool AskPageSetup(PageSetup& setup) {
  for (;;) {
    OpenWindow(TitleWindow);
    SetCursor(0);
    const bool accepted = PrinterSetupForm(setup);
    SetCursor(1);
    if (!accepted) return false;
    if (BlockRows(setup) < 1) {
      ShowError(kLengthError, true);
    } else if (BlocksAcross(setup) < 1) {
      ShowError(kWidthError, true);
    } else {
      return true;
    }
  }
}

}  // namespace

void PrintListing(BookOrder order) {
  PrintJob job;
  job.Order = order;
  ShowKeyHelp(kPrinterSetupKeyHelp);
  if (!AskPageSetup(job.Setup)) return;
  if (!AskYesNo(kReadyQuestion)) return;

  const int block_rows = BlockRows(job.Setup);
  const int blocks_across = BlocksAcross(job.Setup);
  job.StartSlot = TheBook().First(order);
  SlotNo current = job.StartSlot;
  std::uint8_t page_number = 1;

  platform::Printer& printer = *platform::Sys().printer;
  printer.NameJob(JobTitle(order));
  SelectWindow(TitleWindow);
  RunPaged(StatusWindow, TitleWindow, [&](bool&, bool&) {
    TheBook().Visit(current);
    PrintPage(job, page_number, current, block_rows, blocks_across);
    // A printer error ends the listing after its page.
    return job.PrinterFailed || current == job.StartSlot;
  });

  // The end of the job: a spooler prints now, and its failure is a printer error too. What the
  // spooler said (its request id, or why it failed) comes with "Hit any key to continue".
  std::string answer;
  if (job.PrinterUsed) {
    if (!printer.Close() && !job.PrinterFailed) ReportPrinterError(job);
    answer = printer.Answer();
  }
  WaitForAnyKey(StatusWindow, TitleWindow, answer);
}

}  // namespace kinfolio
