#pragma once
// The screen of interactive mode, shared by its commands and the listings: the three windows and
// the program's title.

#include <string_view>

#include "screen/window.h"

namespace kinfolio {

// The program's title: of TitleWindow and the screen listing, and (framed otherwise) of the usage
// text and the printed listing.
inline constexpr std::string_view kProgramTitle =
    "MERIDELLANTHORPE'S ADDRESS & BIRTHDAY REMINDER PROGRAM. [VER. 1.0]";

// Where each window of the program stands, and its colours.
inline constexpr WindowLayout kStatusLayout{1, 1, 80, 25, 3, 0, 0};  // cyan on black, no frame
inline constexpr WindowLayout kTitleLayout{1, 1, 80, 22, 15, 0, 4};  // white on black, red frame
inline constexpr WindowLayout kItemLayout{3, 4, 78, 20, 15, 1, 14};  // white on blue, yellow frame
inline constexpr WindowLayout kListingLayout{1, 1, 80, 24, 14, 1, 15};        // yellow on blue
inline constexpr WindowLayout kPrinterSetupLayout{22, 4, 61, 18, 15, 5, 14};  // white on magenta

inline constexpr std::string_view kItemWindowTitle = "Data Item Record";
inline constexpr std::string_view kPrinterSetupTitle = "Printer Setup";

// The windows of interactive mode, defined when it starts.
inline TextWindow StatusWindow;  // the whole screen: menus, help panels and the message line
inline TextWindow TitleWindow;   // the framed area of rows 1 to 22
inline TextWindow ItemWindow;    // the item form inside it

// Defines the three windows, none opened, and makes StatusWindow the message window.
void DefineInteractiveWindows();

}  // namespace kinfolio
