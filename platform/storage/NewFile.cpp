/*
 * Gets the exclusive creation from open's flags, then wraps the descriptor in a stdio stream that
 * owns it.
 */
#include "platform/storage/NewFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

std::FILE* createNewFile(const std::filesystem::path& path) noexcept {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "w");
    if (!file) {
        // close may overwrite the errno that fdopen left.
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

}  // namespace platform
