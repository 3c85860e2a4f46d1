#pragma once
// Well-known directories of the platform's file manager that several layers
// name: where recordings are written, and so the only local files the media
// player may open. Thread-safe; nothing here throws but std::bad_alloc.

#include <filesystem>

class DirectoryLocations {
public:
    // The user's Documents directory (platform::Paths::documents()).
    static std::filesystem::path recordDirectory();
    // Whether `path` names an existing file inside recordDirectory(), once
    // every link on the way is followed (a link that leads out does not count).
    static bool isInsideRecordDirectory(const std::filesystem::path& path);
};
