#pragma once
// System calls of the data file that fail, dawdle or let someone act on request, for the tests of
// opens and saves.

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_calls.h"

namespace kinfolio::testing {

class FaultyCalls : public platform::FileCalls {
 public:
  enum class Fault {
    kNone,
    kCreateNew,
    kWrite,
    kFsync,
    kClose,
    kRename,
    kOpenExisting,
    kWriteAccess,
    kSize,
    kNameTaken,    // the first `taken` new-file names are there already
    kFolderFsync,  // the flush of the folder after the rename
    kNoExchange,   // the file system cannot exchange two names in one step
  };
  Fault fault = Fault::kNone;
  std::string data_path;   // the path whose opens kOpenExisting / kWriteAccess refuse
  std::size_t chunk = 0;   // when not 0, each write takes at most this many bytes
  bool interrupt = false;  // every other write fails with EINTR
  int fsyncs = 0;
  int taken = 0;
  std::vector<std::string> new_files;  // the names of the new files asked for, in order
  // Runs once, just before the first rename of the save: someone else acting on the folder.
  std::function<void()> before_rename;

  int OpenAt(int folder, const char* name, int flags, unsigned mode) override {
    const std::string p = name;
    const bool is_new_file = p.find(".new-") != std::string::npos;
    if (is_new_file && Creates(flags)) new_files.push_back(p);
    if (fault == Fault::kNameTaken && is_new_file && Creates(flags) && taken > 0) {
      --taken;
      errno = EEXIST;
      return -1;
    }
    if ((fault == Fault::kCreateNew && is_new_file && Creates(flags)) ||
        (fault == Fault::kOpenExisting && p == data_path && !Creates(flags)) ||
        (fault == Fault::kWriteAccess && p == data_path && ForWriting(flags))) {
      errno = EACCES;
      return -1;
    }
    return FileCalls::OpenAt(folder, name, flags, mode);
  }
  long Write(int fd, const void* bytes, std::size_t count) override {
    if (interrupt && (writes_++ % 2 == 0)) {
      errno = EINTR;
      return -1;
    }
    if (fault == Fault::kWrite && written_ >= 100) {
      errno = ENOSPC;
      return -1;
    }
    if (chunk > 0 && count > chunk) count = chunk;
    if (fault == Fault::kWrite && written_ + count > 100) count = 100 - written_;
    const long n = FileCalls::Write(fd, bytes, count);
    if (n > 0) written_ += static_cast<std::size_t>(n);
    return n;
  }
  int Fsync(int fd) override {
    const int call = fsyncs++;
    if ((fault == Fault::kFsync && call == 0) || (fault == Fault::kFolderFsync && call == 1)) {
      errno = EIO;
      return -1;
    }
    return FileCalls::Fsync(fd);
  }
  int Close(int fd) override {
    const int result = FileCalls::Close(fd);
    if (fault == Fault::kClose) {
      fault = Fault::kNone;  // only the first close, that of the new file
      errno = EIO;
      return -1;
    }
    return result;
  }
  long long SizeOf(int fd) override {
    if (fault == Fault::kSize) {
      errno = EIO;
      return -1;
    }
    return FileCalls::SizeOf(fd);
  }
  int RenameAt(int folder, const char* from, const char* to, unsigned flags) override {
    if (before_rename) {
      const std::function<void()> act = std::move(before_rename);
      before_rename = nullptr;
      act();
    }
    if (fault == Fault::kRename) {
      errno = EXDEV;
      return -1;
    }
    if (fault == Fault::kNoExchange && flags != 0) {
      errno = EINVAL;
      return -1;
    }
    return FileCalls::RenameAt(folder, from, to, flags);
  }

 private:
  std::size_t written_ = 0;
  int writes_ = 0;
};

}  // namespace kinfolio::testing
