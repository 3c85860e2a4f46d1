#pragma once
// The application's configuration of the outside services it talks to: the identifiers and keys of
// the analytics, sign-in, advertising and other SDKs, and the address schemes the application may
// hand to the desktop. They live in "config.json" of the resource folder, never in code; a
// "config.json" in the preferences folder (Paths::preferences()) overrides it key by key (a JSON
// merge patch: objects merge, other values replace, null removes). Both are read once, on first use.
//
// Thread-safe: any thread may call value(). Nothing here throws but std::bad_alloc. A malformed
// file is reported once on the console and reads as an empty object.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace platform {

class AppConfiguration {
public:
    // The value at `path`, keys separated by '.' ("analytics.tracking_id"); null when absent.
    static nlohmann::json value(std::string_view path);
    // The value at `path` when it is a text; "" otherwise.
    static std::string text(std::string_view path);

    // Replaces the whole configuration for the life of the guard; the previous one comes back when
    // it ends. Guards end in the reverse order of their creation.
    class ScopedReplacementForTesting {
    public:
        explicit ScopedReplacementForTesting(nlohmann::json configuration);
        ~ScopedReplacementForTesting();
        ScopedReplacementForTesting(const ScopedReplacementForTesting&) = delete;
        ScopedReplacementForTesting& operator=(const ScopedReplacementForTesting&) = delete;

    private:
        std::shared_ptr<const nlohmann::json> previous_;
    };
};

}  // namespace platform
