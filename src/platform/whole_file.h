#pragma once
// Reading a whole file into memory: the files an import reads.

#include <cstddef>
#include <string>
#include <string_view>

namespace kinfolio::platform {

// How reading a whole file ended.
enum class WholeFileStatus {
  kOk,
  kCannotOpen,  // missing, not permitted, or a folder
  kTooLarge,    // more than the limit
  kReadFailed,
};

// Reads the file `name` (or what it leads to, a pipe included) into `bytes`, at most `limit`
// bytes of it.
WholeFileStatus ReadWholeFile(std::string_view name, std::size_t limit, std::string& bytes);

}  // namespace kinfolio::platform
