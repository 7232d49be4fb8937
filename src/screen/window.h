#pragma once
// Rectangular text windows on the 80x25 screen: define, open (clear, frame, title), select and
// close. Windows are not stacked; callers redraw what they need.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/screen_buffer.h"

namespace kinfolio {

// The console screen in force (the in-memory PC screen).
platform::ScreenBuffer& Screen();

struct TextWindow {
  std::uint8_t OuterLeft = 0;
  std::uint8_t OuterTop = 0;
  std::uint8_t OuterRight = 0;
  std::uint8_t OuterBottom = 0;
  std::uint8_t InnerLeft = 0;
  std::uint8_t InnerTop = 0;
  std::uint8_t InnerRight = 0;
  std::uint8_t InnerBottom = 0;
  std::uint8_t TextColour = 0;
  std::uint8_t Background = 0;
  std::uint8_t FrameColour = 0;  // equal to Background: no frame
  std::string Title;
};

// Foreground 16 and up blinks in foreground % 16; the background is taken modulo 8.
void SetColours(int foreground, int background);
// Makes the window's text colour and background the current colours.
void UseWindowColours(const TextWindow& w);
// The colours of the screen at start (light grey on black, no blink).
void UseStartupColours();

// Where a window stands and how it looks: its outer rectangle in screen columns and rows (1-based)
// and its colours. A frame colour equal to the background means no frame.
struct WindowLayout {
  std::uint8_t Left = 0;
  std::uint8_t Top = 0;
  std::uint8_t Right = 0;
  std::uint8_t Bottom = 0;
  std::uint8_t TextColour = 0;
  std::uint8_t Background = 0;
  std::uint8_t FrameColour = 0;
};

// Sets up `w` on the outer rectangle given; a frame (frame_colour other than background) puts the
// inner rectangle two columns and one row inside it. Opens the window at once when `open_now`.
void DefineWindow(TextWindow& w, std::string_view title, int left, int top, int right, int bottom,
                  int text_colour, int background, int frame_colour, bool open_now);
// The same, with the rectangle and colours of a layout.
void DefineWindow(TextWindow& w, std::string_view title, const WindowLayout& layout, bool open_now);
// Clears the outer rectangle, draws frame and title, selects the inner rectangle.
void OpenWindow(const TextWindow& w);
// Makes the inner rectangle the console window with the window's colours; draws nothing.
void SelectWindow(const TextWindow& w);
// Blanks the outer rectangle in the start-up colours; the whole screen becomes the window.
void CloseWindow(const TextWindow& w);

}  // namespace kinfolio
