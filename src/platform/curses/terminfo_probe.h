#pragma once
// A look at the terminal's description.

namespace kinfolio::platform {

// The terminfo string capability `name` of the terminal set up last, or nullptr when it has none.
const char* StringCapability(const char* name);

}  // namespace kinfolio::platform
