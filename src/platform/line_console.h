#pragma once
// Line output on standard output and standard error, and the pause key of the report.

#include <optional>
#include <string>
#include <string_view>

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

class PosixLineConsole : public LineConsole {
 public:
  // `output_was_closed`: standard output was closed when the program started and holds only a
  // stand-in on /dev/null, so that no file takes its number; WriteData then fails.
  explicit PosixLineConsole(bool output_was_closed = false)
      : output_was_closed_(output_was_closed) {}
  void Write(std::string_view bytes) override;
  void WriteError(std::string_view bytes) override;
  bool WriteData(std::string_view bytes) override;
  void SetColours(int foreground, int background) override;
  void ResetColours() override;
  bool CanPause() override;
  KeyByte ReadPauseKey() override;

 private:
  bool ColoursOn();
  std::optional<bool> colours_on_;
  bool output_was_closed_;
};

}  // namespace kinfolio::platform
