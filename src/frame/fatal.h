#pragma once
// The two ways the program stops on a fatal error.

#include <string_view>

namespace kinfolio {

// Writes the message and a line break (standard error) and ends the program.
[[noreturn]] void FatalExit(std::string_view message);
// Shows the message in the error box of the message line, clears ModifiedFlag and ends.
[[noreturn]] void InteractiveFatalExit(std::string_view message);

}  // namespace kinfolio
