#pragma once
// The sync: the book and a folder of one-card vCard files (a vdir, as vdirsyncer and khard keep
// them) made to agree, both ways, against the state the last sync left in the folder.

#include <string>

namespace kinfolio::transfer {

struct SyncCommand {
  std::string Folder;
  bool DryRun = false;  // say what it would do, change nothing: no lock, no write, no erase
  bool Quiet = false;   // no summary when nothing is added, changed or removed
  // Remove from the book the people whose cards all went, when the folder holds no card now.
  bool ForceDelete = false;
  // Whom the book follows (exchange::ParseFollow's text); empty for the last sync's, else all.
  std::string Follow;
};

// Runs the sync on DataFileName and the folder; its summary on standard output, a line on
// standard error for each person left out, each value cut and each conflict. Every failure ends
// the program with one line on standard error and exit status 1.
void RunSync(const SyncCommand& command);

}  // namespace kinfolio::transfer
