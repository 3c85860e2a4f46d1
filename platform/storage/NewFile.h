#pragma once
// Creates a file that must not exist yet, for writing: nothing that already
// stands at the path is opened, truncated or followed, a symbolic link
// included (one planted there could otherwise point the write at any file of
// the user). Any thread; nothing throws.

#include <cstdio>
#include <filesystem>

namespace platform {

// The new file at `path`, open for writing with the permissions the umask
// leaves of 0666; null with errno set (EEXIST when something stands there).
std::FILE* createNewFile(const std::filesystem::path& path) noexcept;

}  // namespace platform
