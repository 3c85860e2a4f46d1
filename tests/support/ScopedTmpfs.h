#pragma once
// A small tmpfs mounted on a directory for the life of the object: a real file
// system that fills up, for tests of what a full disk does. Mounting needs root
// (CAP_SYS_ADMIN); unavailableReason() says why a test must use another stand-in.
// The mount is detached by the destructor, so nothing stays behind, also when
// files on it are still open.
//
// Not thread-safe: one thread owns the object.

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace zkxtest {

class ScopedTmpfs {
public:
    // Mounts a tmpfs of `bytes` on `directory` (made when missing); check mounted().
    ScopedTmpfs(const std::filesystem::path& directory, std::size_t bytes) : directory_(directory) {
        std::filesystem::create_directories(directory_);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (mount("tmpfs", directory_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
            mounted_ = true;
        } else {
            why_ = "cannot mount a tmpfs on " + directory_.string() + ": " + std::strerror(errno);
        }
    }
    ~ScopedTmpfs() {
        if (mounted_) umount2(directory_.c_str(), MNT_DETACH);
    }
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    // "" once mounted; otherwise why not.
    const std::string& unavailableReason() const { return why_; }

    // Fills the file system with a file of its own until at most `left` bytes stay free.
    void fillLeaving(std::size_t left) const {
        std::ofstream filler(directory_ / ".filler", std::ios::binary);
        const std::string block(4096, '\0');
        while (freeBytes() > left + block.size() && filler.write(block.data(), block.size())) filler.flush();
    }
    std::size_t freeBytes() const { return std::filesystem::space(directory_).available; }

private:
    std::filesystem::path directory_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace zkxtest
