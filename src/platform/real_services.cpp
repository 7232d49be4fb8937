#include "platform/services.h"

namespace kinfolio::platform {

void InstallRealServices() {}

}  // namespace kinfolio::platform
