#include "frame/fatal.h"

#include <string>

#include "platform/program_end.h"
#include "platform/services.h"
#include "screen/message.h"
#include "store/book.h"

namespace kinfolio {

void FatalExit(std::string_view message) {
  platform::Sys().line->WriteError(std::string(message) + "\n");
  platform::EndProgram();
}

void InteractiveFatalExit(std::string_view message) {
  ShowError(message, true);
  // The interactive exit handler must not write the book back after a fatal error.
  ModifiedFlag = false;
  platform::EndProgram();
}

}  // namespace kinfolio
