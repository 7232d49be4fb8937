/*
 * Reads a file through one reused buffer: Open checks the descriptor and sizes the buffer, Next
 * refills it, and Close, also run by a repeated Open, gives the descriptor back.
 */
#include "platform/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/file_calls.h"

namespace kinfolio::platform {

FileStream::~FileStream() {
  Close();
}

void FileStream::Close() {
  if (fd_ >= 0) Calls().Close(fd_);
  fd_ = -1;
}

bool FileStream::Open(std::string_view name) {
  Close();
  fd_ = Calls().OpenAt(AT_FDCWD, std::string(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY, 0);
  if (fd_ < 0) return false;
  struct stat status {};
  // A folder opens for reading without error, so it has to be turned away here, by the descriptor
  // already held.
  if (::fstat(fd_, &status) != 0 || S_ISDIR(status.st_mode)) {
    Close();
    return false;
  }
  regular_ = S_ISREG(status.st_mode);
  piece_.resize(kPieceSize);
  return true;
}

std::optional<std::string_view> FileStream::Next() {
  if (fd_ < 0) return std::nullopt;
  while (true) {
    const long n = Calls().Read(fd_, piece_.data(), piece_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    return std::string_view(piece_.data(), static_cast<std::size_t>(n));
  }
}

}  // namespace kinfolio::platform
