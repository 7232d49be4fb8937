#include "screen/window.h"

#include <algorithm>
#include <string>

#include "platform/services.h"

namespace kinfolio {

namespace {

// CP437 frame glyphs (double lines).
constexpr char kTopLeft = static_cast<char>(201);
constexpr char kTopRight = static_cast<char>(187);
constexpr char kBottomLeft = static_cast<char>(200);
constexpr char kBottomRight = static_cast<char>(188);
constexpr char kHorizontal = static_cast<char>(205);
constexpr char kVertical = static_cast<char>(186);

constexpr int kTitleColour = 15;
constexpr std::size_t kMaxTitle = 255;

bool HasFrame(const TextWindow& w) {
  return w.FrameColour != w.Background;
}

void SelectRect(int left, int top, int right, int bottom) {
  Screen().SetWindow(left, top, right, bottom);
}

void SelectOuter(const TextWindow& w) {
  SelectRect(w.OuterLeft, w.OuterTop, w.OuterRight, w.OuterBottom);
}

void SelectInner(const TextWindow& w) {
  SelectRect(w.InnerLeft, w.InnerTop, w.InnerRight, w.InnerBottom);
}

void SelectWholeScreen() {
  SelectRect(1, 1, platform::kScreenColumns, platform::kScreenRows);
}

// Writes one glyph at a screen position; the whole screen is the console window.
void PutGlyph(int column, int row, char glyph) {
  Screen().GotoXY(column, row);
  Screen().Write(std::string_view(&glyph, 1));
}

// Draws the double-line frame in the current colours: top edge, right side downwards, bottom edge,
// left side upwards.
void DrawFrame(const TextWindow& w) {
  const int left = w.OuterLeft;
  const int top = w.OuterTop;
  const int right = w.OuterRight;
  const int bottom = w.OuterBottom;
  const std::string edge(static_cast<std::size_t>(std::max(right - left - 1, 0)), kHorizontal);
  platform::ScreenBuffer& screen = Screen();

  screen.GotoXY(left, top);
  screen.Write(std::string(1, kTopLeft) + edge + kTopRight);
  for (int row = top + 1; row <= bottom - 1; ++row) PutGlyph(right, row, kVertical);
  screen.GotoXY(left, bottom);
  screen.Write(std::string(1, kBottomLeft) + edge + kBottomRight);
  for (int row = bottom - 1; row >= top + 1; --row) PutGlyph(left, row, kVertical);
}

// Column (relative to the outer rectangle) at which a title of `length` cells starts.
int TitleColumn(int length, int left, int right) {
  return (right - left + 1) / 2 - length / 2;
}

// Writes the title with a blank on each side, centred in the top row of the outer rectangle,
// which is the console window. A title too wide for the window is cut at its right edge.
void DrawTitle(const TextWindow& w) {
  const int width = w.OuterRight - w.OuterLeft + 1;
  const int length = static_cast<int>(w.Title.size());
  const int column = std::max(TitleColumn(length + 2, w.OuterLeft, w.OuterRight), 1);
  const std::string text = " " + w.Title + " ";
  platform::ScreenBuffer& screen = Screen();
  screen.SetForeground(kTitleColour);
  screen.GotoXY(column, 1);
  screen.Write(std::string_view(text).substr(0, static_cast<std::size_t>(width - column + 1)));
}

// Clears, frames and titles the window; the outer rectangle is left as the console window.
void DrawWindow(const TextWindow& w) {
  platform::ScreenBuffer& screen = Screen();
  SelectOuter(w);
  screen.SetBackground(w.Background);
  screen.ClearWindow();
  screen.SetForeground(w.FrameColour);
  if (HasFrame(w)) {
    SelectWholeScreen();
    DrawFrame(w);
    SelectOuter(w);
    DrawTitle(w);
  }
  UseWindowColours(w);
}

}  // namespace

platform::ScreenBuffer& Screen() {
  return *platform::Sys().screen;
}

void SetColours(int foreground, int background) {
  Screen().SetForeground(foreground);
  Screen().SetBackground(background);
}

void UseWindowColours(const TextWindow& w) {
  SetColours(w.TextColour, w.Background);
}

void UseStartupColours() {
  Screen().SetAttribute(platform::kStartupAttribute);
}

void DefineWindow(TextWindow& w, std::string_view title, int left, int top, int right, int bottom,
                  int text_colour, int background, int frame_colour, bool open_now) {
  w = TextWindow{};
  const auto byte = [](int value) { return static_cast<std::uint8_t>(value); };
  w.OuterLeft = w.InnerLeft = byte(left);
  w.OuterTop = w.InnerTop = byte(top);
  w.OuterRight = w.InnerRight = byte(right);
  w.OuterBottom = w.InnerBottom = byte(bottom);
  if (frame_colour != background) {
    w.InnerLeft = byte(left + 2);
    w.InnerRight = byte(right - 2);
    // A framed window of fewer than four rows keeps at least one inner row inside it: with two
    // rows that is the bottom frame row.
    w.InnerTop = byte(std::min(top + 1, bottom));
    w.InnerBottom = byte(std::max(bottom - 1, static_cast<int>(w.InnerTop)));
  }
  w.TextColour = byte(text_colour);
  w.Background = byte(background);
  w.FrameColour = byte(frame_colour);
  w.Title = std::string(title.substr(0, kMaxTitle));
  if (open_now) OpenWindow(w);
}

void DefineWindow(TextWindow& w, std::string_view title, const WindowLayout& layout,
                  bool open_now) {
  DefineWindow(w, title, layout.Left, layout.Top, layout.Right, layout.Bottom, layout.TextColour,
               layout.Background, layout.FrameColour, open_now);
}

void OpenWindow(const TextWindow& w) {
  DrawWindow(w);
  SelectInner(w);
  Screen().GotoXY(1, 1);
}

void SelectWindow(const TextWindow& w) {
  SelectInner(w);
  UseWindowColours(w);
}

void CloseWindow(const TextWindow& w) {
  SelectOuter(w);
  UseStartupColours();
  Screen().ClearWindow();
  SelectWholeScreen();
}

}  // namespace kinfolio
