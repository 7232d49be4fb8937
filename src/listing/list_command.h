#pragma once

namespace kinfolio {

// LIST: the sort and output menus, then the screen listing or the printed listing.
void RunListCommand();

}  // namespace kinfolio
