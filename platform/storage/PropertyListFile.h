#pragma once
// A property-list file whose root is a dictionary, read in either form (XML or
// binary) and written as a binary property list through AtomicFile (0600).
// Values map to JSON as PropertyListCodec says. Any thread; the callers keep
// their own order between readers and writers of one file.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace platform {

class PropertyListFile {
public:
    // The dictionary in `file`; none when the file is missing, unreadable, not a
    // property list or not a dictionary at its root.
    static std::optional<nlohmann::json> read(const std::filesystem::path& file);

    // Replaces `file` with `dictionary`. Answers the reason when it could not
    // (a value a property list cannot hold, or the OS error); none on success.
    static std::optional<std::string> write(const std::filesystem::path& file,
                                            const nlohmann::json& dictionary);
};

}  // namespace platform
