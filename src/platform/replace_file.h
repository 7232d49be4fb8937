#pragma once
// The crash-safe save of a record file: a new file beside it, written, flushed and renamed over
// it, so that the old contents stay whole unless the save is done.

#include <cstddef>
#include <span>
#include <string>

#include "platform/record_file.h"

namespace kinfolio::platform {

// How a replacement of a file's contents ended.
enum class ReplaceStatus {
  kDone,
  kCreateFailed,  // the new file could not be made beside the old one; nothing changed
  kWriteFailed,   // writing, flushing, closing or renaming the new file failed; nothing changed
  kSavedBeside,   // the name no longer leads to the file that was read, or a sticky folder
                  // keeps it for its owner: the contents are in a new file beside it
                  // (ReplaceResult::saved_as) and the name is left alone
  kNotDurable,    // the contents are in place, but the folder could not be flushed: a crash
                  // soon after may still lose them
};

struct ReplaceResult {
  ReplaceStatus status = ReplaceStatus::kWriteFailed;
  std::string saved_as;  // with kSavedBeside: the path of the new file
};

// Replaces the contents of the open `file` with `bytes`, in the folder its name led into when it
// was opened. The new file takes the mode, owner and access control list of the file that was
// read. The name is replaced only while it still leads to that very file (the same device and
// inode, checked and renamed in one step); otherwise the contents are kept under a new name.
ReplaceResult ReplaceFile(const RecordFile& file, std::span<const std::byte> bytes);

// True when a ReplaceFile of `file` can create its new file: an empty probe of such a name is
// made and removed again. A full disk is only found by the save itself.
bool CanReplace(const RecordFile& file);

// Closes `file` and erases it, only while its name still leads to it (a symbolic link on the way
// stays): the name is moved aside in one step, looked at, and put back when it led to another
// file. Nothing is erased when the close fails. The result is that of the close.
bool CloseAndErase(RecordFile& file);

// Removes the new files of saves of `file` that never completed (left by a run that was killed).
// Returns how many were removed.
int RemoveReplacementLeftovers(const RecordFile& file);

}  // namespace kinfolio::platform
