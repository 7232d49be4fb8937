#pragma once
// The beep of a refused key, a greeting and a refused command line.

namespace kinfolio {

// 220 Hz for 200 ms.
void Beep();

}  // namespace kinfolio
