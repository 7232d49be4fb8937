#pragma once
// The pager of the listings: hold, resume and stop a listing loop from the keyboard, with the
// current choice on the bottom row, and the closing "Hit any key to continue" wait.
//
// The two flags belong to the listing loop: `pause_flag` is true while output is held,
// `stop_flag` becomes true on Esc and is never cleared by the pager.

#include <functional>
#include <string_view>

#include "screen/window.h"

namespace kinfolio {

// Flips `pause_flag` and shows " SPACE - pause " or " SPACE - continue " with " Esc - Exit " on
// the status window's last row; returns with `content` selected.
void TogglePause(bool& pause_flag, const TextWindow& status, const TextWindow& content);

// Takes at most one waiting byte from the keyboard without waiting: Esc sets `stop_flag`, a
// space toggles the hold, anything else is dropped. Returns with `content` selected.
void PollPagerKeys(bool& stop_flag, bool& pause_flag, const TextWindow& status,
                   const TextWindow& content);

// Blocks until a key is waiting, without taking it; a held listing calls this before its next
// poll instead of spinning. A terminal that is gone or an end asked for ends the run.
void AwaitPagerKey();

// Runs a listing under the pager until it is complete or Esc stops it. The listing starts running,
// shown so on the status row; while it is held the pager blocks for a key, and while it runs each
// look at the keyboard is followed by one `step`, which returns true when the listing is complete.
// A step may hold or stop the listing itself through the two flags.
void RunPaged(const TextWindow& status, const TextWindow& content,
              const std::function<bool(bool& stop_flag, bool& pause_flag)>& step);

// Shows "Hit any key to continue", followed by `note` (such as a spooler's answer) as far as the
// row holds it, waits for one key, then blanks `content` and the whole screen.
void WaitForAnyKey(const TextWindow& status, const TextWindow& content, std::string_view note = {});

}  // namespace kinfolio
