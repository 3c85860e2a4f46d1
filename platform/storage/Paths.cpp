/*
 * Builds each folder path from environment variables read anew at every call, so nothing is
 * cached. Documents, caches and preferences share one lookup order, while resources has its own.
 * Paths are only composed here; no folder is created.
 */
#include "platform/storage/Paths.h"

#include <cstdlib>
#include <system_error>

namespace platform {
namespace {

constexpr const char* kAppFolder = "kestar";

std::filesystem::path fromEnv(const char* name) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset, so callers fall back as if it were missing.
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

std::filesystem::path homeFolder() {
    auto home = fromEnv("HOME");
    return home.empty() ? std::filesystem::temp_directory_path() : home;
}

// XDG folder `xdgVar`, else ~/`fallback`; or <ZKX_HOME>/`overrideName`.
std::filesystem::path appFolder(const char* xdgVar, const char* fallback, const char* overrideName) {
    // The override leaves kAppFolder out: with ZKX_HOME=/t the caches are /t/Caches.
    if (auto root = fromEnv("ZKX_HOME"); !root.empty()) return root / overrideName;
    auto base = fromEnv(xdgVar);
    if (base.empty()) base = homeFolder() / fallback;
    return base / kAppFolder;
}

}  // namespace

std::filesystem::path Paths::documents() {
    return appFolder("XDG_DATA_HOME", ".local/share", "Documents");
}

std::filesystem::path Paths::caches() {
    return appFolder("XDG_CACHE_HOME", ".cache", "Caches");
}

std::filesystem::path Paths::preferences() {
    return appFolder("XDG_CONFIG_HOME", ".config", "Preferences");
}

std::filesystem::path Paths::resources() {
    if (auto dir = fromEnv("ZKX_RESOURCES_DIR"); !dir.empty()) return dir;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "resources";
    // Two parents up: /opt/app/bin/tool gives /opt/app/resources.
    return exe.parent_path().parent_path() / "resources";
}

}  // namespace platform
