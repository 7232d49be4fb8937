#pragma once
// Names of files as the record file and the replace see them.

#include <optional>
#include <string>
#include <string_view>

namespace kinfolio::platform {

// The folder part of a path ("." when there is none, "/" for a file at the root).
std::string FolderOf(const std::string& path);
// The last part of a path.
std::string LeafOf(const std::string& path);
// The file a name leads to, following symbolic links (at most 40), whether or not it exists.
std::optional<std::string> RealPath(std::string_view name);

// The absolute path of the file a name leads to, with every link, "." and ".." resolved, so that
// two names of one file give one path; for a missing file, its resolved folder and its name.
// The name made absolute when not even the folder can be resolved.
std::string ResolvedPath(std::string_view name);

}  // namespace kinfolio::platform
