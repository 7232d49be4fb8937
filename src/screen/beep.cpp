/*
 * Hands a sequence of one fixed tone to the platform's speaker service.
 */
#include "screen/beep.h"

#include <array>

#include "platform/services.h"

namespace kinfolio {

void Beep() {
  constexpr std::array<platform::Tone, 1> kBeep{platform::Tone{220, 200}};
  platform::Sys().speaker->Play(kBeep);
}

}  // namespace kinfolio
