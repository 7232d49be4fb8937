#pragma once
// A file read from start to end one piece at a time, so that a reader of any file size holds only
// a piece of it: the vCard import. It reads through the FileCalls in force (file_calls.h).

#include <optional>
#include <string_view>
#include <vector>

namespace kinfolio::platform {

class FileStream {
 public:
  // The bytes of each piece at most.
  static constexpr std::size_t kPieceSize = 64 * 1024;

  FileStream() = default;
  ~FileStream();
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  // Opens what the name `name` leads to for reading, a pipe included; false when it is missing,
  // not permitted or a folder.
  bool Open(std::string_view name);
  // The next piece of the file, empty at its end; nothing when a read fails. An interrupted read
  // is made again. The piece lasts until the next call.
  std::optional<std::string_view> Next();
  // True when the open file is a regular file, which can be opened and read again; false for a
  // pipe or a device.
  bool IsRegularFile() const { return regular_; }

 private:
  void Close();

  int fd_ = -1;
  bool regular_ = false;
  std::vector<char> piece_;
};

}  // namespace kinfolio::platform
