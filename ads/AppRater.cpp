/*
 * Reads go to the settings store on every call and writes go through ZKUDefaults, so no copy is
 * kept here that could fall out of step.
 */
#include "ads/AppRater.h"

#include <nlohmann/json.hpp>

#include "platform/storage/SettingsStore.h"
#include "services/ZKUDefaults.h"

namespace {

constexpr std::int64_t kFirstSession = 1;

}  // namespace

std::int64_t AppRater::appRaterState() {
    return platform::SettingsStore::standard().integerForKey(kAppRaterStateKey);
}

void AppRater::setAppRaterState(std::int64_t state) {
    ZKUDefaults::setUserDefaultWithObject(state, kAppRaterStateKey);
}

std::int64_t AppRater::lastAppRaterSession() {
    // Presence is tested first, since integerForKey by itself gives 0 for a missing key, not
    // session 1.
    return platform::SettingsStore::standard().objectForKey(kLastAppRaterSessionKey)
               ? platform::SettingsStore::standard().integerForKey(kLastAppRaterSessionKey)
               : kFirstSession;
}

void AppRater::setLastAppRaterSession(std::int64_t session) {
    ZKUDefaults::setUserDefaultWithObject(session, kLastAppRaterSessionKey);
}
