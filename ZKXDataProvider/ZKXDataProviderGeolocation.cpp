/*
 * Keeps geolocation codes, latitude and longitude in the standard settings store as JSON values.
 * The setters all go through setUserDefaultWithObject, where a JSON null deletes the key, and the
 * getters read the store directly. Latitude and longitude are written by separate calls, so
 * between the two a reader can see a new value beside an old one.
 */
#include <stdexcept>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "platform/Log.h"
#include "platform/storage/SettingsStore.h"

namespace {

constexpr const char* kLatitude = "kLatitudeFromGeolocationService";
constexpr const char* kLongitude = "kLongitudeFromGeolocationService";

}  // namespace

void ZKXDataProvider::setUserDefaultWithObject(const nlohmann::json& object, const std::string& forKey) {
    // The one writer of the user defaults: the settings store of the services layer uses it too.
    auto& store = platform::SettingsStore::standard();
    try {
        if (object.is_null()) {
            store.removeObject(forKey);
        } else {
            store.setObject(forKey, object);
        }
    } catch (const std::invalid_argument&) {
        // A value the store refuses is only logged. The method returns nothing, so the caller does
        // not learn of it.
        platform::log("ZKXDataProvider: the value for %s cannot be stored in the user defaults",
                      forKey.c_str());
    }
}

std::optional<nlohmann::json> ZKXDataProvider::getGeolocationCodes() {
    auto codes = platform::SettingsStore::standard().objectForKey(ZKXDataProvider::kGeolocationCodesKey);
    // Only an array is accepted: a stored text or number is reported as if no codes were there.
    if (!codes || !codes->is_array()) return std::nullopt;
    return codes;
}

void ZKXDataProvider::setGeolocationCodes(const nlohmann::json& codes) {
    setUserDefaultWithObject(codes, ZKXDataProvider::kGeolocationCodesKey);
}

std::optional<nlohmann::json> ZKXDataProvider::getLatitudeFromGeolocationService() {
    // Returned as stored, with no check that it is a number; the same holds for the longitude.
    return platform::SettingsStore::standard().objectForKey(kLatitude);
}

void ZKXDataProvider::setLatitudeFromGeolocationService(const nlohmann::json& latitude) {
    setUserDefaultWithObject(latitude, kLatitude);
}

std::optional<nlohmann::json> ZKXDataProvider::getLongitudeFromGeolocationService() {
    return platform::SettingsStore::standard().objectForKey(kLongitude);
}

void ZKXDataProvider::setLongitudeFromGeolocationService(const nlohmann::json& longitude) {
    setUserDefaultWithObject(longitude, kLongitude);
}
