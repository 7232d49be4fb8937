/*
 * Holds the process's one set of service pointers, null until installed.
 */
#include "platform/services.h"

namespace kinfolio::platform {

Services& Sys() {
  static Services services;
  return services;
}

}  // namespace kinfolio::platform
