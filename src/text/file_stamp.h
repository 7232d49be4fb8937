#pragma once
// What a file's metadata says of its contents: when any of it differs, the file was rewritten.
// The platform reads it; the sync's state keeps it.

#include <cstdint>

namespace kinfolio {

struct FileStamp {
  std::uint64_t Inode = 0;
  std::int64_t Size = 0;
  std::int64_t ModifiedNs = 0;  // nanoseconds since 1970
  std::int64_t ChangedNs = 0;   // the inode's change time
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

}  // namespace kinfolio
