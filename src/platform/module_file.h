#pragma once
// The program's modules (the curses module, the ICU module): shared objects in a library folder
// beside the program's, loaded only when a mode needs them, and only from where nobody but root
// and the program's owner can change them.

#include <string>
#include <string_view>

namespace kinfolio::platform {

// Opens the module `file_name` ("kinfolio-curses.so") and returns its symbol `entry`, or
// nullptr with `reason` saying why there is none (naming the module as `what`, "the curses
// module"). The installed program opens the install's module; any other (the build tree, an
// unpacked package, a copy) the one beside it, or the installed one when there is none beside
// it. Whichever it is, the file and every folder on the way to it must belong to root or to the
// program's owner and be writable by nobody else, or nothing is loaded.
void* OpenModuleEntry(std::string_view file_name, std::string_view what, const char* entry,
                      std::string& reason);

}  // namespace kinfolio::platform
