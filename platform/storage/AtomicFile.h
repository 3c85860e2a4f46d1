#pragma once
// Replaces a file's contents so that a crash or power cut leaves either the old
// contents or the new ones, never a part of either: the bytes go to a temporary
// beside the file (created exclusively, never through a link), are synchronised,
// renamed over the file, and the rename is synchronised with the folder.
// Any thread; nothing throws but std::bad_alloc.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class AtomicFile {
public:
    // Writes `bytes` as the whole of `file` with permissions `mode`, creating
    // the folder (0700) when it is missing. Answers the OS error text when the
    // file was not replaced (the old one is then untouched and no temporary is
    // left), none on success.
    static std::optional<std::string> write(const std::filesystem::path& file, std::string_view bytes,
                                            mode_t mode = 0600);

    // The whole of `file`, or none when it cannot be read (errno tells why).
    static std::optional<std::string> read(const std::filesystem::path& file);
};

}  // namespace platform
