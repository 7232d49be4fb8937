// Line output on standard output and standard error, and the pause key of the report.

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/colour_map.h"
#include "platform/line_console.h"
#include "platform/signals.h"
#include "platform/write_all.h"
#include "text/cp437.h"

namespace kinfolio::platform {

bool LineColoursWanted(bool stdout_is_terminal, const char* no_color) {
  return stdout_is_terminal && (no_color == nullptr || *no_color == '\0');
}

namespace {

// A write held up by a full pipe gives way when the run is asked to end.
const WriteRules kLineRules{.yield_to_end = true};

// Held output beyond this goes out at once: far more than a report of a full book.
constexpr std::size_t kMaxHeld = 32 * 1024;

bool ActsOrPrints(std::uint8_t byte) {
  return (byte >= 32 && byte < 127) || byte == 7 || byte == 8 || byte == 10 || byte == 13;
}

// The bytes that act or print as they are, and bytes from 128 up too when `pass_high`; every
// other byte as the UTF-8 of its CP437 glyph.
std::string VisibleText(std::string_view bytes, bool pass_high) {
  std::string text;
  text.reserve(bytes.size());
  // The bytes that pass as they are go in runs, each other byte on its own.
  std::size_t run = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (ActsOrPrints(byte) || (pass_high && byte >= 128)) continue;
    text.append(bytes.substr(run, i - run));
    AppendUtf8(text, kCp437Unicode[byte]);
    run = i + 1;
  }
  text.append(bytes.substr(run));
  return text;
}

}  // namespace

std::string LineText(std::string_view bytes) {
  return VisibleText(bytes, false);
}

std::string ErrorText(std::string_view bytes) {
  return VisibleText(bytes, true);
}

void HeldOutput::AddColours(int foreground, int background) {
  const std::pair<int, int> wanted{foreground, background};
  if (colours_ == wanted) return;
  colours_ = wanted;
  bytes_.append(SgrFor(foreground, background));
}

void HeldOutput::AddReset() {
  if (!colours_) return;
  colours_.reset();
  bytes_.append(kSgrReset);
}

PosixLineConsole::~PosixLineConsole() {
  Flush();
}

bool PosixLineConsole::ColoursOn() {
  if (!colours_on_) {
    colours_on_ = LineColoursWanted(isatty(out_) != 0, std::getenv("NO_COLOR"));
  }
  return *colours_on_;
}

void PosixLineConsole::FlushIfDue() {
  // A run that an end signal ends at once (export, import) would lose what is held.
  if (held_.Size() >= kMaxHeld || EndsAtOnceOnSignal()) Flush();
}

void PosixLineConsole::Flush() {
  if (held_.Size() > 0) WriteAll(out_, held_.Take(), kLineRules);
}

void PosixLineConsole::Write(std::string_view bytes) {
  held_.Add(LineText(bytes));
  FlushIfDue();
}

void PosixLineConsole::WriteError(std::string_view bytes) {
  Flush();
  WriteAll(err_, ErrorText(bytes), kLineRules);
}

bool PosixLineConsole::WriteData(std::string_view bytes) {
  Flush();
  // A product written to the stand-in would be lost without a word.
  if (output_was_closed_) return false;
  return WriteAll(out_, bytes);
}

void PosixLineConsole::SetColours(int foreground, int background) {
  if (!ColoursOn()) return;
  held_.AddColours(foreground, background);
  FlushIfDue();
}

void PosixLineConsole::ResetColours() {
  if (!ColoursOn()) return;
  held_.AddReset();
  FlushIfDue();
}

bool PosixLineConsole::CanPause() {
  if (!can_pause_) can_pause_ = isatty(in_) != 0 && isatty(out_) != 0;
  return *can_pause_;
}

KeyByte PosixLineConsole::ReadPauseKey() {
  Flush();
  if (EndRequested()) return {ReadStatus::kAbort, 0, EndSignal()};
  if (TerminalGone()) return {ReadStatus::kGone, 0};
  termios saved{};
  if (tcgetattr(in_, &saved) != 0) return {ReadStatus::kGone, 0};
  termios raw = saved;
  // No echo, no line editing, no signals from keys, Enter as 13: the pause sees every key as a
  // byte (Ctrl-C as 3) and decides itself. A signal sent to the program ends the wait.
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  KeyWaitSignals signals;
  tcsetattr(in_, TCSANOW, &raw);
  KeyByte key{ReadStatus::kGone, 0};
  for (;;) {
    if (EndRequested()) {
      key = {ReadStatus::kAbort, 0, EndSignal()};
      break;
    }
    if (TerminalGone()) break;
    // After a stop (SIGTSTP) and fg the shell hands the terminal back in its own mode.
    if (signals.Continued()) tcsetattr(in_, TCSANOW, &raw);
    if (!signals.WaitForInput(in_)) {
      if (errno == EINTR) continue;
      MarkTerminalGone();
      break;
    }
    unsigned char byte = 0;
    const ssize_t n = read(in_, &byte, 1);
    if (n == 1) {
      key = {ReadStatus::kByte, byte};
      break;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    MarkTerminalGone();
    break;
  }
  tcsetattr(in_, TCSANOW, &saved);
  return key;
}

}  // namespace kinfolio::platform
