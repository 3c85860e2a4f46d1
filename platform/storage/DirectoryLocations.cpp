#include "platform/storage/DirectoryLocations.h"

#include <system_error>

#include "platform/storage/Paths.h"

std::filesystem::path DirectoryLocations::recordDirectory() {
    return platform::Paths::documents();
}

bool DirectoryLocations::isInsideRecordDirectory(const std::filesystem::path& path) {
    std::error_code error;
    const auto directory = std::filesystem::canonical(recordDirectory(), error);
    if (error) return false;
    const auto file = std::filesystem::canonical(path, error);
    if (error || !std::filesystem::is_regular_file(file, error)) return false;
    const auto relative = file.lexically_relative(directory);
    return !relative.empty() && *relative.begin() != "..";
}
