#include "platform/storage/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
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

// "<file>.tmp-<pid>-<n>": the writer's process id tells a temporary that a crashed writer left
// from one being written now.
constexpr std::string_view kTemporaryMark = ".tmp-";

std::filesystem::path temporaryNameFor(const std::filesystem::path& file) {
    static std::atomic<unsigned> counter{0};
    auto temporary = file;
    temporary += std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" +
                 std::to_string(counter.fetch_add(1, std::memory_order_relaxed));
    return temporary;
}

// The process that wrote `name`'s temporary, or none when the name is not one.
std::optional<pid_t> writerOf(std::string_view name) {
    const auto mark = name.rfind(kTemporaryMark);
    if (mark == std::string_view::npos) return std::nullopt;
    const auto digits = name.substr(mark + kTemporaryMark.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (error != std::errc() || pid <= 0 || end == digits.data() + digits.size() || *end != '-')
        return std::nullopt;
    return pid;
}

// Removes the temporaries of `file` that writers which have ended (crashed) left, so that they
// do not pile up; a live writer's are left alone.
void removeTemporariesOfEndedWriters(const std::filesystem::path& file) {
    const std::string prefix = file.filename().string() + std::string(kTemporaryMark);
    const auto folder = file.parent_path();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const auto name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const auto writer = writerOf(name);
        if (writer && ::kill(*writer, 0) != 0 && errno == ESRCH) ::unlink(it->path().c_str());
    }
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
    removeTemporariesOfEndedWriters(file);
    // A temporary of this write's own: another program (or thread) writing the same file at the
    // same time has its own, so neither can take away or rename the other's.
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = temporaryNameFor(file);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return std::string(std::strerror(errno));
    bool saved = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && saved) {
        saved = false;
        error = errno;
    }
    if (saved && ::rename(temporary.c_str(), file.c_str()) != 0) {
        saved = false;
        error = errno;
    }
    if (!saved) {
        ::unlink(temporary.c_str());
        return std::string(std::strerror(error));
    }
    FileSync::syncDirectory(folder.empty() ? std::filesystem::path(".") : folder);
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
