#pragma once
// The start-up settings, set once from the command line. The data file's name is the store's
// DataFileName.

#include <cstdint>

namespace kinfolio {

inline bool InteractiveRequested = false;
inline std::uint8_t DaysAhead = 7;   // 1..255
inline bool BiosWrites = false;      // accepted; has no effect on a Linux terminal
inline bool QuietRequested = false;  // the report writes nothing when it finds no birthday

}  // namespace kinfolio
