#pragma once
// An exclusive lock on a folder, shared by every program of the user: the
// folder is opened and held with flock(2), so the lock ends with the holder,
// also when it is killed. Two holders in one process exclude each other too.
// Any thread; nothing throws.

#include <chrono>
#include <filesystem>
#include <optional>

namespace platform {

class FolderLock {
public:
    // Creates `folder` when it is missing (the user's alone, 0700) and waits for its lock, at most
    // `patience` when one is given: a holder that is stopped or hangs must not hold every other
    // program for ever. An empty lock (false) when the folder cannot be opened or locked, errno
    // telling why: EWOULDBLOCK when another holder kept the lock all that time.
    [[nodiscard]] static FolderLock lock(const std::filesystem::path& folder,
                                         std::optional<std::chrono::milliseconds> patience = std::nullopt);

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
