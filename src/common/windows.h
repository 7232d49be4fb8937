#pragma once
// The screen of interactive mode, shared by its commands and the listings: the three windows and
// the program's title.

#include <string_view>

#include "screen/window.h"

namespace kinfolio {

// The title of TitleWindow and of the screen listing.
inline constexpr std::string_view kProgramTitle =
    "MERIDELLANTHORPE'S ADDRESS & BIRTHDAY REMINDER PROGRAM. [VER. 1.0]";

// The windows of interactive mode, defined when it starts.
inline TextWindow StatusWindow;  // the whole screen: menus, help panels and the message line
inline TextWindow TitleWindow;   // the framed area of rows 1 to 22
inline TextWindow ItemWindow;    // the item form inside it

// Defines the three windows, none opened, and makes StatusWindow the message window.
void DefineInteractiveWindows();

}  // namespace kinfolio
