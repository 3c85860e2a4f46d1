#pragma once
// Makes in-app messages of the kinds registered, from the settings the service sent (or the
// pending-message file kept): their "type" names the kind. A program registers the library's kinds
// once at start-up with registerMessageKinds() (the alert for 1, 3 and 4, the web page for 2, the
// image for 5); tests and tools may register kinds of their own with registerKind(). A maker answers
// none for settings that lack what its kind needs. Settings without a type, or of a type no kind
// registered, make nothing.
//
//     CWCrossSelling2ActionFactory::registerKind({5}, [](const nlohmann::json& settings) {
//         return CWCrossSelling2ActionImage::imageActionWithSettings(settings);
//     });
//
// Thread-safe: any thread may register and make. Throws std::bad_alloc and what a maker throws.

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "platform/storage/KeyedArchive.h"

class CWCrossSelling2Action;
class CWCrossSelling2ActionDelegate;

class CWCrossSelling2ActionFactory {
public:
    using Make = std::function<std::shared_ptr<CWCrossSelling2Action>(const nlohmann::json& settings)>;

    CWCrossSelling2ActionFactory() = delete;

    // Messages of these types are made by `make` from now on, in place of an earlier registration.
    static void registerKind(const std::vector<int>& types, const Make& make);
    // The library's image, web-page and alert messages.
    static void registerMessageKinds();

    // The message the settings describe, with `delegate`; none as said above.
    static std::shared_ptr<CWCrossSelling2Action> actionFromSettings(
        const nlohmann::json& settings, std::weak_ptr<CWCrossSelling2ActionDelegate> delegate);
    // A message read back from its archived form: made from its "settings" again, then given its
    // count and its kind's own values; none when the object holds no settings that make a message.
    static std::shared_ptr<CWCrossSelling2Action> actionFromArchived(
        const platform::KeyedArchive::Object& object, std::weak_ptr<CWCrossSelling2ActionDelegate> delegate);

    // Starts with no kind registered and puts the earlier kinds back at its end.
    class ScopedKindsForTesting {
    public:
        ScopedKindsForTesting();
        ~ScopedKindsForTesting();
        ScopedKindsForTesting(const ScopedKindsForTesting&) = delete;
        ScopedKindsForTesting& operator=(const ScopedKindsForTesting&) = delete;

    private:
        std::map<int, Make> previous_;
    };
};
