#include "platform/colour_map.h"

namespace kinfolio::platform {

std::string SgrFor(int foreground, int background) {
  const int pc = foreground & 0x0F;
  const int ansi = kPcToAnsi[pc & 7] + (pc >= 8 ? 90 : 30);
  std::string sgr = "\x1b[0;";
  if (foreground >= 16) sgr += "5;";
  sgr += std::to_string(ansi);
  sgr += ';';
  sgr += std::to_string(40 + kPcToAnsi[background & 7]);
  sgr += 'm';
  return sgr;
}

}  // namespace kinfolio::platform
