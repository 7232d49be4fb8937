#include "platform/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/file_calls.h"
#include "platform/write_all.h"

namespace kinfolio::platform {

namespace {

// The new files of replacements begin with this; vCard tools pass over dot files.
constexpr std::string_view kNewFilePrefix = ".kinfolio-new-";
constexpr int kNameAttempts = 100;
// From this many new files on, ReplaceFolderFiles flushes the whole file system once.
constexpr std::size_t kFilesForOneFlush = 16;

std::int64_t Nanoseconds(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FileStamp StampFrom(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_ino), static_cast<std::int64_t>(st.st_size),
          Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

std::string RandomName() {
  constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::array<std::uint8_t, 12> bytes{};
  if (!RandomBytes(bytes)) {
    static unsigned count = 0;
    for (std::uint8_t& byte : bytes) {
      byte = static_cast<std::uint8_t>((static_cast<unsigned>(::getpid()) >> (count % 16)) +
                                       count * 37U);
      ++count;
    }
  }
  std::string name(kNewFilePrefix);
  for (const std::uint8_t byte : bytes) name += kAlphabet[byte % kAlphabet.size()];
  return name;
}

}  // namespace

std::string PathIn(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty()) path = ".";
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

Result<std::vector<FolderEntry>> ListFolder(std::string_view folder, std::string_view suffix) {
  std::vector<FolderEntry> entries;
  const std::string path = PathIn(folder, "");
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return Failure<>{std::strerror(errno)};
  const int dir_fd = ::dirfd(dir);
  while (true) {
    errno = 0;
    const struct dirent* entry = ::readdir(dir);
    if (!entry) break;
    const std::string_view name = entry->d_name;
    if (name.empty() || name.front() == '.' || name.size() <= suffix.size() ||
        !name.ends_with(suffix)) {
      continue;
    }
    struct stat st {};
    if (::fstatat(dir_fd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    entries.push_back({std::string(name), StampFrom(st)});
  }
  const int error = errno;
  ::closedir(dir);
  if (error != 0) return Failure<>{std::strerror(error)};
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.Name < b.Name; });
  return entries;
}

Result<FileStamp> StampOf(std::string_view folder, std::string_view name) {
  struct stat st {};
  if (::stat(PathIn(folder, name).c_str(), &st) != 0) return Failure<>{std::strerror(errno)};
  return StampFrom(st);
}

Done ReplaceFolderFile(std::string_view folder, std::string_view name, std::string_view bytes) {
  const std::string target = PathIn(folder, name);
  unsigned mode = 0600;
  if (struct stat st{}; ::stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
    temporary = PathIn(folder, RandomName());
    fd = Calls().OpenAt(AT_FDCWD, temporary.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0 && errno != EEXIST) return Failure<>{std::strerror(errno)};
  }
  if (fd < 0) return Failure<>{"no name for a new file"};
  const WriteRules rules{.write = [](int to, const void* data, std::size_t count) {
    return Calls().Write(to, data, count);
  }};
  bool ok = WriteAll(fd, bytes, rules);
  ok = Calls().Fsync(fd) == 0 && ok;
  ok = Calls().Close(fd) == 0 && ok;
  ok = ok && Calls().RenameAt(AT_FDCWD, temporary.c_str(), target.c_str(), 0) == 0;
  if (ok) return {};
  const int error = errno;
  ::unlink(temporary.c_str());
  return Failure<>{std::strerror(error)};
}

Done ReplaceFolderFiles(std::string_view folder, std::span<const FolderWrite> writes) {
  struct NewFile {
    std::string Temporary;
    std::string Target;
    int Fd = -1;
  };
  std::vector<NewFile> files;
  files.reserve(writes.size());
  const auto give_up = [&files]() -> Done {
    const int error = errno;
    for (NewFile& file : files) {
      if (file.Fd >= 0) Calls().Close(file.Fd);
      if (!file.Temporary.empty()) ::unlink(file.Temporary.c_str());
    }
    return Failure<>{std::strerror(error)};
  };
  const WriteRules rules{.write = [](int to, const void* data, std::size_t count) {
    return Calls().Write(to, data, count);
  }};
  for (const FolderWrite& write : writes) {
    NewFile& file = files.emplace_back();
    file.Target = PathIn(folder, write.Name);
    unsigned mode = 0600;
    if (struct stat st{}; ::stat(file.Target.c_str(), &st) == 0) mode = st.st_mode & 07777;
    for (int attempt = 0; attempt < kNameAttempts && file.Fd < 0; ++attempt) {
      const std::string temporary = PathIn(folder, RandomName());
      file.Fd = Calls().OpenAt(AT_FDCWD, temporary.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
      if (file.Fd >= 0) file.Temporary = temporary;
      if (file.Fd < 0 && errno != EEXIST) return give_up();
    }
    if (file.Fd < 0 || !WriteAll(file.Fd, write.Bytes, rules)) return give_up();
  }
  // A few files are flushed one by one; many by one flush of the file system (which also
  // flushes what others wrote there, but costs one wait instead of one each), or one by one
  // where that fails.
  if (files.size() < kFilesForOneFlush || ::syncfs(files.front().Fd) != 0) {
    for (const NewFile& file : files) {
      if (Calls().Fsync(file.Fd) != 0) return give_up();
    }
  }
  for (NewFile& file : files) {
    const int fd = file.Fd;
    file.Fd = -1;
    if (Calls().Close(fd) != 0) return give_up();
  }
  for (NewFile& file : files) {
    if (Calls().RenameAt(AT_FDCWD, file.Temporary.c_str(), file.Target.c_str(), 0) != 0) {
      return give_up();
    }
    file.Temporary.clear();
  }
  return {};
}

Done RemoveFolderFile(std::string_view folder, std::string_view name) {
  if (::unlink(PathIn(folder, name).c_str()) == 0 || errno == ENOENT) return {};
  return Failure<>{std::strerror(errno)};
}

Done SyncFolderEntries(std::string_view folder) {
  const int fd = ::open(PathIn(folder, "").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Failure<>{std::strerror(errno)};
  const int result = Calls().Fsync(fd);
  const int error = errno;
  ::close(fd);
  if (result == 0 || error == EINVAL || error == ENOTSUP) return {};
  return Failure<>{std::strerror(error)};
}

void RemoveFolderLeftovers(std::string_view folder) {
  DIR* dir = ::opendir(PathIn(folder, "").c_str());
  if (!dir) return;
  std::vector<std::string> leftovers;
  while (const struct dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.starts_with(kNewFilePrefix)) leftovers.emplace_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : leftovers) ::unlink(PathIn(folder, name).c_str());
}

FolderLock::~FolderLock() {
  Release();
}

Result<void, FolderLock::Problem> FolderLock::Take(std::string_view folder, std::string_view name) {
  Release();
  fd_ = ::open(PathIn(folder, name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) return Failure<Problem>{std::strerror(errno), Problem::kFailed};
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return {};
  const int error = errno;
  Release();
  return Failure<Problem>{std::strerror(error),
                          error == EWOULDBLOCK ? Problem::kHeldElsewhere : Problem::kFailed};
}

void FolderLock::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Done RandomBytes(std::span<std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::getrandom(bytes.data() + done, bytes.size() - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Failure<>{"the kernel has no random bytes to give"};
    done += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace kinfolio::platform

namespace kinfolio::platform {

bool PathExists(std::string_view path) {
  struct stat st {};
  return ::stat(std::string(path).c_str(), &st) == 0;
}

std::string AbsolutePath(std::string_view path) {
  if (path.starts_with('/')) return std::string(path);
  std::array<char, 4096> folder{};
  if (::getcwd(folder.data(), folder.size()) == nullptr) return std::string(path);
  std::string absolute(folder.data());
  if (!absolute.ends_with('/')) absolute += '/';
  return absolute.append(path);
}

bool IsReadableFolder(std::string_view path) {
  struct stat st {};
  const std::string name(path);
  return ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         ::access(name.c_str(), R_OK | X_OK) == 0;
}

}  // namespace kinfolio::platform
