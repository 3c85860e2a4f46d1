#include "CWCrossSelling2/CWCrossSelling2Files.h"

#include <sys/stat.h>

#include <system_error>

#include "platform/storage/Paths.h"

std::filesystem::path CWCrossSelling2Files::folder() {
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
