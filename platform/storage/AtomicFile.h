#pragma once
// Replaces a file's contents so that a crash or power cut leaves either the old
// contents or the new ones, never a part of either: the bytes go to a temporary
// beside the file (created exclusively, never through a link), are synchronised,
// renamed over the file, and the rename is synchronised with the folder.
// Each write has a temporary of its own ("<file>.tmp-locked-<pid>-<n>"), so
// several programs or threads may write one file at once: each write that
// reports success put its whole bytes in place, the last one to finish stays,
// and a reader sees a whole old or a whole new file. The temporaries that
// crashed writes left are removed by a later process's first write into their
// folder (each process looks into a folder once): a write holds a lock on its
// temporary until the rename, which tells it from a crashed one also when the
// crashed writer's process id has gone to another program. An older version's
// temporary ("<file>.tmp-<pid>-<n>") is removed once no process of its id lives.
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

    // The whole of `file`, or none when it cannot be read (errno tells why)
    // or is not a regular file (openRegularFile).
    static std::optional<std::string> read(const std::filesystem::path& file);

    // What readPrivate() found: the contents, or why a file that is there was not read.
    struct PrivateRead {
        std::optional<std::string> bytes{};
        // Empty when the file is missing or was read.
        std::string refusal{};
    };
    // The whole of `file` when it is a regular file of this process's user that nobody else may
    // read or write (no group or other permissions): a file that holds what the application will
    // act on must be its own. A missing file gives neither contents nor refusal.
    static PrivateRead readPrivate(const std::filesystem::path& file);

    // Opens `file` for reading when it is a regular file (a symbolic link to
    // one is followed); -1 otherwise, errno telling why. A device, pipe, socket
    // or folder is opened without waiting for a writer, never read, refused
    // with EINVAL and named in one console line: a state or cache file that
    // is none of the system's own must not hang or exhaust the process.
    static int openRegularFile(const std::filesystem::path& file);
};

}  // namespace platform
