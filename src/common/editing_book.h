#pragma once
// The one way a mode that changes the book loads it: the interactive mode, the import and the
// sync all run the same sequence, so that each refuses the same books before any work is done.

#include "store/book_file.h"

namespace kinfolio {

// Opens DataFileName read-write (creating it when missing), takes its lock (waiting up to
// `lock_wait_milliseconds` while another run holds it; removing the new files of killed saves),
// makes sure a save can create its new file beside it, and loads it.
// Returns the first failure (904, 907, 903, 900, 905), kOk with the book in the item table
// otherwise; an empty or new file gives an empty book.
// A run that may change nothing (a sync) checks the save later, with CheckBookCanBeSaved, once it
// knows it will save: so it leaves nothing beside the book when it has nothing to do.
enum class SaveCheck { kNow, kBeforeSaving };
BookStatus LoadBookForEditing(int lock_wait_milliseconds = 0, SaveCheck check = SaveCheck::kNow);

}  // namespace kinfolio
