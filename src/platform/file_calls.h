#pragma once
// The system calls of the data file and of the files an import reads, one to one with POSIX (a
// result of -1 with errno set is a failure). Every call that can lose or change data goes through
// the FileCalls in force, so that a test can make it fail or act between two steps.

#include <cstddef>

namespace kinfolio::platform {

class FileCalls {
 public:
  virtual ~FileCalls() = default;
  // openat(2); `folder` is a descriptor of a folder, or AT_FDCWD for a name as given.
  virtual int OpenAt(int folder, const char* name, int flags, unsigned mode);
  virtual long Read(int fd, void* bytes, std::size_t count);
  virtual long Write(int fd, const void* bytes, std::size_t count);
  virtual int Fsync(int fd);
  virtual int Close(int fd);
  // renameat2(2) within one folder; `flags` 0, RENAME_EXCHANGE or RENAME_NOREPLACE.
  virtual int RenameAt(int folder, const char* from, const char* to, unsigned flags);
  // The length in bytes of an open file (fstat), or -1.
  virtual long long SizeOf(int fd);

  // True when open `flags` ask for write access / for creating the file.
  static bool ForWriting(int flags);
  static bool Creates(int flags);
};

// Puts `calls` in force; nullptr puts the real ones back.
void SetFileCalls(FileCalls* calls);
// The calls in force.
FileCalls& Calls();

}  // namespace kinfolio::platform
