#pragma once
// The screen terminal of interactive mode on ncursesw, and the keyboard read from it. They live in
// the curses module; the program reaches them through ModuleTerminal and ModuleKeyboard.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/colour_map.h"
#include "platform/keys.h"
#include "platform/services.h"

struct screen;  // ncurses' SCREEN

namespace kinfolio::platform {

class ScreenFit;

// The one terminal of the process, as ncurses has one; its settings before Start are kept by
// terminal_ncurses.cpp.
class CursesTerminal : public ScreenTerminal {
 public:
  std::optional<std::string> Start() override;
  void Present() override;
  void Stop() override;

  bool Started() const { return started_; }
  // The terminal is too small for the screen, which the size notice stands in for.
  bool TooSmall() const;
  // Paints the whole screen anew (after the terminal changed size).
  void Redraw();
  // Rings the terminal bell; only while started.
  void Ring();

 private:
  void DrawCells(const ScreenFit& fit);
  void PlaceCursor(bool visible, int column, int row);

  ::screen* screen_ = nullptr;
  bool started_ = false;
  ColourDepth depth_ = ColourDepth::kNone;
  std::array<char32_t, 256> glyphs_{};
  int bells_seen_ = 0;
  bool showing_notice_ = false;
  bool repaint_ = true;
  int cursor_state_ = -1;  // what curs_set was last given
  bool keys_defined_ = false;
};

class CursesKeyboard : public Keyboard {
 public:
  explicit CursesKeyboard(CursesTerminal& terminal) : terminal_(terminal) {}
  KeyByte ReadByte() override;
  bool KeyWaiting() override;
  ReadStatus WaitForKey() override;
  // Reads the keys the terminal has sent, without waiting, and tells whether the user's abort
  // key (Ctrl-C, Ctrl-Break) is among them, or an end was asked for, or the terminal is gone.
  // The abort key is then the next key read; the keys typed before it are dropped. Used where
  // the program waits for something other than a key (a stalled printer).
  bool AbortKeyTyped();

 private:
  enum class Fill { kKey, kNothing, kAbort, kGone };
  // Reads terminal input until one PC key is queued; waits for input only when `wait` is set.
  Fill FillPending(bool wait);
  // The key that an Esc just read begins: Esc itself, or Alt and the key that followed it.
  KeyPair ReadAfterEsc();
  void Push(std::uint8_t byte);
  // Drops the oldest key (both bytes of an extended key).
  void DropOldestKey();

  CursesTerminal& terminal_;
  std::array<std::uint8_t, 8> pending_{};
  std::size_t pending_head_ = 0;
  std::size_t pending_count_ = 0;
};

}  // namespace kinfolio::platform
