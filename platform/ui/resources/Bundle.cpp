/*
 * Turns checked resource names into paths of files that exist, and answers a few information keys
 * from AppInfo. path() checks its arguments, joins them to the resource folder, then asks the
 * disk.
 */
#include "platform/ui/resources/Bundle.h"

#include <algorithm>
#include <system_error>

#include "platform/device/AppInfo.h"
#include "platform/storage/Paths.h"

namespace ui {
namespace {

// Plain ASCII ranges, so the locale has no say; capitals fail.
bool isLowerAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isType(std::string_view type) {
    return !type.empty() && type.size() <= 8 && std::all_of(type.begin(), type.end(), isLowerAlnum);
}

}  // namespace

std::filesystem::path Bundle::resourcesDir() {
    return platform::Paths::resources();
}

bool Bundle::isResourceName(std::string_view name) {
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return isLowerAlnum(c) || c == '_' || c == '-';
    });
}

std::optional<std::filesystem::path> Bundle::path(std::string_view name, std::string_view type,
                                                  std::string_view folder) {
    // Must come before the joins below: with '/' and '.' refused, neither ".." nor an absolute
    // path, which /= would let replace the folder, gets through.
    if (!isResourceName(name) || !isType(type) || (!folder.empty() && !isResourceName(folder))) {
        return std::nullopt;
    }
    auto file = resourcesDir();
    if (!folder.empty()) file /= folder;
    // For example, name "a", type "json" and folder "en" give <resources>/en/a.json.
    file /= std::string(name) + "." + std::string(type);
    // With an error code, a failed lookup yields none instead of throwing filesystem_error; a
    // directory yields none too.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    return file;
}

std::optional<std::string> Bundle::infoValue(std::string_view key) {
    if (key == "CFBundleShortVersionString" || key == "CFBundleVersion")
        return platform::AppInfo::shortVersion();
    if (key == "CFBundleName" || key == "CFBundleExecutable") return platform::AppInfo::executableName();
    return std::nullopt;
}

}  // namespace ui
