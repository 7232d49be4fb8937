#include "platform/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/file_calls.h"
#include "platform/file_paths.h"
#include "platform/signals.h"

namespace kinfolio::platform {

namespace {

constexpr unsigned kNewBookMode = 0600;
// How often a lock held elsewhere is tried again while a run waits for it.
constexpr long kLockRetryNanoseconds = 20'000'000;

// Every RecordFile of the process (there is one data file, and a test may make a few more).
std::array<const RecordFile*, 8> record_files{};

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

long long MonotonicMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// flock without waiting; while it is held elsewhere, tried again until `wait_milliseconds` have
// passed. 0, or the errno of the last try.
int TakeLock(int fd, int wait_milliseconds) {
  const long long deadline = MonotonicMilliseconds() + wait_milliseconds;
  while (true) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    const int error = errno;
    if (error != EWOULDBLOCK || MonotonicMilliseconds() >= deadline || EndRequested()) {
      return error;
    }
    const timespec pause{0, kLockRetryNanoseconds};
    ::nanosleep(&pause, nullptr);
  }
}

}  // namespace

RecordFile::RecordFile() {
  for (const RecordFile*& slot : record_files) {
    if (slot == nullptr) {
      slot = this;
      return;
    }
  }
}

// The process-wide data file is destroyed at exit, when the file calls in force may already be
// gone (after a fatal end in an exit handler the file is still open): release the descriptors
// directly.
RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
  CloseFolder();
  for (const RecordFile*& slot : record_files) {
    if (slot == this) slot = nullptr;
  }
}

void RecordFile::CloseFolder() {
  if (folder_fd_ >= 0) ::close(folder_fd_);
  folder_fd_ = -1;
}

bool RecordFile::Open(std::string_view name, std::size_t record_size, FileAccess access,
                      IfMissing if_missing) {
  Close();
  name_.assign(name);
  created_ = false;
  missing_ = false;
  record_size_ = record_size > 0 ? record_size : 1;
  access_ = access;
  if_missing_ = if_missing;
  // Anything but a regular file is refused before it is opened, and again after (it may have
  // been swapped in between). O_NONBLOCK keeps a FIFO from blocking the open.
  struct stat before {};
  if (::stat(name_.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) return false;
  const int flags =
      (access == FileAccess::kReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = Calls().OpenAt(AT_FDCWD, name_.c_str(), flags, 0);
  bool created = false;
  if (fd < 0) {
    if (errno != ENOENT) return false;
    if (if_missing == IfMissing::kFail) {
      missing_ = true;
      return false;
    }
    // There is no file: create it where the name leads (through a dangling symbolic link too),
    // and only if it still does not exist.
    const std::optional<std::string> real = RealPath(name_);
    if (!real) return false;
    fd = Calls().OpenAt(AT_FDCWD, real->c_str(), flags | O_CREAT | O_EXCL, kNewBookMode);
    if (fd < 0) return false;
    created = true;
  }
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    return false;
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status != -1) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  fd_ = fd;
  created_ = created;
  // Only a file opened for writing is saved, into the folder its name leads to now.
  if (access == FileAccess::kReadWrite) {
    real_name_ = RealPath(name_).value_or(name_);
    folder_fd_ = ::open(FolderOf(real_name_).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  return true;
}

std::string RecordFile::Leaf() const {
  return LeafOf(real_name_);
}

LockStatus RecordFile::Lock(int wait_milliseconds) {
  // The name may have been given a new file (a save of another run) or erased between our open
  // and the lock; then the lock on the old file guards nothing, so open the name again.
  constexpr int kAttempts = 4;
  for (int attempt = 0; attempt < kAttempts && fd_ >= 0; ++attempt) {
    if (const int error = TakeLock(fd_, wait_milliseconds); error != 0) {
      return error == EWOULDBLOCK ? LockStatus::kHeldElsewhere : LockStatus::kFailed;
    }
    struct stat ours {};
    struct stat named {};
    if (::fstat(fd_, &ours) != 0) return LockStatus::kFailed;
    if (::stat(name_.c_str(), &named) == 0 && SameFile(ours, named)) return LockStatus::kLocked;
    const std::string name = name_;
    if (!Open(name, record_size_, access_, if_missing_)) return LockStatus::kFailed;
  }
  return LockStatus::kFailed;
}

std::optional<std::uint64_t> RecordFile::RecordCount() const {
  const std::optional<std::uint64_t> bytes = ByteCount();
  if (!bytes) return std::nullopt;
  return *bytes / record_size_;
}

std::optional<std::uint64_t> RecordFile::ByteCount() const {
  const long long size = fd_ < 0 ? -1 : Calls().SizeOf(fd_);
  if (size < 0) return std::nullopt;
  return static_cast<std::uint64_t>(size);
}

bool RecordFile::Read(std::span<std::byte> records) const {
  if (fd_ < 0) return false;
  std::size_t done = 0;
  while (done < records.size()) {
    const long n = Calls().Read(fd_, records.data() + done, records.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;  // end of file before the count is complete
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool RecordFile::Close() {
  CloseFolder();
  if (fd_ < 0) return false;
  const int fd = fd_;
  fd_ = -1;
  return Calls().Close(fd) == 0;  // never retried: the descriptor is gone either way
}

bool RecordFile::IsSameFile(int fd) const {
  struct stat ours {};
  struct stat theirs {};
  return fd_ >= 0 && ::fstat(fd_, &ours) == 0 && ::fstat(fd, &theirs) == 0 &&
         SameFile(ours, theirs);
}

bool IsOpenRecordFile(int fd) {
  for (const RecordFile* file : record_files) {
    if (file != nullptr && file->IsSameFile(fd)) return true;
  }
  return false;
}

}  // namespace kinfolio::platform
