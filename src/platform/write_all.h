#pragma once
// Writing a whole buffer to a file descriptor.

#include <string_view>

namespace kinfolio::platform {

// Writes all the bytes to the file descriptor, through short writes and EINTR; false on failure
// or when a signal asking for the end of the run interrupts it.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace kinfolio::platform
