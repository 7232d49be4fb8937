#include "platform/curses/terminfo_probe.h"

#include <curses.h>
#include <term.h>

namespace kinfolio::platform {

const char* StringCapability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
  return value;
}

}  // namespace kinfolio::platform
