#include "platform/record_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <limits>

#include "platform/write_all.h"

namespace kinfolio::platform {

namespace {

constexpr int kMaxLinkHops = 40;
constexpr unsigned kNewBookMode = 0600;

FileCalls real_calls;
FileCalls* calls_in_force = &real_calls;

// Every RecordFile of the process (there is one data file, and a test may make a few more).
std::array<const RecordFile*, 8> record_files{};

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string LeafOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The file a name leads to, following symbolic links (at most 40), whether or not it exists.
std::optional<std::string> RealPath(std::string_view name) {
  std::string path(name);
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::array<char, 4096> target{};
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return std::nullopt;
    const std::string link(target.data(), static_cast<std::size_t>(n));
    path = link.front() == '/' ? link : FolderOf(path) + "/" + link;
  }
  return std::nullopt;
}

// The calls in force.
FileCalls& Calls() {
  return *calls_in_force;
}

// Writes all of `bytes` through the calls in force.
bool WriteRecords(int fd, std::span<const std::byte> bytes) {
  const WriteRules rules{.write = [](int to, const void* data, std::size_t count) {
    return Calls().Write(to, data, count);
  }};
  return WriteAll(fd, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, rules);
}

// Makes a finished rename durable. A folder that cannot be opened or does not support syncing
// is taken as synced; any other failure of the sync is a failure.
bool SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  const int result = Calls().Fsync(fd);
  const int error = errno;
  ::close(fd);
  return result == 0 || error == EINVAL || error == ENOTSUP;
}

// The start of the names of the new files of saves of the file at `real_path`, before the
// random part.
std::string ReplacementPrefix(const std::string& real_path) {
  return "." + LeafOf(real_path) + ".new-";
}

constexpr std::string_view kRandomAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomLength = 10;
// Names taken by someone else are passed over; this many in a row is a failure to create.
constexpr int kNameAttempts = 100;

// A random part for a new file's name, from the kernel's random numbers; should they fail, from
// the clock, the process number and a count, which still differ from run to run.
std::string RandomPart() {
  std::array<unsigned char, kRandomLength> bytes{};
  if (::getrandom(bytes.data(), bytes.size(), GRND_NONBLOCK) !=
      static_cast<ssize_t>(bytes.size())) {
    static std::uint64_t count = 0;
    std::uint64_t mix =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<std::uint64_t>(::getpid()) << 40) ^ (++count * 0x9E3779B97F4A7C15ULL);
    for (unsigned char& byte : bytes) {
      mix ^= mix >> 33;
      mix *= 0xFF51AFD7ED558CCDULL;
      byte = static_cast<unsigned char>(mix >> 56);
    }
  }
  std::string part;
  for (const unsigned char byte : bytes) part += kRandomAlphabet[byte % kRandomAlphabet.size()];
  return part;
}

// A leftover of a save: the prefix and a random part, or a process number as older runs named
// their new files.
bool IsLeftoverName(std::string_view entry, std::string_view prefix) {
  if (entry.size() <= prefix.size() || entry.substr(0, prefix.size()) != prefix) return false;
  const std::string_view rest = entry.substr(prefix.size());
  const bool digits = rest.find_first_not_of("0123456789") == std::string_view::npos;
  const bool random = rest.size() == kRandomLength &&
                      rest.find_first_not_of(kRandomAlphabet) == std::string_view::npos;
  return digits || random;
}

// A name for a new file of a ReplaceFile beside the file at `real_path`: ".<file>.new-" and a
// random part, fresh at each call, so that nobody can take the name in advance.
std::string ReplacementName(std::string_view real_path) {
  const std::string path(real_path);
  return FolderOf(path) + "/" + ReplacementPrefix(path) + RandomPart();
}

// Creates a new file of a fresh random name beside the file at `real_path`, never one that is
// there already; its descriptor (write-only, mode 0600) and name, or -1 when none could be made.
int CreateReplacement(const std::string& real_path, std::string& name) {
  constexpr int kCreate = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = ReplacementName(real_path);
    const int fd = Calls().Open(name.c_str(), kCreate, kNewBookMode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

int FileCalls::Open(const char* path, int flags, unsigned mode) {
  return ::open(path, flags, static_cast<mode_t>(mode));
}
long FileCalls::Write(int fd, const void* bytes, std::size_t count) {
  return ::write(fd, bytes, count);
}
int FileCalls::Fsync(int fd) {
  return ::fsync(fd);
}
int FileCalls::Close(int fd) {
  return ::close(fd);
}
int FileCalls::Rename(const char* from, const char* to) {
  return ::rename(from, to);
}
long long FileCalls::SizeOf(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

bool FileCalls::ForWriting(int flags) {
  return (flags & O_ACCMODE) != O_RDONLY;
}
bool FileCalls::Creates(int flags) {
  return (flags & O_CREAT) != 0;
}

void SetFileCalls(FileCalls* calls) {
  calls_in_force = calls != nullptr ? calls : &real_calls;
}

RecordFile::RecordFile() {
  for (const RecordFile*& slot : record_files) {
    if (slot == nullptr) {
      slot = this;
      return;
    }
  }
}

// The process-wide data file is destroyed at exit, when the file calls in force may already be
// gone (after a fatal end in an exit handler the file is still open): release the descriptor
// directly.
RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
  for (const RecordFile*& slot : record_files) {
    if (slot == this) slot = nullptr;
  }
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
  int fd = Calls().Open(name_.c_str(), flags, 0);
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
    fd = Calls().Open(real->c_str(), flags | O_CREAT | O_EXCL, kNewBookMode);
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
  return true;
}

LockStatus RecordFile::Lock() {
  // The name may have been given a new file (a save of another run) or erased between our open
  // and the lock; then the lock on the old file guards nothing, so open the name again.
  constexpr int kAttempts = 4;
  for (int attempt = 0; attempt < kAttempts && fd_ >= 0; ++attempt) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      return errno == EWOULDBLOCK ? LockStatus::kHeldElsewhere : LockStatus::kFailed;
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
    const ssize_t n = ::read(fd_, records.data() + done, records.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;  // end of file before the count is complete
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool RecordFile::Write(std::span<const std::byte> records) const {
  return fd_ >= 0 && WriteRecords(fd_, records);
}

bool RecordFile::Seek(std::uint64_t record) const {
  if (fd_ < 0) return false;
  if (record > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) / record_size_) {
    return false;
  }
  const auto offset = static_cast<off_t>(record * record_size_);
  return ::lseek(fd_, offset, SEEK_SET) == offset;
}

bool RecordFile::Close() {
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

bool CanReplace(std::string_view name) {
  const std::optional<std::string> real = RealPath(name);
  if (!real) return false;
  std::string probe;
  const int fd = CreateReplacement(*real, probe);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

// Failures map onto two results: kCreateFailed while the new file is being made and given the
// old file's mode, kWriteFailed from the first byte written to the rename and the folder sync.
// A failed fsync is not retried (the kernel may have dropped the dirty pages); the new file is
// removed and the old one has not been touched.
ReplaceStatus ReplaceFile(std::string_view name, std::span<const std::byte> bytes) {
  const std::optional<std::string> real = RealPath(name);
  if (!real) return ReplaceStatus::kCreateFailed;

  struct stat old {};
  const bool had_old = ::stat(real->c_str(), &old) == 0;
  const unsigned mode = had_old ? (old.st_mode & 07777) : kNewBookMode;

  std::string fresh;
  const int fd = CreateReplacement(*real, fresh);
  if (fd < 0) return ReplaceStatus::kCreateFailed;
  if (had_old) {
    [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);  // when allowed
  }
  if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
    ::close(fd);
    ::unlink(fresh.c_str());
    return ReplaceStatus::kCreateFailed;
  }

  bool ok = WriteRecords(fd, bytes) && Calls().Fsync(fd) == 0;
  ok = (Calls().Close(fd) == 0) && ok;
  ok = ok && Calls().Rename(fresh.c_str(), real->c_str()) == 0;
  if (!ok) {
    ::unlink(fresh.c_str());
    return ReplaceStatus::kWriteFailed;
  }
  return SyncFolder(FolderOf(*real)) ? ReplaceStatus::kDone : ReplaceStatus::kWriteFailed;
}

int RemoveReplacementLeftovers(std::string_view name) {
  const std::optional<std::string> real = RealPath(name);
  if (!real) return 0;
  const std::string folder = FolderOf(*real);
  const std::string prefix = ReplacementPrefix(*real);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (IsLeftoverName(entry->d_name, prefix) &&
        ::unlink((folder + "/" + entry->d_name).c_str()) == 0) {
      ++removed;
    }
  }
  ::closedir(dir);
  return removed;
}

WholeFileStatus ReadWholeFile(std::string_view name, std::size_t limit, std::string& bytes) {
  bytes.clear();
  const int fd = ::open(std::string(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return WholeFileStatus::kCannotOpen;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    ::close(fd);
    return WholeFileStatus::kCannotOpen;
  }
  WholeFileStatus result = WholeFileStatus::kOk;
  std::array<char, 65536> chunk{};
  while (true) {
    const ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = WholeFileStatus::kReadFailed;
      break;
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > limit) {
      result = WholeFileStatus::kTooLarge;
      break;
    }
    bytes.append(chunk.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (result != WholeFileStatus::kOk) bytes.clear();
  return result;
}

bool EraseFile(std::string_view name) {
  const std::optional<std::string> real = RealPath(name);
  return real && ::unlink(real->c_str()) == 0;
}

}  // namespace kinfolio::platform
