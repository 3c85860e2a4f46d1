/*
 * Serves the deployment's settings from a JSON object cached on first use, and supplies the file
 * reader and value checks that go with it. settings() fills the cache under a mutex and returns a
 * shared pointer to an immutable object, so value() searches it without the lock. readFile()
 * touches no shared state and turns every failure into an empty object, so lookups always start
 * from an object.
 */
#include "platform/config/DeploymentSettings.h"

#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/Paths.h"

namespace platform {
namespace {

constexpr const char* kDeploymentFileName = "deployment.json";

std::mutex& settingsMutex() {
    static std::mutex m;
    return m;
}

// Null until first use; then the loaded (or replacing) settings object.
std::shared_ptr<const nlohmann::json>& currentSettings() {
    static std::shared_ptr<const nlohmann::json> settings;
    return settings;
}

std::shared_ptr<const nlohmann::json> settings() {
    // The file is read with this lock held, so first use loads it once. readFile() must therefore
    // never call value(): the mutex is not recursive.
    std::lock_guard lock(settingsMutex());
    auto& current = currentSettings();
    if (!current) {
        current = std::make_shared<const nlohmann::json>(
            DeploymentSettings::readFile((Paths::resources() / kDeploymentFileName).string()));
    }
    return current;
}

}  // namespace

std::string DeploymentSettings::resourceFile(const nlohmann::json& setting) {
    // The type test comes first because get_ref throws when the value is not a string.
    if (!setting.is_string() || setting.get_ref<const std::string&>().empty()) return {};
    std::filesystem::path path = setting.get<std::string>();
    if (path.is_relative()) path = Paths::resources() / path;
    return path.string();
}

nlohmann::json DeploymentSettings::readFile(const std::string& path) {
    const auto text = AtomicFile::read(path);
    if (!text) {
        log("DeploymentSettings: cannot read %s", path.c_str());
        return nlohmann::json::object();
    }
    // With exceptions off, a syntax error yields a discarded value, which is not an object either,
    // so the test below catches both broken JSON and a valid array or number.
    auto parsed = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object()) {
        log("DeploymentSettings: %s does not hold a JSON object", path.c_str());
        return nlohmann::json::object();
    }
    return parsed;
}

nlohmann::json DeploymentSettings::value(const std::string& key) {
    auto current = settings();
    auto found = current->find(key);
    // Returns a copy, which stays valid after the settings are replaced.
    return found == current->end() ? nlohmann::json() : *found;
}

nlohmann::json DeploymentSettings::value(const std::string& key, const std::string& member) {
    auto current = settings();
    auto object = current->find(key);
    // Without the object test, a key holding a text or number would reach the member search.
    if (object == current->end() || !object->is_object()) return nullptr;
    auto found = object->find(member);
    return found == object->end() ? nlohmann::json() : *found;
}

// Parsed text gives unsigned values for 0 and up and signed ones for negatives, while JSON built
// from a C++ int is signed even when positive, hence the two branches. 5 yields 5 either way; 0,
// -3, 2.5 and "7" yield the fallback.
std::uint64_t DeploymentSettings::positiveIntegerOr(const nlohmann::json& setting, std::uint64_t fallback) {
    if (setting.is_number_unsigned())
        return setting.get<std::uint64_t>() > 0 ? setting.get<std::uint64_t>() : fallback;
    if (setting.is_number_integer() && setting.get<std::int64_t>() > 0) return setting.get<std::uint64_t>();
    return fallback;
}

DeploymentSettings::ScopedReplacementForTesting::ScopedReplacementForTesting(nlohmann::json replacement) {
    // Anything but an object is replaced by an empty one, which keeps the cache an object.
    auto next = std::make_shared<const nlohmann::json>(replacement.is_object() ? std::move(replacement)
                                                                               : nlohmann::json::object());
    std::lock_guard lock(settingsMutex());
    previous_ = std::exchange(currentSettings(), std::move(next));
}

DeploymentSettings::ScopedReplacementForTesting::~ScopedReplacementForTesting() {
    // Lookups already under way keep their own reference to the replaced object and finish on it.
    std::lock_guard lock(settingsMutex());
    currentSettings() = std::move(previous_);
}

}  // namespace platform
