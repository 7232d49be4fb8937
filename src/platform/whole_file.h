#pragma once
// Reading a whole file into memory: the files an import reads, the sync's cards and state.

#include <cstddef>
#include <string>
#include <string_view>

#include "text/result.h"

namespace kinfolio::platform {

// Why a whole file was not read.
enum class WholeFileProblem {
  kCannotOpen,  // missing, not permitted, or a folder
  kNotRegular,  // a FIFO, device or socket where only a regular file is read
  kTooLarge,    // more than the limit
  kReadFailed,
};

// Which files are read: anything that can be read (a pipe included), or regular files only,
// which are opened without waiting for a writer (a FIFO put in a card's place).
enum class FileKinds { kAny, kRegularOnly };

// The bytes of the file `name` (or what it leads to), at most `limit` of them.
Result<std::string, WholeFileProblem> ReadWholeFile(std::string_view name, std::size_t limit,
                                                    FileKinds kinds = FileKinds::kAny);

}  // namespace kinfolio::platform
