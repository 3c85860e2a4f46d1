#include "CWCrossSelling2/CWCrossSelling2Files.h"

#include <sys/stat.h>

#include <mutex>
#include <system_error>

#include "CWCrossSelling2/CWCrossSelling2Log.h"
#include "platform/storage/Paths.h"

namespace {

std::mutex cachesMutex;
std::optional<std::filesystem::path> cachesFolder;

}  // namespace

void CWCrossSelling2Files::setCachesFolder(std::optional<std::filesystem::path> folder) {
    std::lock_guard lock(cachesMutex);
    cachesFolder = std::move(folder);
}

std::filesystem::path CWCrossSelling2Files::folder() {
    {
        std::lock_guard lock(cachesMutex);
        if (cachesFolder) return *cachesFolder / kFolderName;
    }
    return platform::Paths::caches() / kFolderName;
}

std::filesystem::path CWCrossSelling2Files::file(const char* name) {
    return folder() / name;
}

void CWCrossSelling2Files::createFolder() noexcept {
    try {
        const auto path = folder();
        std::error_code error;
        std::filesystem::create_directories(path, error);
        // Also a folder or files found open to others (made by hand, or by an older version):
        // they hold the device identifier, the push token and the cookie text.
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & 07777) != 0700)
            ::chmod(path.c_str(), 0700);
        for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
            const auto& file = entry.path();
            if (::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 07777) != 0600)
                ::chmod(file.c_str(), 0600);
        }
    } catch (...) {
        // Out of memory for a path: the writes will fail and say nothing either.
    }
}

std::vector<platform::KeyedArchive::Object> CWCrossSelling2Files::readArchive(const char* name) {
    return platform::KeyedArchive::readArray(file(name))
        .value_or(std::vector<platform::KeyedArchive::Object>());
}

void CWCrossSelling2Files::writeArchive(const char* name,
                                        const std::vector<platform::KeyedArchive::Object>& objects) {
    if (auto error = platform::KeyedArchive::writeArray(file(name), objects))
        CWCS_LOG("Could not save %s: %s", name, error->c_str());
}
