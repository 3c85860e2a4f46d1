/*
 * Turns station ids sent by the web service into catalogue stations, and sends radio suggestions
 * and the ad-settings query. Both station lists go through requestStationList, which waits, starts
 * the request from a background queue, resolves the ids with radiosOfAnswer and picks the success
 * or the failure block. A suggestion passes through ZKUDeviceServicesManager first, because its
 * body needs the device token. Nothing is kept between calls: blocks and arguments travel by copy
 * or move inside the lambdas, so they outlive the call that passed them.
 */
#include "services/ZKUEntitiesManager.h"

#include <exception>
#include <utility>

#include "ZKXDataProvider/ZKXConstraintManager.h"
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/api/ZKXAPIorbelinAPIManager.h"
#include "ZKXDataProvider/entities/ENTFormat.h"
#include "ZKXDataProvider/update/ZKXUpdateFieldReader.h"
#include "platform/Log.h"
#include "platform/runloop/Queue.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUDeviceInfo.h"
#include "services/ZKUDeviceServicesManager.h"

namespace {

using nlohmann::json;

// The catalogue's visible stations for the ids of the answer's "radios", in order.
std::vector<std::shared_ptr<ENTRadio>> radiosOfAnswer(const std::optional<json>& answer) {
    // An element without a readable id, or with an id that radioWithID does not resolve, is
    // skipped and the rest keep their order: if only 6 of [5, 6, 9] is unknown, the stations 5 and
    // 9 come back. A repeated id gives its station twice.
    std::vector<std::shared_ptr<ENTRadio>> radios;
    auto ids = answer ? ENTDictionary::array(*answer, "radios") : std::nullopt;
    if (!ids) return radios;
    for (const json& value : *ids) {
        auto id = ZKXUpdateFieldReader::identifier(value);
        if (!id) continue;
        if (auto radio = ZKXDataProvider::radioWithID(*id)) radios.push_back(std::move(radio));
    }
    return radios;
}

// Data is GetData for the list asked for by name and PostData for the recommendations, so the
// waiting, the reading of the answer and the failure handling are written once for both.
template <class Data>
void requestStationList(std::string path, Data data, ZKUEntitiesManager::RadiosBlock onSuccess,
                        ZKUEntitiesManager::EmptyBlock onError) {
    // Guards against an empty onError in one place for its three uses: an empty list, a failed
    // request and a request that could not start.
    auto fail = [onError] {
        if (onError) onError();
    };
    // The block is mutable so that it can move data into the request; path is passed without a
    // move because the catch below still logs it.
    platform::Queue::global().after(ZKUEntitiesManager::kStationListDelay, [path = std::move(path),
                                                                            data = std::move(data), onSuccess,
                                                                            fail]() mutable {
        try {
            ZKXAPIorbelinAPIManager::sharedInstance()->engineWithPath(
                path, std::move(data),
                [onSuccess, fail](const std::optional<json>& answer) {
                    auto radios = radiosOfAnswer(answer);
                    // Also counts as a failure when the service did name stations but none of them
                    // resolved in the catalogue.
                    if (radios.empty()) {
                        fail();
                    } else if (onSuccess) {
                        onSuccess(radios);
                    }
                },
                [fail](const platform::Error&) { fail(); });
        } catch (const std::exception& e) {
            // An exception caught here was thrown on the background queue, where the original
            // caller can no longer handle it, so it becomes a log line and a failure call. That
            // call is posted to the main queue because the blocks must run there.
            platform::log("ZKUEntitiesManager: the %s request could not start: %s", path.c_str(), e.what());
            platform::Queue::main().async(fail);
        }
    });
}

}  // namespace

std::shared_ptr<ZKUEntitiesManager> ZKUEntitiesManager::sharedInstance() {
    return platform::SharedInstance<ZKUEntitiesManager>::get(
        [] { return std::make_shared<ZKUEntitiesManager>(); });
}

void ZKUEntitiesManager::requestYouMayLike(const std::string& listName, RadiosBlock onSuccess,
                                           EmptyBlock onError) const {
    requestStationList("radiolist", ZKXorbelinAPIManager::GetData{json{{"list", json::array({listName})}}},
                       std::move(onSuccess), std::move(onError));
}

void ZKUEntitiesManager::requestRecommendedRadios(const std::string& codeName, RadiosBlock onSuccess,
                                                  EmptyBlock onError) const {
    // Locale and country are read at the call, not when the request leaves after the delay.
    json body = {{"locale", ZKUDeviceInfo::currentLocale()}, {"app_codename", codeName}};
    if (std::string country = ZKUDefaults::defaultCountryCode(); !country.empty())
        body["country_code"] = country;
    requestStationList("recommended", ZKXorbelinAPIManager::PostData{std::move(body)}, std::move(onSuccess),
                       std::move(onError));
}

void ZKUEntitiesManager::sendSuggestedRadioWithName(const std::string& name, const std::string& website,
                                                    const std::string& streamURL, EmptyBlock onSuccess,
                                                    EmptyBlock onError) const {
    // The token may arrive only after a registration, so the texts are captured by copy and the
    // body is built once the token is there. The login token and the code name are therefore read
    // at that later moment too.
    ZKUDeviceServicesManager::sharedInstance()->requestDeviceTokenIfNeeded(
        [name, website, streamURL, onSuccess, onError](const std::string& deviceToken) {
            json body = {
                {"name", name},
                {"website", website},
                {"stream_url", streamURL},
                {"app_codename", ZKXConstraintManager::sharedInstance().appCodeName()},
                {"user_token", ZKUDefaults::loginUserToken()},
                {"device_token", deviceToken},
            };
            ZKXAPIorbelinAPIManager::sharedInstance()->engineWithPath(
                "suggest-radio", ZKXorbelinAPIManager::PostData{std::move(body)},
                [onSuccess, onError](const std::optional<json>& answer) {
                    // Only a true "error" refuses: {"error": 1} leads to onError, while {"error":
                    // 0}, an answer without the key and a missing answer all lead to onSuccess.
                    const bool refused = answer && ENTDictionary::truth(*answer, "error").value_or(false);
                    const auto& block = refused ? onError : onSuccess;
                    if (block) block();
                },
                [onError](const platform::Error&) {
                    if (onError) onError();
                });
        });
}

void ZKUEntitiesManager::requestAdSettings(const std::string& codeName, const std::string&,
                                           AnswerBlock onSuccess) const {
    // The engine is called from the delayed block, so an exception at the start of the request
    // does not reach the caller of this method.
    platform::Queue::main().after(kAdSettingsDelay, [codeName, onSuccess] {
        ZKXAPIorbelinAPIManager::sharedInstance()->engineWithPath(
            "adsettings", ZKXorbelinAPIManager::GetData{json{{"app_codename", codeName}}},
            [onSuccess](const std::optional<json>& answer) {
                // There is no failure block to fall back on: without an answer, or after a failed
                // request, nothing is called.
                if (answer && onSuccess) onSuccess(*answer);
            },
            nullptr);
    });
}
