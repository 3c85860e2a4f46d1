#include "platform/storage/PathContainment.h"

#include <system_error>

namespace platform {

bool isInsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder) {
    std::error_code error;
    const auto root = std::filesystem::canonical(folder, error);
    if (error) return false;
    auto resolved = std::filesystem::absolute(path, error);
    if (!error) resolved = std::filesystem::weakly_canonical(resolved, error);
    if (error) return false;
    // Compared part by part, never as text: "bc" and "b" are different parts.
    const auto relative = resolved.lexically_relative(root);
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

}  // namespace platform
