#pragma once
// The sync command: the book and a folder of vCard files made to agree, both ways.

#include <span>
#include <string_view>

namespace kinfolio {

// True when the arguments ask for a sync (a word --sync).
bool IsSyncCommand(std::span<const std::string_view> arguments);

// Runs `--sync DIR [/F<file>] [--dry-run]` and ends the program: exit status 0 when the sync
// ran, 1 when it could not, 2 for a refused command line.
void RunSyncCommand(std::span<const std::string_view> arguments);

}  // namespace kinfolio
