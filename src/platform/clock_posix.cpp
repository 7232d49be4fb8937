// The local date from the system clock, and the end of the process.

#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "platform/real_services.h"

namespace kinfolio::platform {

Date LocalClock::Today() {
  const time_t now = time(nullptr);
  tm local{};
  if (localtime_r(&now, &local) == nullptr) return Date{};
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday};
}

void ProcessTerminator::Finish(ExitStatus status) {
  std::fflush(nullptr);
  std::exit(static_cast<int>(status));
}

}  // namespace kinfolio::platform
