#pragma once
// Writing a whole buffer to a file descriptor: the one loop behind the line output, the printer
// and the data file, which differ only in the rules below.

#include <cstddef>
#include <functional>
#include <string_view>

namespace kinfolio::platform {

// How a write goes on where the descriptor does not take all the bytes at once.
struct WriteRules {
  // The call that writes, as write(2); nullptr is write(2) itself. The data file's writes go
  // through FileCalls, so that a test can make them fail.
  long (*write)(int fd, const void* bytes, std::size_t count) = nullptr;
  // Once the run is asked to end, a write that a signal interrupts or that finds the descriptor
  // full gives up, so that a stuck pipe or printer cannot hold up the end. Otherwise an
  // interrupted write is simply made again.
  bool yield_to_end = false;
  // For a non-blocking descriptor that is full: `wait_for_room(fd, milliseconds)` waits up to
  // what is left of `stall_milliseconds` since the last bytes were taken, and false from it
  // gives up. Without it a full descriptor is a failure.
  int stall_milliseconds = 0;
  std::function<bool(int fd, int milliseconds)> wait_for_room = nullptr;
};

// Writes all the bytes to `fd` through short writes; false on an error of the write, on a write
// that takes nothing, and where `rules` give up.
bool WriteAll(int fd, std::string_view bytes, const WriteRules& rules = {});

}  // namespace kinfolio::platform
