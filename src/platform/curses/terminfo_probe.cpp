/*
 * Tries out a terminal type by loading its terminfo entry, asking for cursor addressing and
 * unloading it again.
 */
#include "platform/curses/terminfo_probe.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace kinfolio::platform {

std::optional<std::string> CheckTerminalType(const char* term) {
  if (term == nullptr || *term == '\0') {
    return "TERM is not set";
  }
  int status = 0;
  // With a status pointer given, setupterm returns its error instead of printing it and exiting.
  if (setupterm(term, STDOUT_FILENO, &status) != OK) {
    return std::string("the terminal type \"") + term + "\" is unknown";
  }
  const bool addressable = StringCapability("cup") != nullptr;
  // Only after the lookup: tigetstr reads the entry this frees.
  del_curterm(cur_term);
  if (!addressable) {
    return std::string("the terminal type \"") + term + "\" cannot move the cursor";
  }
  return std::nullopt;
}

const char* StringCapability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
  return value;
}

}  // namespace kinfolio::platform
