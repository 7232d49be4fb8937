#pragma once

namespace kinfolio {

// The interactive mode (/I): returns when the user has chosen QUIT.
void RunInteractiveMode();

}  // namespace kinfolio
