#pragma once
// The application's bundle: the resource folder the deployment ships beside the binaries
// (platform::Paths::resources(): $ZKX_RESOURCES_DIR, else <prefix>/resources beside bin/) with its
// localisation tables, images and configuration, and the information values the screens read.
//
// Resource names are checked before any path is formed, so that no name (from a table, a service or
// a link) can reach outside the folder: a name is 1 to 64 of a-z, 0-9, '_' and '-', a type 1 to 8
// of a-z and 0-9, a folder one such name (or none).
//
// Any thread; nothing throws but std::bad_alloc.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

class Bundle {
public:
    static std::filesystem::path resourcesDir();

    // The file "<folder>/<name>.<type>" of the resource folder when it exists; none for a missing
    // file or a name, type or folder that breaks the rules above.
    static std::optional<std::filesystem::path> path(std::string_view name, std::string_view type,
                                                     std::string_view folder = {});

    // "CFBundleShortVersionString" and "CFBundleVersion" (the version), "CFBundleName" and
    // "CFBundleExecutable" (the application's name); none for any other key.
    static std::optional<std::string> infoValue(std::string_view key);

    // Whether `name` is 1 to 64 of a-z, 0-9, '_' and '-'.
    static bool isResourceName(std::string_view name);
};

}  // namespace ui
