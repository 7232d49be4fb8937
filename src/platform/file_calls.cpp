/*
 * File operations go through one replaceable object, whose default methods hand their arguments
 * straight to the system calls and leave errno as those set it. Callers reach the object in force
 * through Calls().
 */
#include "platform/file_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kinfolio::platform {

namespace {

FileCalls real_calls;
FileCalls* calls_in_force = &real_calls;

}  // namespace

int FileCalls::OpenAt(int folder, const char* name, int flags, unsigned mode) {
  return ::openat(folder, name, flags, static_cast<mode_t>(mode));
}
long FileCalls::Read(int fd, void* bytes, std::size_t count) {
  return ::read(fd, bytes, count);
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
int FileCalls::RenameAt(int folder, const char* from, const char* to, unsigned flags) {
  return ::renameat2(folder, from, folder, to, flags);
}
long long FileCalls::SizeOf(int fd) {
  // A failure gives -1, since 0 is the size of an empty file.
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

bool FileCalls::ForWriting(int flags) {
  // The access mode is a field, not single flags: O_RDWR and O_WRONLY both count as writing.
  return (flags & O_ACCMODE) != O_RDONLY;
}
bool FileCalls::Creates(int flags) {
  return (flags & O_CREAT) != 0;
}

void SetFileCalls(FileCalls* calls) {
  // Null brings back the real calls; the object is not owned and must outlive its use.
  calls_in_force = calls != nullptr ? calls : &real_calls;
}

FileCalls& Calls() {
  return *calls_in_force;
}

}  // namespace kinfolio::platform
