#pragma once
// The process environment.

#include <string>
#include <string_view>

namespace kinfolio::platform {

// The value of the environment variable `name`, matched exactly; empty when it is not set.
std::string EnvironmentValue(std::string_view name);

}  // namespace kinfolio::platform
