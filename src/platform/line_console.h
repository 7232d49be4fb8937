#pragma once
// Line output on standard output and standard error, and the pause key of the report.

#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/services.h"

namespace kinfolio::platform {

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

// The bytes for standard output that wait for the next flush. A colour is added only where it
// differs from the one in force, so a run of lines in one colour sends it once.
class HeldOutput {
 public:
  // Adds bytes as they are to go out.
  void Add(std::string_view bytes) { bytes_.append(bytes); }
  // Adds the SGR sequence of PC colours `foreground` on `background`, unless they are in force.
  void AddColours(int foreground, int background);
  // Adds the reset to the start-up colours, unless they are in force.
  void AddReset();
  std::size_t Size() const { return bytes_.size(); }
  // Hands over the held bytes and holds none; the colours in force stay known.
  std::string Take() { return std::exchange(bytes_, {}); }

 private:
  std::string bytes_;
  // The colours last added; none while the start-up colours are in force.
  std::optional<std::pair<int, int>> colours_;
};

// Standard output is held (HeldOutput) and written in one piece at a pause, before a write to
// standard error or of data, when much is held, and at Flush: few writes, in the order made.
// While an end signal ends the process at once (EndAtOnceOnSignal), nothing is held.
class PosixLineConsole : public LineConsole {
 public:
  // `output_was_closed`: standard output was closed when the program started and holds only a
  // stand-in on /dev/null, so that no file takes its number; WriteData then fails.
  explicit PosixLineConsole(bool output_was_closed = false)
      : output_was_closed_(output_was_closed) {}
  // A console on other descriptors than standard input, output and error (tests).
  PosixLineConsole(int in, int out, int err) : in_(in), out_(out), err_(err) {}
  PosixLineConsole(const PosixLineConsole&) = delete;
  PosixLineConsole& operator=(const PosixLineConsole&) = delete;
  ~PosixLineConsole() override;

  void Write(std::string_view bytes) override;
  void WriteError(std::string_view bytes) override;
  bool WriteData(std::string_view bytes) override;
  void SetColours(int foreground, int background) override;
  void ResetColours() override;
  bool CanPause() override;
  KeyByte ReadPauseKey() override;
  void Flush() override;

 private:
  bool ColoursOn();
  void FlushIfDue();
  int in_ = STDIN_FILENO;
  int out_ = STDOUT_FILENO;
  int err_ = STDERR_FILENO;
  std::optional<bool> colours_on_;
  std::optional<bool> can_pause_;  // asked once: the descriptors stay what they are
  bool output_was_closed_ = false;
  HeldOutput held_;
};

}  // namespace kinfolio::platform
