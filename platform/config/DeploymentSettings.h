#pragma once
// The deployment's own settings: the JSON object in "deployment.json" of the
// resource folder (platform::Paths::resources()), read once on first use.
// Values that differ per deployment and must not sit in code live there (the
// stream-address scramble key, the service hosts, ...), each under its key.
//
// Thread-safe: any thread may call value(). Nothing here throws. A missing or
// malformed file is reported once on the console and reads as an empty object.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace platform {

class DeploymentSettings {
public:
    // The value stored under `key`, or a JSON null when the key is absent.
    static nlohmann::json value(const std::string& key);
    // The value under `member` of the object stored under `key`, or a JSON null when either is
    // absent (or `key` holds no object).
    static nlohmann::json value(const std::string& key, const std::string& member);
    // `setting` when it is a whole number above 0 (a count, a limit), else `fallback`.
    static std::uint64_t positiveIntegerOr(const nlohmann::json& setting, std::uint64_t fallback);

    // Replaces the whole settings object for the life of the guard (tests and
    // tools that take their settings from elsewhere); the previous one comes
    // back when it ends. Guards must end in the reverse order of their creation.
    class ScopedReplacementForTesting {
    public:
        explicit ScopedReplacementForTesting(nlohmann::json settings);
        ~ScopedReplacementForTesting();
        ScopedReplacementForTesting(const ScopedReplacementForTesting&) = delete;
        ScopedReplacementForTesting& operator=(const ScopedReplacementForTesting&) = delete;

    private:
        std::shared_ptr<const nlohmann::json> previous_;
    };

    // The file a setting names (a non-empty text), relative paths taken from the resource folder;
    // empty when the setting names none.
    static std::string resourceFile(const nlohmann::json& setting);

    // Reads a settings file the way the resource file is read: the parsed
    // object, or an empty object (with one console line) when it cannot be read.
    static nlohmann::json readFile(const std::string& path);
};

}  // namespace platform
