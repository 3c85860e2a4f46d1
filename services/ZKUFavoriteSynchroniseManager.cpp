/*
 * Builds the bodies of the favourites requests and sends them, keeping the two stored timestamps
 * in step with the answers. The public methods differ only in the operations they wrap:
 * bodyWithOperations adds the user's data, and sendPost delays the request, judges the answer and
 * chooses the block. The shared state lives in ZKUDefaults: a success writes the service's
 * timestamp, which the next body sends back, and the local time, which shouldDoSynchronise
 * compares with the clock. Because the body is complete before the delay starts, the failure block
 * gets exactly what was sent.
 */
#include "services/ZKUFavoriteSynchroniseManager.h"

#include <chrono>
#include <cmath>
#include <utility>

#include "ZKXDataProvider/ZKXConstraintManager.h"
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/api/ZKXAPIorbelinAPIManager.h"
#include "ZKXDataProvider/entities/ENTMusic.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTPodcastEpisode.h"
#include "platform/runloop/Clock.h"
#include "platform/runloop/Queue.h"
#include "services/ZKIDeviceInfo.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUServiceAnswer.h"

namespace {

using nlohmann::json;

constexpr auto kSynchroniseRequestDelay = std::chrono::milliseconds(100);
// Stands in for a saved song without a country and is used for every chart entry that is not a
// saved song.
constexpr const char* kDefaultSongCountry = "us";

std::int64_t wallSecondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               platform::Clock::current()->wallNow().time_since_epoch())
        .count();
}

// A number of the answer as a whole number (a fraction cut off); anything else, or a number out of
// range, as 0.
std::int64_t integerOrZero(const json& answer, const char* key) {
    // 1700000000.75 gives 1700000000, and the text "1700000000" gives 0.
    auto value = answer.find(key);
    if (value == answer.end() || !value->is_number()) return 0;
    if (value->is_number_float()) {
        const double number = std::trunc(value->get<double>());
        // The bounds lie just inside the 64-bit range (about 9.223e18), since converting a double
        // outside it is undefined behaviour. A NaN fails both comparisons and gives 0 as well.
        return number >= -9.2e18 && number <= 9.2e18 ? static_cast<std::int64_t>(number) : 0;
    }
    return ZKUServiceAnswer::integerValue(*value).value_or(0);
}

json operationItem(const char* action, json element) {
    return json{{"action", action}, {"element", std::move(element)}};
}

}  // namespace

// Token and timestamp are read here, at the time of the call. Two changes made before the first
// answer arrives therefore carry the same "favorites_timestamp".
json ZKUFavoriteSynchroniseManager::bodyWithOperations(json operations) {
    return json{{"user_token", ZKUDefaults::loginUserToken()},
                {"app_codename", ZKXConstraintManager::sharedInstance().appCodeName()},
                {"favorites_timestamp", ZKUDefaults::favoritesTimestampService()},
                {"operations", std::move(operations)}};
}

std::optional<json> ZKUFavoriteSynchroniseManager::addElement(
    const std::string& kind, const std::shared_ptr<ENTStreamableObject>& item) {
    // From here on only `sent` counts: for an episode, the id, the country and the timestamp are
    // all those of its podcast. An episode without a podcast ends in the check below.
    std::shared_ptr<ENTStreamableObject> sent = item;
    if (auto episode = std::dynamic_pointer_cast<ENTPodcastEpisode>(item)) sent = episode->parentPodcast();
    if (!sent || !sent->objectID()) return std::nullopt;

    json element{{kind, *sent->objectID()}};
    if (auto podcast = std::dynamic_pointer_cast<ENTPodcast>(sent)) {
        // The podcast's own code wins over the device's region; when neither is known the key is
        // left out.
        auto code = podcast->country_code() ? podcast->country_code() : ZKIDeviceInfo::currentCountryCode();
        // ENTMusic is tested before ENTTop so that an item passing both tests keeps its own
        // country instead of the default one.
        if (code) element["country_code"] = *code;
    } else if (auto music = std::dynamic_pointer_cast<ENTMusic>(sent)) {
        element["country_code"] = music->countryCode().value_or(kDefaultSongCountry);
    } else if (std::dynamic_pointer_cast<ENTTop>(sent)) {
        element["country_code"] = kDefaultSongCountry;
    }
    // The time comes from the stored favourite, so the item has to be in the store before its
    // element is built.
    element["timestamp"] = ZKXDataProvider::timestampFromFavorite(sent);
    return element;
}

void ZKUFavoriteSynchroniseManager::addFavoriteToService(const std::string& kind,
                                                         const std::shared_ptr<ENTStreamableObject>& item,
                                                         SuccessBlock onSuccess, FailureBlock onError) {
    auto element = addElement(kind, item);
    if (!element) return;
    addFavoriteElementToService(std::move(*element), std::move(onSuccess), std::move(onError));
}

void ZKUFavoriteSynchroniseManager::addFavoriteElementToService(json element, SuccessBlock onSuccess,
                                                                FailureBlock onError) {
    // A single change still travels as a list of one, for example
    // [{"action":"add","element":{"radio":7,"timestamp":1700000000.5}}].
    sendPost(bodyWithOperations(json::array({operationItem("add", std::move(element))})),
             std::move(onSuccess), std::move(onError));
}

void ZKUFavoriteSynchroniseManager::removeFavoriteFromService(const std::string& kind, std::int64_t objectID,
                                                              SuccessBlock onSuccess, FailureBlock onError) {
    // Kind and id are enough here, so a removal can still be sent after the item has left the
    // store.
    removeFavoriteElementFromService(json{{kind, objectID}}, std::move(onSuccess), std::move(onError));
}

void ZKUFavoriteSynchroniseManager::removeFavoriteElementFromService(json element, SuccessBlock onSuccess,
                                                                     FailureBlock onError) {
    sendPost(bodyWithOperations(json::array({operationItem("remove", std::move(element))})),
             std::move(onSuccess), std::move(onError));
}

void ZKUFavoriteSynchroniseManager::getFavoritesFromService(SuccessBlock onSuccess, FailureBlock onError) {
    sendPost(bodyWithOperations(json::array({json{{"action", "get"}}})), std::move(onSuccess),
             std::move(onError));
}

void ZKUFavoriteSynchroniseManager::sendOperations(const std::optional<std::vector<json>>& operations,
                                                   SuccessBlock onSuccess, FailureBlock onError,
                                                   RefusalBlock onRefusal) {
    // Only a missing list skips the request, and its success block runs before this method
    // returns, with both timestamps untouched. A list that is present but empty is still sent,
    // with "operations" as [].
    if (!operations) {
        if (onSuccess) onSuccess(json::array());
        return;
    }
    sendPost(bodyWithOperations(json(*operations)), std::move(onSuccess), std::move(onError),
             std::move(onRefusal));
}

void ZKUFavoriteSynchroniseManager::sendAchievements(const std::vector<std::string>& achievements,
                                                     SuccessBlock onSuccess, FailureBlock onError) {
    if (achievements.empty()) return;
    json items = json::array();
    // Two keys "a" and "b" give two add items in one request, in the order of the list.
    for (const auto& key : achievements) items.push_back(operationItem("add", json{{"achievement", key}}));
    sendPost(bodyWithOperations(std::move(items)), std::move(onSuccess), std::move(onError));
}

// The body goes out as it stands, so a stored one keeps the token and the timestamp it was built
// with.
void ZKUFavoriteSynchroniseManager::sendOperation(json body, SuccessBlock onSuccess, FailureBlock onError) {
    sendPost(std::move(body), std::move(onSuccess), std::move(onError));
}

void ZKUFavoriteSynchroniseManager::sendPost(json body, SuccessBlock onSuccess, FailureBlock onError,
                                             RefusalBlock onRefusal) {
    // The client is looked up only when the delay is over. The block owns the body and the
    // callbacks, so the caller may drop its own copies at once.
    platform::Queue::main().after(
        kSynchroniseRequestDelay, [body = std::move(body), onSuccess = std::move(onSuccess),
                                   onError = std::move(onError), onRefusal = std::move(onRefusal)]() mutable {
            // Accepts any arguments so that the same lambda serves as the client's failure
            // callback, which passes an error, and for the bare call on an unusable answer. It
            // holds its own copy of the body because the request gets another one.
            auto fail = [onError, body](auto&&...) {
                if (onError) onError(body);
            };
            ZKXAPIorbelinAPIManager::sharedInstance()->engineWithPath(
                kPath, ZKXorbelinAPIManager::PostData{body},
                [onSuccess, onRefusal, fail](const std::optional<json>& answer) {
                    if (!answer || !answer->is_object()) return fail();
                    // A refusal reaches neither onSuccess nor onError, so a caller that passes no
                    // onRefusal hears nothing.
                    if (!ZKUServiceAnswer::succeeded(*answer)) {
                        if (onRefusal) onRefusal();
                        return;
                    }
                    // Both timestamps are stored before onSuccess runs, so a request built inside
                    // that block already carries the new one. An answer without
                    // "favorites_timestamp" stores 0.
                    ZKUDefaults::setFavoritesTimestampService(integerOrZero(*answer, "favorites_timestamp"));
                    ZKUDefaults::setFavoritesTimestampLocal(wallSecondsNow());
                    auto favorites = answer->find("favorites");
                    if (onSuccess) {
                        // A list that is absent or of another type becomes an empty array, so the
                        // block can iterate without checking.
                        onSuccess(favorites != answer->end() && favorites->is_array() ? *favorites
                                                                                      : json::array());
                    }
                },
                fail);
        });
}

bool ZKUFavoriteSynchroniseManager::shouldDoSynchronise() {
    // Strictly more than the interval: 60 s after the last answer gives false, 61 s gives true.
    // With no stored time the 0 stands for 1970, so a synchronisation is due.
    return wallSecondsNow() - ZKUDefaults::favoritesTimestampLocal().value_or(0) > kSynchroniseInterval;
}

void ZKUFavoriteSynchroniseManager::cleanFavoriteTimestamps() {
    // A service timestamp of 0 is what a body carries before the first answer, and a local time of
    // 0 makes shouldDoSynchronise ask for a fetch.
    ZKUDefaults::setFavoritesTimestampService(0);
    ZKUDefaults::setFavoritesTimestampLocal(0);
}
