/*
 * Keeps image bytes in files named by a hash of their address. read and write both get their path
 * from fileFor, which refuses anything that is not a key. The size and image checks sit in read
 * alone, so unsuitable bytes given to write are dropped when they are next read.
 */
#include "platform/services/ImageDiskCache.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/Log.h"
#include "platform/storage/AtomicFile.h"

namespace platform {

std::string ImageDiskCache::keyFor(std::string_view url) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(url.data(), url.size(), digest, &size, EVP_sha256(), nullptr);
    constexpr std::string_view kHex = "0123456789abcdef";
    std::string key;
    // Each byte gives two digits, high half first: 0x3A becomes "3a". The 32 bytes of a SHA-256
    // thus make the 64 characters isKey asks for.
    for (unsigned int i = 0; i < size; ++i) {
        key += kHex[digest[i] >> 4];
        key += kHex[digest[i] & 0xF];
    }
    return key;
}

bool ImageDiskCache::isKey(std::string_view key) {
    return key.size() == 64 && std::all_of(key.begin(), key.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::optional<std::filesystem::path> ImageDiskCache::fileFor(std::string_view key) const {
    // A key holds no slash or dot, so the joined path cannot lead out of folder_.
    if (!isKey(key)) return std::nullopt;
    return folder_ / key;
}

std::optional<CachedImage> ImageDiskCache::read(const std::string& key) const {
    auto file = fileFor(key);
    if (!file) return std::nullopt;
    struct stat info {};
    // lstat does not follow a symbolic link, so a link fails the regular-file test below, and the
    // unlink then removes the link and not its target.
    if (::lstat(file->c_str(), &info) != 0) return std::nullopt;  // not cached
    std::optional<std::string> bytes;
    // The size is compared before reading, so an oversized file is not loaded into memory.
    if (S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) <= maximumBytes_) {
        bytes = AtomicFile::read(*file);
    }
    auto header = bytes ? ui::ImageHeader::raster(*bytes) : std::nullopt;
    // Also taken when bytes was left empty, by a file that is not regular, is over the cap or gave
    // no content.
    if (!header) {
        log("ImageDiskCache: removing %s, which is not an image of at most %zu bytes", file->c_str(),
            maximumBytes_);
        ::unlink(file->c_str());
        return std::nullopt;
    }
    return CachedImage{std::make_shared<const std::string>(std::move(*bytes)), *header};
}

std::optional<std::string> ImageDiskCache::write(const std::string& key, std::string_view bytes) const {
    auto file = fileFor(key);
    if (!file) return std::string("not a cache key");
    return AtomicFile::write(*file, bytes, 0600);
}

}  // namespace platform
