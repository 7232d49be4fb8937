#include "screen/message.h"

#include <algorithm>
#include <string>

#include "screen/beep.h"
#include "screen/cursor.h"
#include "screen/keys.h"
#include "screen/window.h"
#include "text/text.h"

namespace kinfolio {

namespace {

// The message window's colours before SetMessageWindow: the whole screen in cyan on black.
TextWindow WholeScreenWindow() {
  TextWindow w;
  DefineWindow(w, "", 1, 1, platform::kScreenColumns, platform::kScreenRows, 3, 0, 0, false);
  return w;
}

const TextWindow& MessageWindow(const TextWindow* bound = nullptr) {
  static const TextWindow whole_screen = WholeScreenWindow();
  static const TextWindow* window = &whole_screen;
  if (bound != nullptr) window = bound;
  return *window;
}

// Row 25 of the message window; its last cell is never written, so that the screen cannot scroll.
constexpr int kMessageRow = 25;
constexpr int kMessageWidth = 79;

constexpr int kMessageForeground = 15;  // white
constexpr int kMessageBackground = 4;   // red
constexpr int kHighlightForeground = 0;
constexpr int kHighlightBackground = 15;

// Starts the message line: the message window, column 1 of row 25, white on red, the text fitted.
void WriteMessageLine(std::string_view text) {
  SelectWindow(MessageWindow());
  Screen().GotoXY(1, kMessageRow);
  SetColours(kMessageForeground, kMessageBackground);
  Screen().Write(FitText(text, kMessageWidth));
}

// Hides the cursor again and leaves the message line blank in the message window's colours.
void ClearMessageLine() {
  SetCursor(1);
  UseWindowColours(MessageWindow());
  Screen().GotoXY(1, kMessageRow);
  Screen().Write(Blanks(kMessageWidth));
}

// Writes one panel segment from the cursor; the control bytes switch colours and take no cell.
void WriteSegment(const KeyHelpPanel& panel, std::string_view segment) {
  SetColours(panel.Foreground, panel.Background);
  std::size_t run_start = 0;
  const auto flush = [&](std::size_t end) {
    if (end > run_start) Screen().Write(segment.substr(run_start, end - run_start));
    run_start = end + 1;
  };
  for (std::size_t i = 0; i < segment.size(); ++i) {
    if (segment[i] == kHighlightOn) {
      flush(i);
      SetColours(kHighlightForeground, kHighlightBackground);
    } else if (segment[i] == kHighlightOff) {
      flush(i);
      SetColours(panel.Foreground, panel.Background);
    }
  }
  flush(segment.size());
}

}  // namespace

void SetMessageWindow(const TextWindow& w) {
  MessageWindow(&w);
}

void ShowError(std::string_view text, bool beep) {
  std::string line = "Error: ";
  line.append(text);
  line.append(", any key to continue.");
  WriteMessageLine(line);
  if (beep) Beep();
  Screen().GotoXY(kMessageWidth, kMessageRow);
  SetCursor(0);
  GetKey();
  ClearMessageLine();
}

bool AskYesNo(std::string_view question) {
  WriteMessageLine(question);
  SetCursor(0);
  // Right after the question; a question cut at the line's end puts it on column 80.
  const int answer_column = std::min(static_cast<int>(question.size()), kMessageWidth) + 1;
  KeyCode answer = 0;
  do {
    Beep();
    Screen().GotoXY(answer_column, kMessageRow);
    answer = UpperKey(GetKey());
  } while (answer != 'Y' && answer != 'N');
  ClearMessageLine();
  return answer == 'Y';
}

void ShowKeyHelp(const KeyHelpPanel& panel) {
  const TextWindow& w = MessageWindow();
  const int first_row = w.InnerBottom - 2;
  const int second_row = w.InnerBottom - 1;
  const std::string row_of_blanks = Blanks(w.InnerRight - w.InnerLeft + 1);
  platform::ScreenBuffer& screen = Screen();

  SelectWindow(w);
  SetColours(panel.Foreground, panel.Background);
  screen.GotoXY(1, first_row);
  screen.Write(row_of_blanks);
  screen.GotoXY(1, second_row);
  screen.Write(row_of_blanks);

  screen.GotoXY(1, first_row);
  for (std::size_t i = 0; i < 3; ++i) WriteSegment(panel, panel.Segments[i]);
  screen.GotoXY(1, second_row);
  for (std::size_t i = 3; i < 5; ++i) WriteSegment(panel, panel.Segments[i]);
  UseWindowColours(w);
}

}  // namespace kinfolio
