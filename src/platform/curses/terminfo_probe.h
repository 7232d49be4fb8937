#pragma once
// A look at the terminal's description before ncurses takes the terminal.

#include <optional>
#include <string>

namespace kinfolio::platform {

// Why the terminal type `term` (TERM's value, possibly null) cannot run the full screen (a
// short phrase), or nothing when it can. Prints nothing and changes nothing.
std::optional<std::string> CheckTerminalType(const char* term);

// The terminfo string capability `name` of the terminal set up last, or nullptr when it has none.
const char* StringCapability(const char* name);

}  // namespace kinfolio::platform
