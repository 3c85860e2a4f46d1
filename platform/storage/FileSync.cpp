/*
 * Opens a path just long enough to have the kernel flush it, waiting for the disk except in
 * startWriting().
 */
#include "platform/storage/FileSync.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

bool syncPath(const std::filesystem::path& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace

bool FileSync::syncFile(const std::filesystem::path& file) {
    return syncPath(file, O_RDONLY);
}

// Offset 0 with length 0 covers the file to its end. A file that cannot be opened is passed over.
void FileSync::startWriting(const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
}

bool FileSync::syncDirectory(const std::filesystem::path& directory) {
    return syncPath(directory, O_RDONLY | O_DIRECTORY);
}

}  // namespace platform
