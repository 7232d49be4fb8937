/*
 * Keeps offering the unwritten rest of the buffer and sorts each failed call into trying again,
 * waiting for room or giving up. The deadline starts afresh whenever bytes are taken, so it bounds
 * a stall, not the whole write.
 */
#include "platform/write_all.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/signals.h"

namespace kinfolio::platform {

bool WriteAll(int fd, std::string_view bytes, const WriteRules& rules) {
  using SteadyClock = std::chrono::steady_clock;
  const auto stall = std::chrono::milliseconds(rules.stall_milliseconds);
  auto deadline = SteadyClock::now() + stall;
  while (!bytes.empty()) {
    const long n = rules.write != nullptr ? rules.write(fd, bytes.data(), bytes.size())
                                          : ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      deadline = SteadyClock::now() + stall;
      continue;
    }
    if (n == 0) return false;  // no progress: give up rather than spin
    // Saved at once, since later calls may change errno.
    const int error = errno;
    // Comes before the EINTR retry, which would otherwise repeat the write after an end was
    // requested.
    if (rules.yield_to_end && EndRequested()) return false;
    if (error == EINTR) continue;
    if ((error != EAGAIN && error != EWOULDBLOCK) || !rules.wait_for_room) return false;
    // Full: wait until the reader takes some, but not for ever.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now())
            .count();
    if (left <= 0 || !rules.wait_for_room(fd, static_cast<int>(left))) return false;
  }
  return true;
}

}  // namespace kinfolio::platform
