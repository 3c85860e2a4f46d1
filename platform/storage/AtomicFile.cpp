#include "platform/storage/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>
#include <utility>

#include "platform/Log.h"
#include "platform/storage/FileSync.h"

namespace platform {
namespace {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The rest of `fd`, which it closes; none when a read fails (errno tells why).
std::optional<std::string> readAndClose(int fd) {
    std::string bytes;
    char buffer[16384];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            ::close(fd);
            errno = error;
            return std::nullopt;
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

// "<file>.tmp-locked-<pid>-<n>": a write holds a lock on its temporary until the rename, so that a
// sweep tells a live write from one that ended without its rename (a crash), also when the writer's
// process id has since gone to another program. The number makes it this write's own.
constexpr std::string_view kLockedMark = ".tmp-locked-";
// "<file>.tmp-<pid>-<n>": older versions' temporaries, which only their writer's process id tells
// apart: one is removed once no process of that id lives.
constexpr std::string_view kTemporaryMark = ".tmp-";

std::filesystem::path temporaryNameFor(const std::filesystem::path& file) {
    static std::atomic<unsigned> counter{0};
    auto temporary = file;
    temporary += std::string(kLockedMark) + std::to_string(::getpid()) + "-" +
                 std::to_string(counter.fetch_add(1, std::memory_order_relaxed));
    return temporary;
}

// The number at the start of `text`, which goes on after it; none without one.
std::optional<unsigned long> takeLeadingNumber(std::string_view& text) {
    unsigned long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc()) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return number;
}

// The process id of `name` when it ends in `mark` followed by "<pid>-<n>"; none otherwise.
std::optional<pid_t> writerIn(std::string_view name, std::string_view mark) {
    const auto at = name.rfind(mark);
    if (at == std::string_view::npos) return std::nullopt;
    auto rest = name.substr(at + mark.size());
    const auto pid = takeLeadingNumber(rest);
    if (!pid || *pid == 0 || *pid > static_cast<unsigned long>(std::numeric_limits<pid_t>::max()) ||
        rest.empty() || rest.front() != '-')
        return std::nullopt;
    rest.remove_prefix(1);
    if (!takeLeadingNumber(rest) || !rest.empty()) return std::nullopt;
    return static_cast<pid_t>(*pid);
}

// Removes the temporary at `path` unless a write holds its lock. The lock is held while the name is
// removed: a writer that made the file but has not locked it yet finds it gone and takes another.
void removeUnlessLocked(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
    ::close(fd);
}

// Removes from `folder` the temporaries that writes which ended without their rename (a crash) left,
// so that they do not pile up; a live write's stay.
void removeTemporariesOfEndedWrites(const std::filesystem::path& folder) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto name = it->path().filename().string();
        if (writerIn(name, kLockedMark)) {
            removeUnlessLocked(it->path());
        } else if (const auto writer = writerIn(name, kTemporaryMark);
                   writer && ::kill(*writer, 0) != 0 && errno == ESRCH) {
            ::unlink(it->path().c_str());
        }
    }
}

// Whether this process has yet to look for leftovers in `folder`. It looks once: a folder may hold
// many files (the image cache), and what a crashed write left comes from another process, which
// mostly ended before this one started.
bool firstLookInto(const std::filesystem::path& folder) {
    static auto* const mutex = new std::mutex;
    static auto* const looked = new std::set<std::string>;
    std::lock_guard lock(*mutex);
    return looked->insert(folder.lexically_normal().string()).second;
}

// Creates `file` exclusively, never through a link, and locks it; -1 when it cannot be created
// (errno tells why), and also when a sweep took the name away before the lock.
int createLocked(const std::filesystem::path& file, mode_t mode) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) return -1;
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_nlink > 0) return fd;
    ::close(fd);
    errno = EEXIST;
    return -1;
}

}  // namespace

std::optional<std::string> AtomicFile::write(const std::filesystem::path& file, std::string_view bytes,
                                             mode_t mode) {
    auto folder = file.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        if (!std::filesystem::exists(folder, ec)) {
            std::filesystem::create_directories(folder, ec);
            if (ec) return ec.message();
            ::chmod(folder.c_str(), 0700);
        }
    }
    if (folder.empty()) folder = ".";
    if (firstLookInto(folder)) removeTemporariesOfEndedWrites(folder);
    // A temporary of this write's own: another program (or thread) writing the same file at the
    // same time has its own, so neither can take away or rename the other's.
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = temporaryNameFor(file);
        fd = createLocked(temporary, mode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return std::string(std::strerror(errno));
    // Renamed before the close, which ends the lock: until then a sweep leaves the temporary alone.
    // The close has nothing left to report once fsync has written everything.
    const bool saved = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0 &&
                       ::rename(temporary.c_str(), file.c_str()) == 0;
    const int error = errno;
    if (!saved) ::unlink(temporary.c_str());
    ::close(fd);
    if (!saved) return std::string(std::strerror(error));
    FileSync::syncDirectory(folder);
    return std::nullopt;
}

int AtomicFile::openRegularFile(const std::filesystem::path& file) {
    // O_NONBLOCK: opening a pipe would otherwise wait for a writer.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        log("%s is not a regular file: it is not read", file.c_str());
        errno = EINVAL;
        return -1;
    }
    // Reads of a regular file never block; the flag only matters to the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::optional<std::string> AtomicFile::read(const std::filesystem::path& file) {
    int fd = openRegularFile(file);
    if (fd < 0) return std::nullopt;
    return readAndClose(fd);
}

AtomicFile::PrivateRead AtomicFile::readPrivate(const std::filesystem::path& file) {
    int fd = openRegularFile(file);
    if (fd < 0) {
        if (errno == ENOENT) return {};
        return {.refusal = std::strerror(errno)};
    }
    struct stat info {};
    std::string refusal;
    if (::fstat(fd, &info) != 0) {
        refusal = std::strerror(errno);
    } else if (info.st_uid != ::geteuid()) {
        refusal = "it belongs to another user";
    } else if ((info.st_mode & 077) != 0) {
        char mode[16];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        refusal = std::string("others may read or write it (mode ") + mode + ")";
    }
    if (!refusal.empty()) {
        ::close(fd);
        return {.refusal = std::move(refusal)};
    }
    auto bytes = readAndClose(fd);
    if (!bytes) return {.refusal = std::strerror(errno)};
    return {.bytes = std::move(bytes)};
}

}  // namespace platform
