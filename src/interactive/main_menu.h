#pragma once
// The main menu of interactive mode: ADD, FIND, LIST and QUIT.

#include "screen/menu.h"

namespace kinfolio {

inline constexpr BarMenu kMainMenu{
    4,
    {{{11, "ADD", "ADD - Add a new record to the birthday data base."},
      {29, "FIND", "FIND - Find or update a birthday record."},
      {47, "LIST", "LIST - List records to the screen or printer."},
      {65, "QUIT", "QUIT - Quit to DOS."}}}};

// The LIST command that the main menu runs: true when the screen must be drawn again.
using ListCommand = bool (*)();

// Runs the main menu on the screen as it is, with the book in memory, until QUIT.
void RunMainMenu(ListCommand list);

}  // namespace kinfolio
