#pragma once
// A look at the terminal's description before ncurses takes the terminal.

#include <optional>
#include <string>

namespace kinfolio::platform {

// Why the terminal type `term` (TERM's value, possibly null) cannot run the full screen (a
// short phrase), or nothing when it can. Prints nothing and changes nothing.
std::optional<std::string> CheckTerminalType(const char* term);

}  // namespace kinfolio::platform
