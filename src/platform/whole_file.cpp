/*
 * Gathers a file in chunks of up to 64 KiB until the end, an error or the limit stops it. Once the
 * open has succeeded, every path closes the descriptor, and the caller's string holds data only
 * when the result is kOk.
 */
#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/file_calls.h"

namespace kinfolio::platform {

WholeFileStatus ReadWholeFile(std::string_view name, std::size_t limit, std::string& bytes) {
  bytes.clear();
  const int fd =
      Calls().OpenAt(AT_FDCWD, std::string(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY, 0);
  if (fd < 0) return WholeFileStatus::kCannotOpen;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    Calls().Close(fd);
    return WholeFileStatus::kCannotOpen;
  }
  WholeFileStatus result = WholeFileStatus::kOk;
  std::array<char, 65536> chunk{};
  while (true) {
    const long n = Calls().Read(fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = WholeFileStatus::kReadFailed;
      break;
    }
    if (n == 0) break;
    // Tested before the append, so `bytes` never outgrows `limit`: with 100000, a full chunk of
    // 65536 fits, but a second would make 131072.
    if (bytes.size() + static_cast<std::size_t>(n) > limit) {
      result = WholeFileStatus::kTooLarge;
      break;
    }
    bytes.append(chunk.data(), static_cast<std::size_t>(n));
  }
  Calls().Close(fd);
  if (result != WholeFileStatus::kOk) bytes.clear();
  return result;
}

}  // namespace kinfolio::platform
