#include "platform/module_terminal.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/curses/module.h"
#include "platform/signals.h"

namespace kinfolio::platform {

namespace {

// Where the module lies relative to the folder of the program, in the build tree and in an
// installed or unpacked tree (the build says).
constexpr std::string_view kCursesModuleBeside = KINFOLIO_CURSES_MODULE;
// The install's own program and module, absolute paths fixed at build time.
constexpr std::string_view kInstalledProgram = KINFOLIO_INSTALLED_PROGRAM;
constexpr std::string_view kInstalledModule = KINFOLIO_INSTALLED_CURSES_MODULE;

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

// The module's terminal and keyboard, or nullptr with `reason` saying why there are none. The
// installed program loads the install's module; any other (the build tree, an unpacked package,
// a copy) the one beside it, or the installed one when there is none beside it. Whichever it is
// must pass DistrustOf, or nothing is loaded.
const CursesModule* LoadModule(std::string& reason) {
  const std::string program = ProgramPath();
  struct stat program_status {};
  if (program.empty() || stat(program.c_str(), &program_status) != 0) {
    reason = "the program's own file cannot be found";
    return nullptr;
  }
  std::string path(kInstalledModule);
  if (program != kInstalledProgram) {
    const std::string beside =
        program.substr(0, program.rfind('/') + 1) + std::string(kCursesModuleBeside);
    std::array<char, PATH_MAX> resolved{};
    if (realpath(beside.c_str(), resolved.data()) != nullptr) path = resolved.data();
  }
  if (const std::string untrusted = DistrustOf(path, program_status.st_uid); !untrusted.empty()) {
    reason = "the curses module " + path + " is not loaded: " + untrusted +
             " may be changed by others than root and the program's owner";
    return nullptr;
  }
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = dlerror();
    reason = "the curses module cannot be loaded: " + std::string(error != nullptr ? error : path);
    return nullptr;
  }
  static const CursesHost host{&Sys(),
                               EndRequested,
                               TerminalGone,
                               MarkTerminalGone,
                               ArmTerminalRescue,
                               DisarmTerminalRescue,
                               InstallEndSignalHandlers};
  const auto entry = reinterpret_cast<CursesModuleEntry>(dlsym(handle, kCursesModuleEntry));
  const CursesModule* module = entry != nullptr ? entry(kCursesModuleVersion, &host) : nullptr;
  if (module == nullptr) reason = "the curses module " + path + " is not this program's";
  return module;
}

}  // namespace

std::optional<std::string> ModuleTerminal::Start() {
  if (module_ == nullptr) {
    std::string reason;
    module_ = LoadModule(reason);
    if (module_ == nullptr) return reason;
  }
  std::optional<std::string> reason = module_->terminal->Start();
  started_ = !reason;
  return reason;
}

void ModuleTerminal::Present() {
  if (module_ != nullptr) module_->terminal->Present();
}

void ModuleTerminal::Stop() {
  if (module_ != nullptr) module_->terminal->Stop();
  started_ = false;
}

void ModuleTerminal::Ring() {
  if (started_) module_->ring();
}

Keyboard* ModuleKeyboard::Loaded() const {
  const CursesModule* module = terminal_.Loaded();
  return module != nullptr ? module->keyboard : nullptr;
}

KeyByte ModuleKeyboard::ReadByte() {
  Keyboard* keyboard = Loaded();
  return keyboard != nullptr ? keyboard->ReadByte() : KeyByte{ReadStatus::kGone, 0};
}

bool ModuleKeyboard::KeyWaiting() {
  Keyboard* keyboard = Loaded();
  return keyboard != nullptr && keyboard->KeyWaiting();
}

ReadStatus ModuleKeyboard::WaitForKey() {
  Keyboard* keyboard = Loaded();
  return keyboard != nullptr ? keyboard->WaitForKey() : ReadStatus::kGone;
}

bool ModuleKeyboard::AbortKeyTyped() {
  const CursesModule* module = terminal_.Loaded();
  return module == nullptr || module->abort_key_typed();
}

}  // namespace kinfolio::platform
