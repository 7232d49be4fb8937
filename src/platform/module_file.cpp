#include "platform/module_file.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace kinfolio::platform {

namespace {

// The folder of the modules relative to the folder of the program, in the build tree and in an
// installed or unpacked tree (the build says).
constexpr std::string_view kModulesBeside = KINFOLIO_MODULES_BESIDE;
// The install's own program and module folder, absolute paths fixed at build time.
constexpr std::string_view kInstalledProgram = KINFOLIO_INSTALLED_PROGRAM;
constexpr std::string_view kInstalledModules = KINFOLIO_INSTALLED_MODULES;

// The real path of the running program; empty when it cannot be found.
std::string ProgramPath() {
  std::array<char, 4096> path{};
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
  return {path.data(), static_cast<std::size_t>(length)};
}

// True when nobody but root and `owner` can change the file or folder `st` describes. Others may
// write a sticky folder (such as /tmp): they can add names to it, but not move or remove ours.
bool OnlyTrustedCanChange(const struct stat& st, uid_t owner, bool folder) {
  if (st.st_uid != 0 && st.st_uid != owner) return false;
  const bool others_write = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  return !others_write || (folder && (st.st_mode & S_ISVTX) != 0);
}

// Why the module at `path` must not be loaded, as the checks made for the plug-ins of a program
// run by root go: the file and every folder on the way to it belong to root or to the program's
// owner, and nobody else can write them. Empty when it may be loaded.
std::string DistrustOf(const std::string& path, uid_t owner) {
  std::array<char, PATH_MAX> resolved{};
  if (realpath(path.c_str(), resolved.data()) == nullptr) return {};  // dlopen says what is wrong
  std::string at = resolved.data();
  struct stat st {};
  if (lstat(at.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      !OnlyTrustedCanChange(st, owner, false)) {
    return at;
  }
  while (at.size() > 1) {
    at.erase(std::max<std::size_t>(at.rfind('/'), 1));
    if (lstat(at.c_str(), &st) != 0 || !OnlyTrustedCanChange(st, owner, true)) return at;
  }
  return {};
}

}  // namespace

void* OpenModuleEntry(std::string_view file_name, std::string_view what, const char* entry,
                      std::string& reason) {
  const std::string program = ProgramPath();
  struct stat program_status {};
  if (program.empty() || stat(program.c_str(), &program_status) != 0) {
    reason = "the program's own file cannot be found";
    return nullptr;
  }
  std::string path = std::string(kInstalledModules) + "/" + std::string(file_name);
  if (program != kInstalledProgram) {
    const std::string beside = program.substr(0, program.rfind('/') + 1) +
                               std::string(kModulesBeside) + "/" + std::string(file_name);
    std::array<char, PATH_MAX> resolved{};
    if (realpath(beside.c_str(), resolved.data()) != nullptr) path = resolved.data();
  }
  const std::string name(what);
  if (const std::string untrusted = DistrustOf(path, program_status.st_uid); !untrusted.empty()) {
    reason = name + " " + path + " is not loaded: " + untrusted +
             " may be changed by others than root and the program's owner";
    return nullptr;
  }
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = dlerror();
    reason = name + " cannot be loaded: " + std::string(error != nullptr ? error : path);
    return nullptr;
  }
  void* symbol = dlsym(handle, entry);
  if (symbol == nullptr) reason = name + " " + path + " is not this program's";
  return symbol;
}

}  // namespace kinfolio::platform
