#pragma once
// Files of fixed-size records on POSIX file descriptors: the only code that opens, reads or locks
// the data file (replace_file.h saves and erases it). Every system call that can lose data goes
// through the FileCalls in force (file_calls.h), so a test can make it fail.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kinfolio::platform {

enum class FileAccess { kReadWrite, kReadOnly };

// What RecordFile::Open does where the name leads to no file.
enum class IfMissing { kCreate, kFail };

enum class LockStatus {
  kLocked,
  kHeldElsewhere,  // another open file description holds the lock
  kFailed,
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
  // Opened for writing, the folder the name leads into is held open as well: a save goes there,
  // whatever becomes of the names on the way.
  bool Open(std::string_view name, std::size_t record_size, FileAccess access,
            IfMissing if_missing = IfMissing::kCreate);
  bool IsOpen() const { return fd_ >= 0; }
  // True when the last Open found no file and created it.
  bool Created() const { return created_; }
  // True when the last Open found no file and was not to create one.
  bool Missing() const { return missing_; }
  const std::string& Name() const { return name_; }

  // Takes an exclusive advisory lock (flock); it lasts until Close. Waits up to
  // `wait_milliseconds` while another run holds it (or until the run is asked to end).
  LockStatus Lock(int wait_milliseconds = 0);
  // The length in whole records (a trailing part record counts for nothing).
  std::optional<std::uint64_t> RecordCount() const;
  // The length in bytes.
  std::optional<std::uint64_t> ByteCount() const;
  // Reads exactly as many bytes as `records` holds from the current position; false on failure
  // or end of file.
  bool Read(std::span<std::byte> records) const;
  // Closes the file; false when it was not open or the close failed.
  bool Close();
  // True when the descriptor `fd` is this file (the same device and inode).
  bool IsSameFile(int fd) const;

  // For the save: the open file, the folder its name led into when it was opened for writing
  // (an O_PATH descriptor, -1 when it could not be opened or the file is open read-only), and
  // the file's path and name in that folder.
  int Descriptor() const { return fd_; }
  int FolderDescriptor() const { return folder_fd_; }
  const std::string& RealName() const { return real_name_; }
  std::string Leaf() const;

 private:
  void CloseFolder();

  int fd_ = -1;
  int folder_fd_ = -1;
  std::size_t record_size_ = 1;
  FileAccess access_ = FileAccess::kReadWrite;
  IfMissing if_missing_ = IfMissing::kCreate;
  std::string name_;
  std::string real_name_;
  bool created_ = false;
  bool missing_ = false;
};

// True when the descriptor `fd` is a file that a RecordFile of this process has open, under
// whatever name: such a file (the data file) must never be written as something else.
bool IsOpenRecordFile(int fd);

}  // namespace kinfolio::platform
