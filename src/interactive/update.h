#pragma once

#include "store/book.h"

namespace kinfolio {

// UPDATE: edits every field of the item at `current` in the form; F2 stores the checked form in
// the item's own slot (moving it in the rings when its name or birth date changed), Esc leaves
// it as it was.
void UpdateItem(SlotNo current);

}  // namespace kinfolio
