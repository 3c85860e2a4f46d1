#pragma once
// Pushes a file's or a folder's contents to the disk, so that a rename that
// follows cannot leave an empty or half-written file after a power cut.
// Any thread; nothing throws. Each returns false when the data could not be
// synchronised.

#include <filesystem>

namespace platform {

class FileSync {
public:
    static bool syncFile(const std::filesystem::path& file);
    static bool syncDirectory(const std::filesystem::path& directory);
    // Starts writing a file's data to the disk without waiting for it, so
    // that the work done before the file is synchronised overlaps the
    // writing. Promises nothing: a later syncFile still decides.
    static void startWriting(const std::filesystem::path& file);
};

}  // namespace platform
