#pragma once

#include "interactive/main_menu.h"

namespace kinfolio {

// The interactive mode (/I), with `list` as its LIST command: returns when the user has chosen
// QUIT.
void RunInteractiveMode(ListCommand list);

}  // namespace kinfolio
