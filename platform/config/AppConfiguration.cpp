/*
 * Looks up configuration values by dotted path in one JSON tree that is loaded on first use.
 * load() lays the preferences file over the resource file, configuration() caches the result
 * behind a mutex, and value() walks it key by key. The cached tree is immutable and shared by
 * pointer, so the lock covers only fetching or swapping the pointer, not the walk.
 */
#include "platform/config/AppConfiguration.h"

#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/config/DeploymentSettings.h"
#include "platform/storage/Paths.h"

namespace platform {
namespace {

constexpr const char* kConfigurationFileName = "config.json";

std::mutex& configurationMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<const nlohmann::json>& currentConfiguration() {
    static std::shared_ptr<const nlohmann::json> configuration;
    return configuration;
}

nlohmann::json load() {
    nlohmann::json configuration =
        DeploymentSettings::readFile((Paths::resources() / kConfigurationFileName).string());
    const auto overrides = Paths::preferences() / kConfigurationFileName;
    std::error_code ec;
    // The override file is optional; testing for it first keeps readFile from logging its absence.
    if (std::filesystem::exists(overrides, ec))
        configuration.merge_patch(DeploymentSettings::readFile(overrides.string()));
    return configuration;
}

std::shared_ptr<const nlohmann::json> configuration() {
    // Held during the load too, so that threads racing on first use read the files once.
    std::lock_guard lock(configurationMutex());
    auto& current = currentConfiguration();
    if (!current) current = std::make_shared<const nlohmann::json>(load());
    return current;
}

}  // namespace

nlohmann::json AppConfiguration::value(std::string_view path) {
    // This reference keeps the tree alive even if a replacement is swapped in during the walk.
    auto current = configuration();
    const nlohmann::json* node = current.get();
    while (!path.empty()) {
        const auto dot = path.find('.');
        const std::string key(path.substr(0, dot));
        // For "analytics.tracking_id" the first pass takes "analytics" and leaves "tracking_id";
        // the second finds no dot, and the emptied path ends the loop. An empty path returns the
        // whole tree.
        path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
        if (!node->is_object()) return nullptr;
        auto found = node->find(key);
        if (found == node->end()) return nullptr;
        node = &*found;
    }
    return *node;
}

std::string AppConfiguration::text(std::string_view path) {
    auto found = value(path);
    return found.is_string() ? found.get<std::string>() : std::string();
}

AppConfiguration::ScopedReplacementForTesting::ScopedReplacementForTesting(nlohmann::json replacement) {
    auto next = std::make_shared<const nlohmann::json>(replacement.is_object() ? std::move(replacement)
                                                                               : nlohmann::json::object());
    std::lock_guard lock(configurationMutex());
    // previous_ is null when nothing was loaded yet; restoring that null makes the next lookup
    // load the files.
    previous_ = std::exchange(currentConfiguration(), std::move(next));
}

AppConfiguration::ScopedReplacementForTesting::~ScopedReplacementForTesting() {
    std::lock_guard lock(configurationMutex());
    currentConfiguration() = std::move(previous_);
}

}  // namespace platform
