#include "platform/write_all.h"

#include <unistd.h>

#include <cerrno>

#include "platform/signals.h"

namespace kinfolio::platform {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      // A write held up by a full pipe gives way when the run is asked to end.
      if (errno == EINTR && !EndRequested()) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace kinfolio::platform
