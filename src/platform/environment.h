#pragma once
// The process environment as the platform itself reads it (the printer's setting, and the real
// Environment service); the layers above read it through Sys().environment.

#include <string>
#include <string_view>

namespace kinfolio::platform {

// The value of the environment variable `name`, matched exactly; empty when it is not set.
std::string EnvironmentValue(std::string_view name);

}  // namespace kinfolio::platform
