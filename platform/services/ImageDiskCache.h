#pragma once
// The image loader's disk cache: one file per image address in a folder of its own, named by the
// SHA-256 of the address in 64 lower-case hexadecimal digits (so nothing of the address reaches a
// path), written atomically with mode 0600. A file read back is checked again (size cap, raster
// signature); one that fails is removed.
//
// Thread-safe (each file is written whole or not at all). Nothing throws but std::bad_alloc.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services/ImageMemoryCache.h"

namespace platform {

class ImageDiskCache {
public:
    ImageDiskCache(std::filesystem::path folder, std::size_t maximumBytes)
        : folder_(std::move(folder)), maximumBytes_(maximumBytes) {}

    // The cache key of an address: the SHA-256 of its bytes in hexadecimal.
    static std::string keyFor(std::string_view url);
    // Whether `key` has the form of a cache key (64 lower-case hexadecimal digits).
    static bool isKey(std::string_view key);

    const std::filesystem::path& folder() const { return folder_; }
    // The file of `key`; none for a text that is not a key.
    std::optional<std::filesystem::path> fileFor(std::string_view key) const;
    std::optional<CachedImage> read(const std::string& key) const;
    // Answers the OS error text when the file was not written.
    std::optional<std::string> write(const std::string& key, std::string_view bytes) const;

private:
    const std::filesystem::path folder_;
    const std::size_t maximumBytes_;
};

}  // namespace platform
