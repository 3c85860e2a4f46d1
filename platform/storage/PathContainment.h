#pragma once
// Whether a path lies inside a folder, the way the file system would reach it: the check that keeps
// the player, the recorder and the artwork of the lists to the application's own folders.
//
//     platform::isInsideFolder("/data/Documents/a.mp3", "/data/Documents")   // true
//     platform::isInsideFolder("/data/Documents2/a.mp3", "/data/Documents")  // false
//
// Thread-safe; nothing here throws but std::bad_alloc.

#include <filesystem>

namespace platform {

// Whether `path` stands below `folder` (the folder itself does not count) once both are resolved:
// relative paths from the working directory, every link followed as far as the path exists, "." and
// ".." folded. So a link inside that leads out is outside, and "/a/bc" is not inside "/a/b". A folder
// that does not exist holds nothing; a path that cannot be resolved is not inside.
bool isInsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace platform
