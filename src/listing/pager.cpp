/*
 * Runs a listing one step at a time between looks at the keyboard, keeping the hold state and the
 * prompt on the status row in agreement. RunPaged owns both flags and lends them by reference to
 * the key poll and to the step, so either can hold or stop the loop. The prompt is drawn in the
 * status window, after which the content window is selected again for the step's output.
 */
#include "listing/pager.h"

#include <string>

#include "platform/services.h"
#include "screen/keys.h"
#include "text/text.h"

namespace kinfolio {

namespace {

constexpr int kPromptForeground = 0;  // black on light grey
constexpr int kPromptBackground = 15;
constexpr int kExitForeground = 15;  // white on red
constexpr int kExitBackground = 4;

// The last row of a window's inner area, counted from its top.
int LastRow(const TextWindow& w) {
  // Both edges belong to the area, hence the + 1: an area from row 23 to row 24 has last row 2.
  return w.InnerBottom - w.InnerTop + 1;
}

}  // namespace

void TogglePause(bool& pause_flag, const TextWindow& status, const TextWindow& content) {
  platform::ScreenBuffer& screen = Screen();
  SelectWindow(status);
  screen.GotoXY(1, LastRow(status));
  // The prompts differ in length, 30 cells when held and 27 when running, so the old one must be
  // cleared first.
  screen.ClearToEndOfRow();
  screen.GotoXY(1, LastRow(status));
  SetColours(kPromptForeground, kPromptBackground);
  // Flipped before the text is chosen, so the prompt names what the next space will do.
  pause_flag = !pause_flag;
  screen.Write(pause_flag ? " SPACE - continue " : " SPACE - pause ");
  SetColours(kExitForeground, kExitBackground);
  screen.Write(" Esc - Exit ");
  SelectWindow(content);
}

void PollPagerKeys(bool& stop_flag, bool& pause_flag, const TextWindow& status,
                   const TextWindow& content) {
  platform::Keyboard& keyboard = *platform::Sys().keyboard;
  if (!keyboard.KeyWaiting()) return;
  const platform::KeyByte read = keyboard.ReadByte();
  if (read.status != platform::ReadStatus::kByte) UserAbort();
  if (read.byte == key::kEsc) {
    stop_flag = true;
  } else if (read.byte == key::kSpace) {
    TogglePause(pause_flag, status, content);
  }
}

void AwaitPagerKey() {
  if (platform::Sys().keyboard->WaitForKey() != platform::ReadStatus::kByte) UserAbort();
}

void RunPaged(const TextWindow& status, const TextWindow& content,
              const std::function<bool(bool& stop_flag, bool& pause_flag)>& step) {
  // Starts as held so that the toggle below both sets the listing running and draws the matching
  // prompt.
  bool pause_flag = true;
  bool stop_flag = false;
  bool complete = false;
  TogglePause(pause_flag, status, content);
  do {
    if (pause_flag) AwaitPagerKey();
    PollPagerKeys(stop_flag, pause_flag, status, content);
    // The flags are tested after the poll: a space that resumes gets its step in the same round,
    // while Esc prevents a further one.
    if (!pause_flag && !stop_flag) complete = step(stop_flag, pause_flag);
  } while (!stop_flag && !complete);
}

void WaitForAnyKey(const TextWindow& status, const TextWindow& content, std::string_view note) {
  platform::ScreenBuffer& screen = Screen();
  const int row = LastRow(status);
  // The row's last cell is never written, so that the screen cannot scroll.
  const int width = status.InnerRight - status.InnerLeft;
  SelectWindow(status);
  screen.GotoXY(1, row);
  SetColours(kExitForeground, kExitBackground);
  screen.Write(Blanks(width));
  screen.GotoXY(1, row);
  std::string text = "Hit any key to continue";
  if (!note.empty()) text.append("  ").append(note);
  screen.Write(text.substr(0, static_cast<std::size_t>(width)));
  GetKey();
  CloseWindow(content);
  CloseWindow(status);
}

}  // namespace kinfolio
