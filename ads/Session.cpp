/*
 * Reads the first-opening date straight from the settings store and writes it through ZKUDefaults
 * under the same key, with a missing date passed on as a JSON null.
 */
#include "ads/Session.h"

#include <nlohmann/json.hpp>

#include "platform/storage/SettingsStore.h"
#include "services/ZKUDefaults.h"

std::optional<Session::Date> Session::firstTimeOpenApp() {
    return platform::SettingsStore::standard().dateForKey(kFirstTimeOpenAppKey);
}

void Session::setFirstTimeOpenApp(const std::optional<Date>& date) {
    ZKUDefaults::setUserDefaultWithObject(
        date ? platform::PropertyListCodec::dateValue(*date) : nlohmann::json(nullptr), kFirstTimeOpenAppKey);
}
