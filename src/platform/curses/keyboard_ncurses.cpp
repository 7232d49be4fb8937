// The keyboard of interactive mode: terminal keys read through ncursesw and handed out as the
// PC delivers them, one byte per read.

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/curses/curses_terminal.h"
#include "platform/key_decode.h"
#include "platform/signals.h"

namespace kinfolio::platform {

namespace {

// True when an error of a read means the terminal can no longer be read.
bool LostTerminal(int error) {
  return error == EIO || error == EBADF || error == ENXIO;
}

// Waits until the terminal has input; false when it is gone (hang-up, end of input, error).
// Returns true as well when a signal ended the wait.
bool WaitForInput() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, -1) < 0) return errno == EINTR;
  if ((input.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
  int available = 0;
  // Readable with nothing to read is the end of input.
  if (ioctl(STDIN_FILENO, FIONREAD, &available) == 0 && available == 0) return false;
  return true;
}

}  // namespace

void CursesKeyboard::Push(std::uint8_t byte) {
  if (pending_count_ == pending_.size()) return;
  pending_[(pending_head_ + pending_count_) % pending_.size()] = byte;
  ++pending_count_;
}

void CursesKeyboard::DropOldestKey() {
  if (pending_count_ == 0) return;
  const std::size_t bytes = pending_[pending_head_] == 0 && pending_count_ > 1 ? 2 : 1;
  pending_head_ = (pending_head_ + bytes) % pending_.size();
  pending_count_ -= bytes;
}

KeyPair CursesKeyboard::ReadAfterEsc() {
  // ncurses has waited the escape delay for the rest of a sequence; what came in that time and
  // is no key of the terminal's is waiting now.
  wint_t next = 0;
  const int result = wget_wch(stdscr, &next);
  if (result == KEY_CODE_YES && next == KEY_RESIZE) {
    terminal_.Redraw();
    return PairOf(Key::Esc);
  }
  if (result != OK && result != KEY_CODE_YES) return PairOf(Key::Esc);
  return DecodeAltKey({result == KEY_CODE_YES, static_cast<std::uint32_t>(next)});
}

CursesKeyboard::Fill CursesKeyboard::FillPending(bool wait) {
  if (!terminal_.Started()) return Fill::kGone;
  for (;;) {
    if (EndRequested()) return Fill::kAbort;
    if (TerminalGone()) return Fill::kGone;
    wint_t input = 0;
    errno = 0;
    const int result = wget_wch(stdscr, &input);
    if (result == KEY_CODE_YES && input == KEY_RESIZE) {
      terminal_.Redraw();
      continue;
    }
    if (result == OK || result == KEY_CODE_YES) {
      const TerminalKey key{result == KEY_CODE_YES, static_cast<std::uint32_t>(input)};
      const auto pair =
          key.function_key || key.code != 27 ? DecodeTerminalKey(key) : ReadAfterEsc();
      if (!pair) continue;
      // Behind the size notice nothing is shown to act on; only the interrupt key still counts.
      if (terminal_.TooSmall() && pair->ch != PairOf(Key::CtrlC).ch) continue;
      Push(pair->ch);
      if (pair->ch == 0) Push(pair->scan);
      return Fill::kKey;
    }
    if (LostTerminal(errno)) {
      MarkTerminalGone();
      return Fill::kGone;
    }
    if (!wait) return Fill::kNothing;
    if (!WaitForInput()) {
      MarkTerminalGone();
      return Fill::kGone;
    }
  }
}

KeyByte CursesKeyboard::ReadByte() {
  const ReadStatus status = WaitForKey();
  if (status != ReadStatus::kByte) return {status, 0};
  const std::uint8_t byte = pending_[pending_head_];
  pending_head_ = (pending_head_ + 1) % pending_.size();
  --pending_count_;
  return {ReadStatus::kByte, byte};
}

bool CursesKeyboard::KeyWaiting() {
  if (pending_count_ > 0) return true;
  // An abort or a lost terminal is answered at once by the next read.
  if (FillPending(false) != Fill::kNothing) return true;
  terminal_.Present();
  return false;
}

bool CursesKeyboard::AbortKeyTyped() {
  constexpr std::uint8_t kCtrlC = 3;
  for (;;) {
    for (std::size_t i = 0; i < pending_count_; ++i) {
      const std::uint8_t ch = pending_[(pending_head_ + i) % pending_.size()];
      const bool extended = ch == 0 && i + 1 < pending_count_;
      // Ctrl-Break is the empty key: zero character, zero scan code.
      if (ch == kCtrlC || (extended && pending_[(pending_head_ + i + 1) % pending_.size()] == 0)) {
        pending_head_ = 0;
        pending_count_ = 0;
        Push(kCtrlC);
        return true;
      }
      if (extended) ++i;
    }
    // Room for one more key of two bytes: the oldest keys give way.
    while (pending_count_ + 2 > pending_.size()) DropOldestKey();
    switch (FillPending(false)) {
      case Fill::kKey:
        break;
      case Fill::kNothing:
        return false;
      case Fill::kAbort:
      case Fill::kGone:
        return true;
    }
  }
}

ReadStatus CursesKeyboard::WaitForKey() {
  if (pending_count_ > 0) return ReadStatus::kByte;
  // Keys already typed (a paste) are handed out without drawing the screen between them; the
  // screen is presented before a read that has to wait.
  Fill fill = FillPending(false);
  if (fill == Fill::kNothing) {
    terminal_.Present();
    fill = FillPending(true);
  }
  switch (fill) {
    case Fill::kKey:
      return ReadStatus::kByte;
    case Fill::kAbort:
      return ReadStatus::kAbort;
    case Fill::kGone:
    case Fill::kNothing:
      break;
  }
  return ReadStatus::kGone;
}

}  // namespace kinfolio::platform
