#pragma once
// The services of a Linux terminal: the screen through ncursesw, the keyboard from it, line
// output on standard output and error, the bell, the local clock and the process end.

#include <termios.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/colour_map.h"
#include "platform/services.h"

struct screen;  // ncurses' SCREEN

namespace kinfolio::platform {

// The glyph a terminal shows for a CP437 byte: its Unicode character in a UTF-8 locale, else the
// nearest ASCII character.
char32_t CellGlyph(std::uint8_t byte, bool utf8);

// The notice shown instead of the screen on a terminal smaller than 80x25.
std::string SizeNotice(int columns, int rows);

class CursesTerminal : public ScreenTerminal {
 public:
  std::optional<std::string> Start() override;
  void Present() override;
  void Stop() override;

  bool Started() const { return started_; }
  // Paints the whole screen anew (after the terminal changed size).
  void Redraw();
  // Rings the terminal bell; only while started.
  void Ring();

 private:
  void DrawCells();
  void PlaceCursor(bool visible, int column, int row);

  ::screen* screen_ = nullptr;
  bool started_ = false;
  termios saved_settings_{};
  ColourDepth depth_ = ColourDepth::kNone;
  std::array<char32_t, 256> glyphs_{};
  int bells_seen_ = 0;
  bool showing_notice_ = false;
  bool repaint_ = true;
  int cursor_state_ = -1;  // what curs_set was last given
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
  void Push(std::uint8_t byte);
  // Drops the oldest key (both bytes of an extended key).
  void DropOldestKey();

  CursesTerminal& terminal_;
  std::array<std::uint8_t, 8> pending_{};
  std::size_t pending_head_ = 0;
  std::size_t pending_count_ = 0;
};

// The SGR colours of the line console are used: standard output is a terminal and NO_COLOR is
// unset or empty.
bool LineColoursWanted(bool stdout_is_terminal, const char* no_color);

// CP437 line text as UTF-8. As on the PC console, 7, 8, 10 and 13 act as bell, backspace, line
// feed and carriage return; every other byte is shown as its glyph, so bytes from a data file
// can never reach the terminal as an escape sequence.
std::string LineText(std::string_view bytes);
// Message text for standard error. Its bytes from 128 up come from the command line and the
// environment (file names, arguments) in the user's own encoding and are passed on as they are;
// control bytes are made visible as in LineText.
std::string ErrorText(std::string_view bytes);

class PosixLineConsole : public LineConsole {
 public:
  void Write(std::string_view bytes) override;
  void WriteError(std::string_view bytes) override;
  void SetColours(int foreground, int background) override;
  void ResetColours() override;
  bool CanPause() override;
  KeyByte ReadPauseKey() override;

 private:
  bool ColoursOn();
  // Writes to standard output or error; after a failed write that stream is given up, so that
  // a closed or stuck pipe cannot hold the run.
  void Send(int fd, std::string_view bytes);
  std::optional<bool> colours_on_;
  bool output_failed_ = false;
  bool error_failed_ = false;
};

// The bell that stands for the speaker, and the wait that stands for a tone's length.
class Bell {
 public:
  virtual ~Bell() = default;
  // Rings the bell; false when nobody can hear it (no terminal).
  virtual bool Ring() = 0;
  // Waits up to `milliseconds`; a key that arrives, or an end asked for, cuts the wait short.
  // True when the whole time passed.
  virtual bool Wait(int milliseconds) = 0;
  // True while keys come from the screen terminal, so that Keyboard::KeyWaiting means something.
  virtual bool KeysFromTerminal() = 0;
};

// The interactive mode's bell on the screen terminal, else the bell character on standard output
// when it is a terminal.
class TerminalBell : public Bell {
 public:
  explicit TerminalBell(CursesTerminal& terminal) : terminal_(terminal) {}
  bool Ring() override;
  bool Wait(int milliseconds) override;
  bool KeysFromTerminal() override { return terminal_.Started(); }

 private:
  CursesTerminal& terminal_;
};

// The speaker as a bell that never holds up keys that are already there. A tone is skipped while
// a key is waiting; a tone whose wait a key cuts short starts a burst (a paste, a key held down),
// and the tones that follow in it wait without ringing until one wait passes in full. A paste of
// refused keys thus rings once and is read as fast as it comes.
class BellSpeaker : public Speaker {
 public:
  BellSpeaker(Bell& bell, Keyboard& keyboard) : bell_(bell), keyboard_(keyboard) {}
  void Play(std::span<const Tone> tones) override;

 private:
  Bell& bell_;
  Keyboard& keyboard_;
  bool in_burst_ = false;
};

class LocalClock : public Clock {
 public:
  Date Today() override;
};

class ProcessTerminator : public Terminator {
 public:
  [[noreturn]] void Finish(ExitStatus status) override;
};

// Writes all the bytes to the file descriptor, through short writes and EINTR; false on failure
// or when a signal asking for the end of the run interrupts it.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace kinfolio::platform
