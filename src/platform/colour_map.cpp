#include "platform/colour_map.h"

namespace kinfolio::platform {

std::string SgrFor(int foreground, int background) {
  const int pc = foreground & 0x0F;
  const int ansi = kPcToAnsi[pc & 7] + (pc >= 8 ? 90 : 30);
  std::string sgr = "\x1b[0;";
  if (foreground >= 16) sgr += "5;";
  sgr += std::to_string(ansi);
  sgr += ';';
  // Black, the PC's own background, is the terminal's default one, so that the lines read well
  // on a light theme too.
  const int pc_background = background & 7;
  sgr += pc_background == 0 ? "49" : std::to_string(40 + kPcToAnsi[pc_background]);
  sgr += 'm';
  return sgr;
}

}  // namespace kinfolio::platform
