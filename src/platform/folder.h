#pragma once
// A folder of small files that other programs share (a vCard folder): its listing, files
// replaced by a rename and removed, a lock of its own. The writes and renames go through the
// FileCalls in force (file_calls.h), so a test can make them fail.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/file_stamp.h"
#include "text/result.h"

namespace kinfolio::platform {

using kinfolio::FileStamp;

struct FolderEntry {
  std::string Name;  // the file's name in the folder
  FileStamp Stamp;
};

// The path of the file `name` in `folder` ("." when empty).
std::string PathIn(std::string_view folder, std::string_view name);

// The regular files of `folder` whose names end in `suffix` and do not begin with a dot, sorted
// by name; a failure when the folder cannot be read.
Result<std::vector<FolderEntry>> ListFolder(std::string_view folder, std::string_view suffix);

// The stamp of `folder`/`name`; a failure when it cannot be found.
Result<FileStamp> StampOf(std::string_view folder, std::string_view name);

// Writes `bytes` to a new dot file in `folder`, flushes it and renames it to `name`, so that
// `name` holds either its old contents or all of the new ones. The new file has the owner and
// mode of the file it replaces, or the folder's owner (when run as root) and mode 0600.
Done ReplaceFolderFile(std::string_view folder, std::string_view name, std::string_view bytes);

// One file of a ReplaceFolderFiles: a file read (`Expected`, its stamp then) to replace, or a
// new file where none is.
struct FolderWrite {
  std::string_view Name;
  std::string_view Bytes;
  std::optional<FileStamp> Expected;
};

// Why a file was not put in its place: another program changed it (or made it) since it was
// read, so it is as that program left it; or the folder refused the rename (another user's file
// in a sticky folder), so it is as it was.
enum class PutProblem { kChanged, kFailed };
using FolderPut = Result<void, PutProblem>;

// ReplaceFolderFile for many files at once: every new file is written first, then all are
// flushed (an fsync each; from 16 files on one syncfs of the folder's file system), then each is
// put in place: a new one only where no file is, a replacement by exchange with the file read,
// which must still be that file (inode, size, modification time) or is put back. A replacement
// keeps the owner and mode of the file it replaces; a new file takes the folder's owner (when
// run as root) and mode 0600. One result for each write, in order; a failure of the whole only
// when the new files cannot be written, and then none is put in place.
Result<std::vector<FolderPut>> ReplaceFolderFiles(std::string_view folder,
                                                  std::span<const FolderWrite> writes);

// Moves `folder`/`name` into `folder`/`subfolder` (made when missing) as `moved_name`, when it is
// still the file read (`expected`); a file changed since it was read is put back.
FolderPut MoveToSubfolder(std::string_view folder, std::string_view name, const FileStamp& expected,
                          std::string_view subfolder, std::string_view moved_name);

// Makes the folder `folder`/`subfolder` (mode 0700, the folder's owner) unless it is there.
Done MakeSubfolder(std::string_view folder, std::string_view subfolder);

// Removes `folder`/`name`; done when it is gone (also when it was gone already).
Done RemoveFolderFile(std::string_view folder, std::string_view name);

// Makes the renames and removals in `folder` durable.
Done SyncFolderEntries(std::string_view folder);

// Removes the new files of replacements that never completed (a run that was killed).
void RemoveFolderLeftovers(std::string_view folder);

// An exclusive lock (flock) on the file `folder`/`name`, made when missing; held until the
// object ends or Release.
class FolderLock {
 public:
  enum class Problem { kHeldElsewhere, kFailed };
  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  Result<void, Problem> Take(std::string_view folder, std::string_view name);
  void Release();

 private:
  int fd_ = -1;
};

// Random bytes from the kernel; a failure when it has none to give.
Done RandomBytes(std::span<std::uint8_t> bytes);

}  // namespace kinfolio::platform

namespace kinfolio::platform {

// True when something (a file, a folder, a link to either) has the path `path`.
bool PathExists(std::string_view path);

// The path made absolute (from the working folder) without following links; the path itself
// when the working folder cannot be found.
std::string AbsolutePath(std::string_view path);

// True when `path` is a folder that this process can read and search.
bool IsReadableFolder(std::string_view path);

}  // namespace kinfolio::platform
