#pragma once
// The printed listing: every item as a block of eight labelled lines, blocks side by side and in
// rows down the page, a centred title at the top and a centred footing at the foot of each page.

#include "store/rings.h"

namespace kinfolio {

// Asks for the page setup and the printer, then prints the whole book under the pager.
void PrintListing(BookOrder order);

}  // namespace kinfolio
