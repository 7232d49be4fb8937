#include "platform/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/file_calls.h"
#include "platform/file_paths.h"
#include "platform/write_all.h"

namespace kinfolio::platform {

namespace {

constexpr unsigned kNewFileMode = 0600;
constexpr const char* kAccessAcl = "system.posix_acl_access";

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Writes all of `bytes` through the calls in force.
bool WriteBytes(int fd, std::span<const std::byte> bytes) {
  const WriteRules rules{.write = [](int to, const void* data, std::size_t count) {
    return Calls().Write(to, data, count);
  }};
  return WriteAll(fd, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, rules);
}

// Makes a finished rename durable. A folder that cannot be opened or does not support syncing
// is taken as synced; any other failure of the sync is a failure.
bool SyncFolder(int folder) {
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  const int result = Calls().Fsync(fd);
  const int error = errno;
  ::close(fd);
  return result == 0 || error == EINVAL || error == ENOTSUP;
}

// The start of the names of the new files of saves of the file `leaf`, before the random part.
std::string ReplacementPrefix(const std::string& leaf) {
  return "." + leaf + ".new-";
}
// The start of the name a save takes when the book's name leads elsewhere: visible, and never
// taken for a leftover.
std::string SavedBesidePrefix(const std::string& leaf) {
  return leaf + ".saved-";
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

// Creates a new file of a fresh random name (".<leaf>.new-" and a random part) in `folder`,
// never one that is there already; its descriptor (write-only, mode 0600) and name, or -1 when
// none could be made.
int CreateReplacement(int folder, const std::string& leaf, std::string& name) {
  constexpr int kCreate = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = ReplacementPrefix(leaf) + RandomPart();
    const int fd = Calls().OpenAt(folder, name.c_str(), kCreate, kNewFileMode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Gives the new file the owner (when allowed), the mode and the access control list of the file
// that was read; false when the mode cannot be set.
bool CopyPermissions(int from, const struct stat& read, int to) {
  [[maybe_unused]] const int ignored = ::fchown(to, read.st_uid, read.st_gid);
  if (::fchmod(to, static_cast<mode_t>(read.st_mode & 07777)) != 0) return false;
  // After the mode: fchmod would rewrite the mask entry of the list.
  const ssize_t size = ::fgetxattr(from, kAccessAcl, nullptr, 0);
  if (size > 0) {
    std::vector<char> acl(static_cast<std::size_t>(size));
    const ssize_t got = ::fgetxattr(from, kAccessAcl, acl.data(), acl.size());
    if (got > 0) {
      [[maybe_unused]] const int kept =
          ::fsetxattr(to, kAccessAcl, acl.data(), static_cast<std::size_t>(got), 0);
    }
  }
  return true;
}

// Moves the new file `fresh` to a visible name of its own beside `leaf`, never over another file.
bool MoveBeside(int folder, const std::string& fresh, const std::string& leaf, std::string& saved) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    saved = SavedBesidePrefix(leaf) + RandomPart();
    if (Calls().RenameAt(folder, fresh.c_str(), saved.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // No RENAME_NOREPLACE here: a hard link fails as well when the name is taken.
    if (::linkat(folder, fresh.c_str(), folder, saved.c_str(), 0) == 0) {
      ::unlinkat(folder, fresh.c_str(), 0);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

enum class Placed {
  kInPlace,
  kNameLeadsElsewhere,  // the name leads to another file now, or to none
  kMayNotReplace,       // a sticky folder keeps the name of another user's file (EPERM)
  kFailed,
};

// Puts the new file `fresh` in the place of `leaf` if `leaf` is still the file that was read.
// The two names are exchanged in one step and what came out is looked at afterwards, so nobody
// can slip another file in between the check and the rename; when it is not the file that was
// read, it is put back. Where the file system cannot exchange, the check comes just before a
// plain rename. In a sticky folder (such as /tmp) only the owner of a file, or of the folder,
// may rename it: another user's book cannot be replaced there.
Placed PutInPlace(int folder, const std::string& fresh, const std::string& leaf,
                  const struct stat& read) {
  struct stat found {};
  if (Calls().RenameAt(folder, fresh.c_str(), leaf.c_str(), RENAME_EXCHANGE) == 0) {
    if (::fstatat(folder, fresh.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(found, read)) {
      ::unlinkat(folder, fresh.c_str(), 0);
      return Placed::kInPlace;
    }
    const bool back = Calls().RenameAt(folder, fresh.c_str(), leaf.c_str(), RENAME_EXCHANGE) == 0;
    return back ? Placed::kNameLeadsElsewhere : Placed::kFailed;
  }
  if (errno == ENOENT) return Placed::kNameLeadsElsewhere;  // the name is gone
  if (errno == EPERM) return Placed::kMayNotReplace;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return Placed::kFailed;
  if (::fstatat(folder, leaf.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(found, read)) {
    return Placed::kNameLeadsElsewhere;
  }
  if (Calls().RenameAt(folder, fresh.c_str(), leaf.c_str(), 0) == 0) return Placed::kInPlace;
  return errno == EPERM ? Placed::kMayNotReplace : Placed::kFailed;
}

std::string PathIn(const RecordFile& file, const std::string& name) {
  return FolderOf(file.RealName()) + "/" + name;
}

}  // namespace

bool CanReplace(const RecordFile& file) {
  if (file.FolderDescriptor() < 0) return false;
  std::string probe;
  const int fd = CreateReplacement(file.FolderDescriptor(), file.Leaf(), probe);
  if (fd < 0) return false;
  ::close(fd);
  ::unlinkat(file.FolderDescriptor(), probe.c_str(), 0);
  return true;
}

// Failures map onto two results: kCreateFailed while the new file is being made and given the
// old file's mode, kWriteFailed from the first byte written to the rename. A failed fsync is not
// retried (the kernel may have dropped the dirty pages); the new file is removed and the old one
// has not been touched.
ReplaceResult ReplaceFile(const RecordFile& file, std::span<const std::byte> bytes) {
  const int folder = file.FolderDescriptor();
  struct stat read {};
  if (!file.IsOpen() || folder < 0 || ::fstat(file.Descriptor(), &read) != 0) {
    return {ReplaceStatus::kCreateFailed, {}};
  }
  const std::string leaf = file.Leaf();
  std::string fresh;
  const int fd = CreateReplacement(folder, leaf, fresh);
  if (fd < 0) return {ReplaceStatus::kCreateFailed, {}};
  if (!CopyPermissions(file.Descriptor(), read, fd)) {
    ::close(fd);
    ::unlinkat(folder, fresh.c_str(), 0);
    return {ReplaceStatus::kCreateFailed, {}};
  }

  bool ok = WriteBytes(fd, bytes) && Calls().Fsync(fd) == 0;
  ok = (Calls().Close(fd) == 0) && ok;
  const Placed placed = ok ? PutInPlace(folder, fresh, leaf, read) : Placed::kFailed;
  if (placed == Placed::kFailed) {
    ::unlinkat(folder, fresh.c_str(), 0);
    return {ReplaceStatus::kWriteFailed, {}};
  }
  if (placed == Placed::kNameLeadsElsewhere || placed == Placed::kMayNotReplace) {
    std::string saved;
    if (!MoveBeside(folder, fresh, leaf, saved)) {
      ::unlinkat(folder, fresh.c_str(), 0);
      return {ReplaceStatus::kWriteFailed, {}};
    }
    SyncFolder(folder);
    return {ReplaceStatus::kSavedBeside, PathIn(file, saved)};
  }
  return {SyncFolder(folder) ? ReplaceStatus::kDone : ReplaceStatus::kNotDurable, {}};
}

bool CloseAndErase(RecordFile& file) {
  struct stat read {};
  const int folder = file.FolderDescriptor() >= 0 ? ::dup(file.FolderDescriptor()) : -1;
  if (folder < 0 || ::fstat(file.Descriptor(), &read) != 0) {
    if (folder >= 0) ::close(folder);
    return file.Close();
  }
  const std::string leaf = file.Leaf();
  // Moved aside under a leftover's name, so that a run killed now leaves nothing lasting.
  std::string aside;
  bool moved = false;
  bool checked_only = false;
  for (int attempt = 0; attempt < kNameAttempts && !moved; ++attempt) {
    aside = ReplacementPrefix(leaf) + RandomPart();
    moved = Calls().RenameAt(folder, leaf.c_str(), aside.c_str(), RENAME_NOREPLACE) == 0;
    if (!moved && errno != EEXIST) {
      // Without RENAME_NOREPLACE: a check just before the unlink.
      struct stat named {};
      checked_only = (errno == EINVAL || errno == ENOSYS) &&
                     ::fstatat(folder, leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                     SameFile(named, read);
      break;
    }
  }
  struct stat found {};
  if (moved && !(::fstatat(folder, aside.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0 &&
                 SameFile(found, read))) {
    Calls().RenameAt(folder, aside.c_str(), leaf.c_str(), RENAME_NOREPLACE);
    moved = false;
  }
  const bool closed = file.Close();
  if (moved && closed) ::unlinkat(folder, aside.c_str(), 0);
  if (moved && !closed) Calls().RenameAt(folder, aside.c_str(), leaf.c_str(), RENAME_NOREPLACE);
  if (checked_only && closed) ::unlinkat(folder, leaf.c_str(), 0);
  ::close(folder);
  return closed;
}

int RemoveReplacementLeftovers(const RecordFile& file) {
  if (file.FolderDescriptor() < 0) return 0;
  const int listing = ::openat(file.FolderDescriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return 0;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return 0;
  }
  const std::string prefix = ReplacementPrefix(file.Leaf());
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (IsLeftoverName(entry->d_name, prefix) &&
        ::unlinkat(file.FolderDescriptor(), entry->d_name, 0) == 0) {
      ++removed;
    }
  }
  ::closedir(dir);
  return removed;
}

}  // namespace kinfolio::platform
