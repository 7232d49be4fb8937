/*
 * Turns a file name into the path it stands for, even when no file is there. RealPath follows
 * symbolic links at the last component by hand, so a dangling link yields its target's name.
 * ResolvedPath then has realpath settle the folders too.
 */
#include "platform/file_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "platform/folder.h"

namespace kinfolio::platform {

namespace {

constexpr int kMaxLinkHops = 40;

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string LeafOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> RealPath(std::string_view name) {
  std::string path(name);
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat st {};
    // A failed lstat also ends the walk, so a missing file still gets a path.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::array<char, 4096> target{};
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    // readlink cuts silently, so a full buffer may hold only part of the target.
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return std::nullopt;
    const std::string link(target.data(), static_cast<std::size_t>(n));
    // A relative target counts from the link's folder: a/b linking to ../c gives a/../c.
    path = link.front() == '/' ? link : FolderOf(path) + "/" + link;
  }
  return std::nullopt;
}

std::string ResolvedPath(std::string_view name) {
  const std::string path = RealPath(name).value_or(std::string(name));
  const auto resolved = [](const std::string& what) -> std::optional<std::string> {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(what.c_str(), nullptr), &std::free);
    if (!real) return std::nullopt;
    return std::string(real.get());
  };
  if (std::optional<std::string> whole = resolved(path)) return *whole;
  // The file itself may be missing, so only its folder is resolved and the leaf put back.
  if (std::optional<std::string> folder = resolved(FolderOf(path))) {
    return (folder->ends_with('/') ? *folder : *folder + "/") + LeafOf(path);
  }
  return AbsolutePath(path);
}

}  // namespace kinfolio::platform
