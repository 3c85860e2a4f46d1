#pragma once
// A fresh directory of its own for a test, removed with everything in it when
// the object dies. Each instance gets a unique name, so tests running in
// parallel never share one. Not copyable; the path is safe to read from any
// thread. The constructor throws std::system_error when no directory can be
// made; the destructor never throws.

#include <filesystem>

namespace zkxtest {

class TempDir {
public:
    // Makes the directory below std::filesystem::temp_directory_path()
    // ($TMPDIR or /tmp), or below `parent` when one is given.
    TempDir();
    explicit TempDir(const std::filesystem::path& parent);
    ~TempDir();

    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // path() / name, for brevity at call sites.
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace zkxtest
