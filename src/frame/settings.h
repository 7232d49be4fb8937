#pragma once
// The start-up settings, set once from the command line.

#include <cstdint>
#include <string>

namespace kinfolio {

inline bool InteractiveRequested = false;
inline std::uint8_t DaysAhead = 7;  // 1..255
inline bool BiosWrites = false;     // accepted; has no effect on a Linux terminal
inline std::string DataFileName;    // at most 79 characters

inline constexpr std::size_t kMaxDataFileName = 79;

}  // namespace kinfolio
