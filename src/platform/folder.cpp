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
#include <cstdio>
#include <cstring>

#include "platform/file_calls.h"
#include "platform/write_all.h"

namespace kinfolio::platform {

namespace {

// The new files of replacements begin with this; vCard tools pass over dot files.
constexpr std::string_view kNewFilePrefix = ".kinfolio-new-";
// Bounds the retries when a random name is already taken.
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
  // Without kernel randomness the process id and a running count make the name. It need not be
  // unpredictable, because the callers open with O_EXCL and try another name on a clash.
  if (!RandomBytes(bytes)) {
    static unsigned count = 0;
    for (std::uint8_t& byte : bytes) {
      byte = static_cast<std::uint8_t>((static_cast<unsigned>(::getpid()) >> (count % 16)) +
                                       count * 37U);
      ++count;
    }
  }
  std::string name(kNewFilePrefix);
  // The remainder picks one of 36 characters: byte 40 gives 4, an 'e'.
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
  if (::fstatat(AT_FDCWD, PathIn(folder, name).c_str(), &st, 0) != 0) {
    return Failure<>{std::strerror(errno)};
  }
  return StampFrom(st);
}

namespace {

// The metadata of `path` itself, read as the listing reads it (fstatat), so that both see the
// same times.
bool StatOfLink(const char* path, struct stat& st) {
  return ::fstatat(AT_FDCWD, path, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The file as it was read: its inode, size and modification time (a rename changes the change
// time of the file it moves, so that is not compared).
bool SameFileAsRead(const struct stat& st, const FileStamp& expected) {
  const FileStamp now = StampFrom(st);
  return now.Inode == expected.Inode && now.Size == expected.Size &&
         now.ModifiedNs == expected.ModifiedNs;
}

// The owner and mode a new file takes: those of the file it replaces, else the folder's owner and
// mode 0600. A file made by root in a user's folder so stays the user's.
struct Ownership {
  unsigned Mode = 0600;
  uid_t Owner = static_cast<uid_t>(-1);
  gid_t Group = static_cast<gid_t>(-1);
};

Ownership OwnershipFor(std::string_view folder, const std::string& target) {
  Ownership made;
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    made.Mode = st.st_mode & 07777;
  } else if (::stat(PathIn(folder, "").c_str(), &st) != 0) {
    return made;
  }
  made.Owner = st.st_uid;
  made.Group = st.st_gid;
  return made;
}

// Run as root in a user's folder, a file or folder made there becomes the folder owner's, as
// the user's own files are; anyone else keeps what they make.
void GiveToFolderOwner(std::string_view folder, int fd, const char* path) {
  struct stat owner {};
  if (::geteuid() != 0 || ::stat(PathIn(folder, "").c_str(), &owner) != 0) return;
  (void)(fd >= 0 ? ::fchown(fd, owner.st_uid, owner.st_gid)
                 : ::chown(path, owner.st_uid, owner.st_gid));
}

// The folder's writes go through the FileCalls in force.
const WriteRules& FolderWriteRules() {
  static const WriteRules rules{.write = [](int to, const void* data, std::size_t count) {
    return Calls().Write(to, data, count);
  }};
  return rules;
}

struct NewFile {
  std::string Temporary;
  std::string Target;
  int Fd = -1;
};

// A new dot file in `folder` for `target`, with its owner and mode.
Result<NewFile> OpenNewFile(std::string_view folder, std::string target) {
  const Ownership ownership = OwnershipFor(folder, target);
  NewFile file;
  file.Target = std::move(target);
  for (int attempt = 0; attempt < kNameAttempts && file.Fd < 0; ++attempt) {
    const std::string temporary = PathIn(folder, RandomName());
    file.Fd = Calls().OpenAt(AT_FDCWD, temporary.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, ownership.Mode);
    if (file.Fd >= 0) file.Temporary = temporary;
    if (file.Fd < 0 && errno != EEXIST) return Failure<>{std::strerror(errno)};
  }
  if (file.Fd < 0) return Failure<>{"no name for a new file"};
  // Only root can give a file away; anyone else keeps it as made.
  if (::geteuid() == 0) (void)::fchown(file.Fd, ownership.Owner, ownership.Group);
  return file;
}

// Puts the written file in its place: where none is, or by exchange with the file read, which
// must still be that file; a file changed meanwhile is put back as it was.
FolderPut PutInPlace(const NewFile& file, const std::optional<FileStamp>& expected) {
  const auto failed = [&file](int error) -> FolderPut {
    ::unlink(file.Temporary.c_str());
    return Failure<PutProblem>{std::strerror(error), PutProblem::kFailed};
  };
  const auto changed = [&file]() -> FolderPut {
    ::unlink(file.Temporary.c_str());
    return Failure<PutProblem>{"it changed while the sync ran", PutProblem::kChanged};
  };
  const char* from = file.Temporary.c_str();
  const char* to = file.Target.c_str();
  if (!expected) {
    if (Calls().RenameAt(AT_FDCWD, from, to, RENAME_NOREPLACE) == 0) return {};
    return errno == EEXIST ? changed() : failed(errno);
  }
  if (Calls().RenameAt(AT_FDCWD, from, to, RENAME_EXCHANGE) != 0) return failed(errno);
  struct stat st {};
  if (StatOfLink(from, st) && SameFileAsRead(st, *expected)) {
    ::unlink(from);
    return {};
  }
  if (Calls().RenameAt(AT_FDCWD, from, to, RENAME_EXCHANGE) != 0) {
    return Failure<PutProblem>{std::strerror(errno), PutProblem::kFailed};
  }
  return changed();
}

}  // namespace

Done ReplaceFolderFile(std::string_view folder, std::string_view name, std::string_view bytes) {
  Result<NewFile> file = OpenNewFile(folder, PathIn(folder, name));
  if (!file) return Failure<>{file.Why()};
  bool ok = WriteAll(file->Fd, bytes, FolderWriteRules());
  ok = Calls().Fsync(file->Fd) == 0 && ok;
  ok = Calls().Close(file->Fd) == 0 && ok;
  ok = ok && Calls().RenameAt(AT_FDCWD, file->Temporary.c_str(), file->Target.c_str(), 0) == 0;
  if (ok) return {};
  const int error = errno;
  ::unlink(file->Temporary.c_str());
  return Failure<>{std::strerror(error)};
}

Result<std::vector<FolderPut>> ReplaceFolderFiles(std::string_view folder,
                                                  std::span<const FolderWrite> writes) {
  std::vector<NewFile> files;
  files.reserve(writes.size());
  const auto give_up = [&files](std::string why) -> Result<std::vector<FolderPut>> {
    for (NewFile& file : files) {
      if (file.Fd >= 0) Calls().Close(file.Fd);
      if (!file.Temporary.empty()) ::unlink(file.Temporary.c_str());
    }
    return Failure<>{std::move(why)};
  };
  for (const FolderWrite& write : writes) {
    Result<NewFile> file = OpenNewFile(folder, PathIn(folder, write.Name));
    if (!file) return give_up(file.Why());
    files.push_back(std::move(*file));
    if (!WriteAll(files.back().Fd, write.Bytes, FolderWriteRules()))
      return give_up(std::strerror(errno));
  }
  // A few files are flushed one by one; many by one flush of the file system (which also
  // flushes what others wrote there, but costs one wait instead of one each), or one by one
  // where that fails.
  if (files.size() < kFilesForOneFlush || ::syncfs(files.front().Fd) != 0) {
    for (const NewFile& file : files) {
      if (Calls().Fsync(file.Fd) != 0) return give_up(std::strerror(errno));
    }
  }
  for (NewFile& file : files) {
    const int fd = file.Fd;
    file.Fd = -1;
    if (Calls().Close(fd) != 0) return give_up(std::strerror(errno));
  }
  std::vector<FolderPut> puts;
  puts.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i)
    puts.push_back(PutInPlace(files[i], writes[i].Expected));
  return puts;
}

FolderPut MoveToSubfolder(std::string_view folder, std::string_view name, const FileStamp& expected,
                          std::string_view subfolder, std::string_view moved_name) {
  if (Done made = MakeSubfolder(folder, subfolder); !made) {
    return Failure<PutProblem>{made.Why(), PutProblem::kFailed};
  }
  const std::string from = PathIn(folder, name);
  const std::string to = PathIn(PathIn(folder, subfolder), moved_name);
  if (Calls().RenameAt(AT_FDCWD, from.c_str(), to.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == ENOENT) return Failure<PutProblem>{"it is gone", PutProblem::kChanged};
    return Failure<PutProblem>{std::strerror(errno), PutProblem::kFailed};
  }
  struct stat st {};
  if (StatOfLink(to.c_str(), st) && SameFileAsRead(st, expected)) return {};
  // Rewritten meanwhile: it goes back, unless its name was taken again.
  if (Calls().RenameAt(AT_FDCWD, to.c_str(), from.c_str(), RENAME_NOREPLACE) != 0) {
    return Failure<PutProblem>{"it changed while the sync ran, and is kept as " + to,
                               PutProblem::kChanged};
  }
  return Failure<PutProblem>{"it changed while the sync ran", PutProblem::kChanged};
}

Done MakeSubfolder(std::string_view folder, std::string_view subfolder) {
  const std::string path = PathIn(folder, subfolder);
  if (::mkdir(path.c_str(), 0700) != 0) {
    if (errno != EEXIST) return Failure<>{std::strerror(errno)};
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      return Failure<>{path + " is not a folder"};
    }
    return {};
  }
  GiveToFolderOwner(folder, -1, path.c_str());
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
  const std::string path = PathIn(folder, name);
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  // A lock file another user made (root, syncing this user's folder) locks as well read-only.
  if (fd_ < 0 && errno == EACCES) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd_ < 0) return Failure<Problem>{std::strerror(errno), Problem::kFailed};
  // Made by root in a user's folder, it is the folder owner's, as the cards and the state are.
  GiveToFolderOwner(folder, fd_, nullptr);
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return {};
  const int error = errno;
  Release();
  return Failure<Problem>{std::strerror(error),
                          error == EWOULDBLOCK ? Problem::kHeldElsewhere : Problem::kFailed};
}

void FolderLock::Release() {
  // Closing the descriptor drops the lock; the lock file itself stays in the folder.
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
  // stat follows links, so a link whose target is missing counts as absent.
  struct stat st {};
  return ::stat(std::string(path).c_str(), &st) == 0;
}

std::string AbsolutePath(std::string_view path) {
  if (path.starts_with('/')) return std::string(path);
  std::array<char, 4096> folder{};
  if (::getcwd(folder.data(), folder.size()) == nullptr) return std::string(path);
  std::string absolute(folder.data());
  // Only the root already ends in a slash: "/" and "a" give "/a", "/home" and "a" give "/home/a".
  if (!absolute.ends_with('/')) absolute += '/';
  return absolute.append(path);
}

bool IsReadableFolder(std::string_view path) {
  struct stat st {};
  const std::string name(path);
  // Listing the folder needs the read permission, reaching the files in it the search permission.
  return ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         ::access(name.c_str(), R_OK | X_OK) == 0;
}

}  // namespace kinfolio::platform
