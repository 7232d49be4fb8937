/*
 * Looks a terminal type up in terminfo and returns the reason it cannot be used, or nothing.
 */
#include "platform/terminfo_probe.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace kinfolio::platform {

namespace {
bool HasCapability(const char* name) {
  char* value = tigetstr(name);
  // tigetstr gives null for an absent capability and -1 for a name that is no string capability.
  return value != nullptr && value != reinterpret_cast<char*>(-1);
}
}  // namespace

std::optional<std::string> CheckTerminalType(const char* term) {
  if (term == nullptr || *term == '\0') {
    return "TERM is not set";
  }
  int status = 0;
  // Passing a status pointer makes setupterm return its error instead of ending the process.
  if (setupterm(term, STDOUT_FILENO, &status) != OK) {
    return std::string("the terminal type \"") + term + "\" is unknown";
  }
  const bool addressable = HasCapability("cup");
  del_curterm(cur_term);
  if (!addressable) {
    return std::string("the terminal type \"") + term + "\" cannot move the cursor";
  }
  return std::nullopt;
}

}  // namespace kinfolio::platform
