#pragma once
// An exclusive lock on a folder, shared by every program of the user: the
// folder is opened and held with flock(2), so the lock ends with the holder,
// also when it is killed. Two holders in one process exclude each other too.
// Any thread; nothing throws.

#include <filesystem>

namespace platform {

class FolderLock {
public:
    // Creates `folder` when it is missing, makes it the user's alone (0700) and waits for its lock; an
    // empty lock (false) when the folder cannot be opened, errno telling why.
    static FolderLock lock(const std::filesystem::path& folder);

    FolderLock() = default;
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;

    explicit operator bool() const { return fd_ >= 0; }

private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace platform
