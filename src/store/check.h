#pragma once
// The soundness check of a loaded book: its free-slot stack, both rings and the dates the report
// and the listings index by.

#include <string>

namespace kinfolio {

// Checks the loaded header and both rings. On failure says why in `why` (when given).
bool BookIsSound(std::string* why = nullptr);

}  // namespace kinfolio
