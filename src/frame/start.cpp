/*
 * Takes a span of arguments, ignores it and returns at once.
 */
#include "frame/start.h"

namespace kinfolio {

void RunProgram(std::span<const std::string_view>) {}

}  // namespace kinfolio
