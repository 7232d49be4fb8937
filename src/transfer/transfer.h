#pragma once
// The export and the import: the book written to standard output in another program's format,
// and the people of another program's file added to the book. The sync is sync.h.

#include <string_view>

#include "transfer/formats.h"

namespace kinfolio::transfer {

struct TransferCommand {
  const Format* Kind = nullptr;  // never nullptr when run
  bool Import = false;
  std::string_view File;  // the file to import
  bool DryRun = false;    // import only: say what it would do, change nothing
};

// Runs the export or import on DataFileName. Every failure ends the program with one line on
// standard error and exit status 1, the book as it was.
void RunTransfer(const TransferCommand& command);

}  // namespace kinfolio::transfer
