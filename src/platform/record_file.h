#pragma once
// Files of fixed-size records on POSIX file descriptors: the only code that opens, reads, writes,
// locks, replaces or erases the data file. Every system call that can lose data goes through
// FileCalls, so a test can make it fail.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kinfolio::platform {

// The system calls of a save and of the in-place writes, one to one with POSIX (a result of -1
// with errno set is a failure). Tests derive from it to inject short writes and failures.
class FileCalls {
 public:
  virtual ~FileCalls() = default;
  virtual int Open(const char* path, int flags, unsigned mode);
  virtual long Write(int fd, const void* bytes, std::size_t count);
  virtual int Fsync(int fd);
  virtual int Close(int fd);
  virtual int Rename(const char* from, const char* to);
  // The length in bytes of an open file (fstat), or -1.
  virtual long long SizeOf(int fd);

  // True when open `flags` ask for write access / for creating the file.
  static bool ForWriting(int flags);
  static bool Creates(int flags);
};

// Puts `calls` in force for every file of records; nullptr puts the real ones back.
void SetFileCalls(FileCalls* calls);

enum class FileAccess { kReadWrite, kReadOnly };

// What RecordFile::Open does where the name leads to no file.
enum class IfMissing { kCreate, kFail };

enum class LockStatus {
  kLocked,
  kHeldElsewhere,  // another open file description holds the lock
  kFailed,
};

// How a replacement of a file's contents ended. Nothing is changed unless it is kDone.
enum class ReplaceStatus {
  kDone,
  kCreateFailed,  // the new file could not be made beside the old one
  kWriteFailed,   // writing, flushing, closing or renaming the new file failed
};

// One open file of records of a fixed size.
class RecordFile {
 public:
  RecordFile();
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens the existing regular file `name`, or creates it empty (mode 0600) when there is none
  // and `if_missing` is kCreate. Never truncates. False when the file exists but cannot be
  // opened with `access`, when the name leads to anything but a regular file (which is then
  // never read), when there is none and it is not to be created, or when the creation fails.
  bool Open(std::string_view name, std::size_t record_size, FileAccess access,
            IfMissing if_missing = IfMissing::kCreate);
  bool IsOpen() const { return fd_ >= 0; }
  // True when the last Open found no file and created it.
  bool Created() const { return created_; }
  // True when the last Open found no file and was not to create one.
  bool Missing() const { return missing_; }
  const std::string& Name() const { return name_; }

  // Takes an exclusive advisory lock (flock) without waiting; it lasts until Close.
  LockStatus Lock();
  // The length in whole records (a trailing part record counts for nothing).
  std::optional<std::uint64_t> RecordCount() const;
  // The length in bytes.
  std::optional<std::uint64_t> ByteCount() const;
  // Reads exactly `count` records from the current position; false on failure or end of file.
  bool Read(std::span<std::byte> records) const;
  // Writes the records at the current position; false on failure (a full disk included).
  bool Write(std::span<const std::byte> records) const;
  // Makes record `record` the current position.
  bool Seek(std::uint64_t record) const;
  // Closes the file; false when it was not open or the close failed.
  bool Close();
  // True when the descriptor `fd` is this file (the same device and inode).
  bool IsSameFile(int fd) const;

 private:
  int fd_ = -1;
  std::size_t record_size_ = 1;
  FileAccess access_ = FileAccess::kReadWrite;
  IfMissing if_missing_ = IfMissing::kCreate;
  std::string name_;
  bool created_ = false;
  bool missing_ = false;
};

// True when the descriptor `fd` is a file that a RecordFile of this process has open, under
// whatever name: such a file (the data file) must never be written as something else.
bool IsOpenRecordFile(int fd);

// Replaces the contents of the file `name` leads to with `bytes`: a new file beside it, written,
// flushed and renamed over it, so that the old contents stay whole unless kDone is returned.
// The new file takes the old file's mode and owner (0600 when there was no old file).
ReplaceStatus ReplaceFile(std::string_view name, std::span<const std::byte> bytes);

// True when a ReplaceFile of `name` can create its new file: an empty probe of such a name is
// made and removed again. A full disk is only found by the save itself.
bool CanReplace(std::string_view name);

// Removes the new files of saves of `name` that never completed (left by a run that was killed).
// Returns how many were removed.
int RemoveReplacementLeftovers(std::string_view name);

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

// Erases the file `name` leads to (a symbolic link itself stays); false on failure.
bool EraseFile(std::string_view name);

}  // namespace kinfolio::platform
