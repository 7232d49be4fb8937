/*
 * Installs the platform services before anything uses them, runs the program on its arguments and
 * ends it normally.
 */
#include <string_view>
#include <vector>

#include "app/start.h"
#include "platform/program_end.h"
#include "platform/services.h"

int main(int argc, char** argv) {
  kinfolio::platform::InstallRealServices();
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  kinfolio::RunProgram(arguments);
  kinfolio::platform::EndProgram();
}
