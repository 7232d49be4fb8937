// The speaker as the terminal bell, the tone's length kept as a wait.

#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/real_services.h"
#include "platform/signals.h"

namespace kinfolio::platform {

void BellSpeaker::Play(std::span<const Tone> tones) {
  long milliseconds = 0;
  bool sounding = false;
  for (const Tone& tone : tones) {
    if (tone.milliseconds > 0) milliseconds += tone.milliseconds;
    if (tone.hertz > 0) sounding = true;
  }
  bool rang = false;
  if (sounding) {
    if (terminal_.Started()) {
      terminal_.Ring();
      rang = true;
    } else if (isatty(STDOUT_FILENO) != 0) {
      WriteAll(STDOUT_FILENO, "\a");
      rang = true;
    }
  }
  // Without a terminal there is nobody to hear the tone, so there is nothing to wait for
  // (a report piped to mail is not slowed down by its greetings).
  if (!rang) return;
  timespec rest{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  // A signal cuts the wait short only when it asks for the end of the run.
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR && !EndRequested()) {
  }
}

}  // namespace kinfolio::platform
