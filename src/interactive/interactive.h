#pragma once
// The interactive mode: the terminal taken, the book loaded, the main menu run.

#include "interactive/main_menu.h"

namespace kinfolio {

// The interactive mode (/I), with `list` as its LIST command: returns when the user has chosen
// QUIT. Without a terminal to take it ends the program at once with one line and status kError.
void RunInteractiveMode(ListCommand list);

}  // namespace kinfolio
