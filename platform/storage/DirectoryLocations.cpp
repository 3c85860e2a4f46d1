/*
 * Asks Paths for the recordings folder on each call, and tests a path for lying inside it before
 * looking at the file itself.
 */
#include "platform/storage/DirectoryLocations.h"

#include <system_error>

#include "platform/storage/PathContainment.h"
#include "platform/storage/Paths.h"

std::filesystem::path DirectoryLocations::recordDirectory() {
    return platform::Paths::documents();
}

bool DirectoryLocations::isInsideRecordDirectory(const std::filesystem::path& path) {
    std::error_code error;
    return platform::isInsideFolder(path, recordDirectory()) && std::filesystem::is_regular_file(path, error);
}
