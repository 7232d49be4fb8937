#include "platform/program_end.h"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "platform/services.h"

namespace kinfolio::platform {

namespace {
constexpr std::size_t kMaxHandlers = 8;
std::array<ExitHandler, kMaxHandlers> handlers{};
std::size_t handler_count = 0;
bool running = false;
}  // namespace

void InstallExitHandler(ExitHandler handler) {
  if (handler_count < kMaxHandlers) handlers[handler_count++] = handler;
}

void EndProgram(ExitStatus status) {
  if (!running) {
    running = true;
    // Each handler is taken off the chain before it runs, so it runs at most once even when it
    // ends the program itself.
    while (handler_count > 0) {
      const ExitHandler handler = handlers[--handler_count];
      handler();
    }
  }
  running = false;
  handler_count = 0;
  if (Sys().line != nullptr) Sys().line->Flush();
  if (Sys().terminal != nullptr) Sys().terminal->Stop();
  Sys().terminator->Finish(status);
  std::abort();  // Finish never returns
}

void FatalExit(std::string_view message, ExitStatus status) {
  Sys().line->WriteError(std::string(message) + "\n");
  EndProgram(status);
}

bool RunningExitHandlers() {
  return running;
}

void ResetExitHandlers() {
  handler_count = 0;
  running = false;
}

}  // namespace kinfolio::platform
