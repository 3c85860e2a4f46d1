/*
 * Keeps one process-wide table from type number to maker, guarded by a mutex, and makes messages
 * through it. Fresh settings and archived messages take the same path: the maker is looked up and
 * copied under the lock, called without it, and the new message is given its delegate. An archived
 * message then gets its stored values on top.
 */
#include "CWCrossSelling2/CWCrossSelling2ActionFactory.h"

#include <mutex>
#include <nlohmann/json.hpp>
#include <utility>

#include "CWCrossSelling2/CWCrossSelling2Action.h"
#include "CWCrossSelling2/CWCrossSelling2ActionImage.h"
#include "CWCrossSelling2/CWCrossSelling2ActionSystem.h"
#include "CWCrossSelling2/CWCrossSelling2ActionWeb.h"
#include "platform/text/JsonInteger.h"

namespace {

std::mutex kindsMutex;

// Built at the first call, so kinds can be registered during static initialisation too. Callers
// hold kindsMutex while they use the reference.
std::map<int, CWCrossSelling2ActionFactory::Make>& kinds() {
    static std::map<int, CWCrossSelling2ActionFactory::Make> table;
    return table;
}

CWCrossSelling2ActionFactory::Make makerOf(const nlohmann::json& settings) {
    if (!settings.is_object()) return nullptr;
    auto type = settings.find("type");
    if (type == settings.end()) return nullptr;
    const auto number = platform::integerValue(*type);
    if (!number) return nullptr;
    std::lock_guard lock(kindsMutex);
    auto kind = kinds().find(static_cast<int>(*number));
    // Comparing with the full number undoes the narrowing of the cast: 4294967301 shrinks to 5 and
    // would find the image's maker, but 5 differs from it and nothing is made. The maker is
    // returned as a copy, so it runs after the lock is released and may itself register kinds
    // without a deadlock.
    return kind != kinds().end() && kind->first == *number ? kind->second : nullptr;
}

}  // namespace

void CWCrossSelling2ActionFactory::registerKind(const std::vector<int>& types, const Make& make) {
    std::lock_guard lock(kindsMutex);
    for (int type : types) kinds()[type] = make;
}

void CWCrossSelling2ActionFactory::registerMessageKinds() {
    registerKind({CWCrossSelling2ActionWeb::kType}, [](const nlohmann::json& settings) {
        return CWCrossSelling2ActionWeb::webActionWithSettings(settings);
    });
    registerKind({CWCrossSelling2ActionImage::kType}, [](const nlohmann::json& settings) {
        return CWCrossSelling2ActionImage::imageActionWithSettings(settings);
    });
    // The service's types 3 and 4 are alerts too.
    registerKind({CWCrossSelling2ActionSystem::kType, 3, 4}, [](const nlohmann::json& settings) {
        return CWCrossSelling2ActionSystem::systemActionWithSettings(settings);
    });
}

std::shared_ptr<CWCrossSelling2Action> CWCrossSelling2ActionFactory::actionFromSettings(
    const nlohmann::json& settings, std::weak_ptr<CWCrossSelling2ActionDelegate> delegate) {
    auto make = makerOf(settings);
    auto action = make ? make(settings) : nullptr;
    if (action) action->setDelegate(std::move(delegate));
    return action;
}

std::shared_ptr<CWCrossSelling2Action> CWCrossSelling2ActionFactory::actionFromArchived(
    const platform::KeyedArchive::Object& object, std::weak_ptr<CWCrossSelling2ActionDelegate> delegate) {
    // The archive's class name is not consulted: the "type" inside the settings picks the maker
    // again.
    auto settings = object.values.find("settings");
    if (settings == object.values.end()) return nullptr;
    auto action = actionFromSettings(*settings, std::move(delegate));
    if (action) action->restoreArchivedValues(object.values);
    return action;
}

CWCrossSelling2ActionFactory::ScopedKindsForTesting::ScopedKindsForTesting() {
    std::lock_guard lock(kindsMutex);
    previous_ = std::exchange(kinds(), {});
}

CWCrossSelling2ActionFactory::ScopedKindsForTesting::~ScopedKindsForTesting() {
    std::lock_guard lock(kindsMutex);
    // Kinds registered during the scope are dropped here. Nested scopes must end in reverse order,
    // or an older table replaces the wrong one.
    kinds() = std::move(previous_);
}
