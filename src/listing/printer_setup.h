#pragma once
// The "Printer Setup" form: page length, width and the four margins of a printed listing.

#include <array>
#include <cstdint>
#include <string_view>

#include "screen/form.h"
#include "screen/message.h"
#include "screen/window.h"

namespace kinfolio {

// The page geometry of one printed listing; starts from the defaults at every form.
struct PageSetup {
  std::uint8_t PageLength = 66;  // lines, 1..99
  std::uint8_t PageWidth = 80;   // characters, 1..255
  std::uint8_t TopMargin = 4;    // lines, 0..9
  std::uint8_t BottomMargin = 4;
  std::uint8_t LeftMargin = 0;  // characters, 0..9
  std::uint8_t RightMargin = 0;
  friend bool operator==(const PageSetup&, const PageSetup&) = default;
};

// One field of the form: its box in the form window's inner area (the length is the most digits
// the editor accepts), the range of accepted values and the value it edits.
struct SetupField : FormBox {
  std::uint8_t Least = 0;
  std::uint8_t Most = 0;
  std::uint8_t PageSetup::*Value = nullptr;
};

inline constexpr int kSetupFieldCount = 6;

inline constexpr std::array<SetupField, kSetupFieldCount> kSetupFieldTable{{
    {{28, 2, 2, "Page length [1..99]: "}, 1, 99, &PageSetup::PageLength},
    {{28, 4, 3, "Page width [1..255]: "}, 1, 255, &PageSetup::PageWidth},
    {{28, 6, 1, "Top margin [0..9]: "}, 0, 9, &PageSetup::TopMargin},
    {{28, 8, 1, "Bottom margin [0..9]: "}, 0, 9, &PageSetup::BottomMargin},
    {{28, 10, 1, "Left margin [0..9]: "}, 0, 9, &PageSetup::LeftMargin},
    {{28, 12, 1, "Right margin [0..9]: "}, 0, 9, &PageSetup::RightMargin},
}};

// The keys of the form, shown on rows 23 and 24 while it is open.
inline constexpr KeyHelpPanel kPrinterSetupKeyHelp{15,
                                                   2,
                                                   {kNextFieldHelp,
                                                    "   \x02"
                                                    "F2\x05-Accept Setup   \x02"
                                                    "ESC\x05-Exit",
                                                    kUpDownHelp, kCursorHelp,
                                                    "    \x02^Y\x05-Delete To EOL   \x02"
                                                    "DEL\x05-Delete Char"}};

// The form's framed window, defined afresh by every form.
inline TextWindow PrinterSetupWindow;

// Runs the form from the defaults; true when it was left with F2, false with Esc. `setup` holds
// the last accepted value of every field either way. The window stays on the screen.
bool PrinterSetupForm(PageSetup& setup);

}  // namespace kinfolio
