#include "platform/storage/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

namespace platform {

namespace {

// Whether `fd`'s lock was taken: at once (and waiting for it without `deadline`), or by `deadline`,
// looking again now and then, as flock(2) itself cannot wait for a time. The holders are other
// programs, so the time is the real one.
bool flockBy(int fd, std::optional<std::chrono::steady_clock::time_point> deadline) {
    using namespace std::chrono_literals;
    auto pause = 1ms;
    for (;;) {
        if (::flock(fd, deadline ? LOCK_EX | LOCK_NB : LOCK_EX) == 0) return true;
        if (errno == EINTR) continue;
        const auto now = std::chrono::steady_clock::now();
        if (errno != EWOULDBLOCK || now >= *deadline) return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, *deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

}  // namespace

FolderLock FolderLock::lock(const std::filesystem::path& folder,
                            std::optional<std::chrono::milliseconds> patience) {
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (patience) deadline = std::chrono::steady_clock::now() + *patience;
    std::error_code ignored;
    if (std::filesystem::create_directories(folder, ignored)) ::chmod(folder.c_str(), 0700);
    FolderLock held(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!held || flockBy(held.fd_, deadline)) return held;
    const int error = errno;
    held = FolderLock();
    errno = error;
    return held;
}

FolderLock::~FolderLock() {
    // Closing the last descriptor of the open folder ends the lock.
    if (fd_ >= 0) ::close(fd_);
}

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

}  // namespace platform
