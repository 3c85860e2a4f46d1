#include "CWCrossSelling2/CWCrossSelling2Files.h"

#include <sys/stat.h>

#include <mutex>
#include <system_error>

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
        if (std::filesystem::create_directories(path, error)) ::chmod(path.c_str(), 0700);
    } catch (...) {
        // Out of memory for a path: the writes will fail and say nothing either.
    }
}
