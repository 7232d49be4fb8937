#pragma once
// FIND: steps through the book in name or birthday order and acts on the item shown.

#include "screen/menu.h"

namespace kinfolio {

inline constexpr BarMenu kFindMenu{
    7,
    {{{8, "NEXT", "NEXT - Display the next record."},
      {17, "LAST", "LAST - Display the previous record."},
      {26, "SEARCH", "SEARCH - Retrieve a record by surname, firstname, or birthday."},
      {37, "UPDATE", "UPDATE - Modify the fields of the current record."},
      {48, "DELETE", "DELETE - Delete the current record."},
      {59, "KEY", "KEY - Toggle item display order, Name <--> Birthday."},
      {68, "EXIT", "EXIT - Exit to the main menu."}}}};

// Returns after EXIT, or when the last item has been deleted. Needs at least one item.
void BrowseItems();

}  // namespace kinfolio
