/*
 * Starts the catalogue download and fetches two small answers from the main API: the geolocation
 * of the device and the advertising settings. Both requests go through requestWithCodeName(),
 * which sends only a code name and reports nothing on failure, so results reach the rest of the
 * class solely through the success blocks.
 */
#include <exception>
#include <utility>

#include "ZKXDataProvider/ZKXConstraintManager.h"
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/api/ZKXAPIorbelinAPIManager.h"
#include "ZKXDataProvider/update/ZKXCatalogueDownload.h"
#include "ZKXDataProvider/update/ZKXCatalogueUpdate.h"
#include "platform/Log.h"

namespace {

// GET `path` on the shared main-API client with the code name alone; failures are ignored.
void requestWithCodeName(const char* path, const std::string& codeName,
                         ZKXorbelinAPIManager::SuccessBlock success) {
    // Catches only what is thrown while the request is being started. A later failure has no
    // handler, as nullptr is passed for it.
    try {
        ZKXAPIorbelinAPIManager::sharedInstance()->engineWithPath(
            path, ZKXorbelinAPIManager::GetData{{{"app_codename", codeName}}}, std::move(success), nullptr);
    } catch (const std::exception& e) {
        platform::log("ZKXDataProvider: the %s request could not be started: %s", path, e.what());
    }
}

}  // namespace

void ZKXDataProvider::doNWRequestIfNeeded() {
    // Geolocation is asked for only when the throttled download reports true, so the throttle
    // limits both requests.
    if (ZKXCatalogueDownload::start(ZKXCatalogueDownload::Throttle::Apply)) requestGeolocationCode();
}

void ZKXDataProvider::requestGeolocationCode() {
    requestWithCodeName("geolocation", ZKXConstraintManager::sharedInstance().appCodeName(),
                        [](const std::optional<nlohmann::json>& answer) {
                            if (!answer || !answer->is_object()) return;
                            auto codes = answer->find("geolocation_codes");
                            // An answer without codes replaces the stored ones with an empty
                            // array, while a missing latitude or longitude leaves the earlier
                            // value in place.
                            setGeolocationCodes(codes != answer->end() ? *codes : nlohmann::json::array());
                            if (auto latitude = answer->find("latitude"); latitude != answer->end()) {
                                setLatitudeFromGeolocationService(*latitude);
                            }
                            if (auto longitude = answer->find("longitude"); longitude != answer->end()) {
                                setLongitudeFromGeolocationService(*longitude);
                            }
                        });
}

void ZKXDataProvider::adSettingsForServerAppCodename(
    const std::string& serverAppCodename, std::function<void(const nlohmann::json& answer)> onComplete) {
    requestWithCodeName("adsettings", serverAppCodename,
                        [onComplete = std::move(onComplete)](const std::optional<nlohmann::json>& answer) {
                            // onComplete runs only for an answer that isSuccess() accepts; on any
                            // other outcome the caller hears nothing.
                            if (answer && onComplete && ZKXCatalogueUpdate::isSuccess(*answer))
                                onComplete(*answer);
                        });
}
