// The speaker as the terminal bell, the tone's length kept as a wait.

#include "platform/bell_speaker.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/module_terminal.h"
#include "platform/signals.h"

namespace kinfolio::platform {

bool TerminalBell::Ring() {
  if (terminal_.Started()) {
    terminal_.Ring();
    return true;
  }
  if (isatty(STDOUT_FILENO) != 0) {
    line_.Write("\a");
    line_.Flush();
    return true;
  }
  return false;
}

bool TerminalBell::KeysFromTerminal() {
  return terminal_.Started();
}

bool TerminalBell::Wait(int milliseconds) {
  if (milliseconds <= 0) return true;
  if (!terminal_.Started()) {
    // The line output reads no keys: only an end asked for cuts the wait short.
    timespec rest{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&rest, &rest) != 0) {
      if (errno != EINTR || EndRequested()) return false;
    }
    return true;
  }
  // The keyboard had nothing waiting when the tone began, so input on the terminal is a new key.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return true;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&input, 1, static_cast<int>(left));
    if (ready > 0) return false;
    if (ready < 0 && (errno != EINTR || EndRequested())) return false;
  }
}

void BellSpeaker::Play(std::span<const Tone> tones) {
  int milliseconds = 0;
  bool sounding = false;
  for (const Tone& tone : tones) {
    if (tone.milliseconds > 0) milliseconds += tone.milliseconds;
    if (tone.hertz > 0) sounding = true;
  }
  // Nothing to hear, or the run is ending: nothing to wait for.
  if (!sounding || EndRequested()) return;
  const bool keyed = bell_.KeysFromTerminal();
  if (keyed && keyboard_.KeyWaiting()) return;
  if (!in_burst_ && !bell_.Ring()) return;  // nobody to hear it (a report piped to mail)
  const bool whole = bell_.Wait(milliseconds);
  in_burst_ = keyed && !whole;
}

}  // namespace kinfolio::platform
