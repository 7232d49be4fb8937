#pragma once

namespace kinfolio {

// LIST: the sort and output menus on StatusWindow, then the screen listing or the printed
// listing. True when a listing ran, so the interactive screen must be drawn again; false when
// EXIT was chosen on either menu, which changes only the menu rows.
bool RunListCommand();

}  // namespace kinfolio
