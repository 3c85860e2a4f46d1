#pragma once
// Extended attributes of files, the platform's way to mark a file (for
// instance to keep it out of backups). Names are given without a namespace;
// they are kept in the "user." namespace of the file system. Thread-safe;
// nothing throws apart from allocation failure: failures are answered.

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

class FileAttributes {
public:
    // Sets attribute `name` of the file to `value`; whether that worked (file
    // systems without user attributes answer false).
    static bool setExtendedAttribute(const std::filesystem::path& file, const std::string& name,
                                     const std::string& value);
    // The attribute's value; none when it is not set or cannot be read.
    static std::optional<std::string> extendedAttribute(const std::filesystem::path& file,
                                                        const std::string& name);
};

}  // namespace platform
