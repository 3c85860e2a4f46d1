/*
 * Keeps small named values with a file through the extended-attribute calls; setting and reading
 * both build the name in systemName(), so what one stores the other finds.
 */
#include "platform/storage/FileAttributes.h"

#include <sys/xattr.h>

#include <vector>

namespace platform {
namespace {
std::string systemName(const std::string& name) {
    return "user." + name;
}
}  // namespace

bool FileAttributes::setExtendedAttribute(const std::filesystem::path& file, const std::string& name,
                                          const std::string& value) {
    return ::setxattr(file.c_str(), systemName(name).c_str(), value.data(), value.size(), 0) == 0;
}

std::optional<std::string> FileAttributes::extendedAttribute(const std::filesystem::path& file,
                                                             const std::string& name) {
    const std::string key = systemName(name);
    // Without a buffer the call only tells the value's size, which the second call then needs.
    ssize_t size = ::getxattr(file.c_str(), key.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    size = ::getxattr(file.c_str(), key.c_str(), buffer.data(), buffer.size());
    if (size < 0) return std::nullopt;
    // The second call's length counts, as the value may have become shorter in between.
    return std::string(buffer.data(), static_cast<std::size_t>(size));
}

}  // namespace platform
