/*
 * Opens a file, checks its kind on the open descriptor, then gathers its bytes in chunks until a
 * read returns 0. ReadWholeFile owns the descriptor and closes it before returning; ReadOpenFile
 * only borrows it. A failure hands back no partial bytes.
 */
#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/file_calls.h"

namespace kinfolio::platform {

namespace {

Result<std::string, WholeFileProblem> ReadOpenFile(int fd, std::size_t limit,
                                                   std::size_t expected) {
  std::string bytes;
  // `expected` is only a hint, capped by `limit` so that a huge reported size reserves no more
  // than the limit allows.
  bytes.reserve(std::min(expected, limit) + 1);
  std::array<char, 65536> chunk{};
  while (true) {
    const long n = Calls().Read(fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failure<WholeFileProblem>{"it cannot be read", WholeFileProblem::kReadFailed};
    if (n == 0) return bytes;
    // Checked before appending, so `bytes` never outgrows `limit`: with a limit of 10 and 8 held,
    // 2 more pass, 3 fail.
    if (bytes.size() + static_cast<std::size_t>(n) > limit) {
      return Failure<WholeFileProblem>{"it is too large", WholeFileProblem::kTooLarge};
    }
    bytes.append(chunk.data(), static_cast<std::size_t>(n));
  }
}

}  // namespace

Result<std::string, WholeFileProblem> ReadWholeFile(std::string_view name, std::size_t limit,
                                                    FileKinds kinds) {
  // O_NONBLOCK: a FIFO opens at once, to be refused below; a regular file ignores the flag.
  const int flags =
      O_RDONLY | O_CLOEXEC | O_NOCTTY | (kinds == FileKinds::kRegularOnly ? O_NONBLOCK : 0);
  const int fd = Calls().OpenAt(AT_FDCWD, std::string(name).c_str(), flags, 0);
  if (fd < 0)
    return Failure<WholeFileProblem>{"it cannot be opened", WholeFileProblem::kCannotOpen};
  struct stat status {};
  // A read-only open of a folder succeeds, so folders are turned away here.
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    Calls().Close(fd);
    return Failure<WholeFileProblem>{"it cannot be opened", WholeFileProblem::kCannotOpen};
  }
  if (kinds == FileKinds::kRegularOnly && !S_ISREG(status.st_mode)) {
    Calls().Close(fd);
    return Failure<WholeFileProblem>{"it is not a regular file", WholeFileProblem::kNotRegular};
  }
  // Only a regular file's size foretells its length; others pass 0.
  Result<std::string, WholeFileProblem> read = ReadOpenFile(
      fd, limit, S_ISREG(status.st_mode) ? static_cast<std::size_t>(status.st_size) : 0);
  Calls().Close(fd);
  return read;
}

}  // namespace kinfolio::platform
