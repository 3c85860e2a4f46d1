#pragma once
// The "favorites-bulk" requests of the main API (POST, ZKXAPIorbelinAPIManager.h) and the two
// favourites timestamps.
//
// Body: "user_token" (the signed-in user's), "app_codename", "favorites_timestamp" (the service's
// timestamp of the last answer, 0 when none) and "operations", a list of items:
//   {"action":"add","element":{"radio"|"podcast"|"music": id, "country_code": code, "timestamp": t}}
//   {"action":"remove","element":{"radio"|"podcast"|"music": id}}
//   {"action":"get"}
//   {"action":"add","element":{"achievement": key}}
// "country_code" goes with podcasts (their own, else the device's region) and songs (a saved song's
// chart country, "us" when none). "timestamp" is when the item became a favourite, in seconds since
// 1970 with their fraction.
//
// Answer: "error_code" (0 or absent: success), "favorites_timestamp", "favorites" (the user's whole
// list; absent: empty). A success stores the service's timestamp and the device's time in whole
// seconds, then hands the list on. A transport failure or an answer that is not an object goes to
// the failure block with the body that failed; an answer with another "error_code" is a refusal:
// nothing is stored and only the refusal block, when given, runs.
//
// The body holds the user's token: it is never logged. Requests leave 0.1 s after the call, from
// the main queue.
//
// Threads: main thread only; blocks run on the main queue. Throws std::bad_alloc and what the
// web-service client throws when a request cannot be started.

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/entities/ENTStreamableObject.h"

class ZKUFavoriteSynchroniseManager {
public:
    // The answer's "favorites" list.
    using SuccessBlock = std::function<void(const nlohmann::json& favorites)>;
    // The request body that failed.
    using FailureBlock = std::function<void(const nlohmann::json& body)>;
    using RefusalBlock = std::function<void()>;

    static constexpr const char* kPath = "favorites-bulk";
    // The activation check asks for a fetch once more than this many seconds have passed.
    static constexpr std::int64_t kSynchroniseInterval = 60;

    ZKUFavoriteSynchroniseManager() = delete;

    // An episode is sent as its podcast; an item without id sends nothing and calls nothing.
    static void addFavoriteToService(const std::string& kind,
                                     const std::shared_ptr<ENTStreamableObject>& item, SuccessBlock onSuccess,
                                     FailureBlock onError);
    static void addFavoriteElementToService(nlohmann::json element, SuccessBlock onSuccess,
                                            FailureBlock onError);
    static void removeFavoriteFromService(const std::string& kind, std::int64_t objectID,
                                          SuccessBlock onSuccess, FailureBlock onError);
    static void removeFavoriteElementFromService(nlohmann::json element, SuccessBlock onSuccess,
                                                 FailureBlock onError);
    static void getFavoritesFromService(SuccessBlock onSuccess, FailureBlock onError);
    // No list: success with an empty list at once, without a request.
    static void sendOperations(const std::optional<std::vector<nlohmann::json>>& operations,
                               SuccessBlock onSuccess, FailureBlock onError,
                               RefusalBlock onRefusal = nullptr);
    // One add item per key; an empty list sends nothing and calls nothing.
    static void sendAchievements(const std::vector<std::string>& achievements, SuccessBlock onSuccess,
                                 FailureBlock onError);
    // Sends a body built by the caller.
    static void sendOperation(nlohmann::json body, SuccessBlock onSuccess, FailureBlock onError);
    static void sendPost(nlohmann::json body, SuccessBlock onSuccess, FailureBlock onError,
                         RefusalBlock onRefusal = nullptr);

    // A body around `operations` with the user's token, the code name and the service's timestamp.
    static nlohmann::json bodyWithOperations(nlohmann::json operations);
    // The element of an add: the kind key with the id, "country_code" when the kind has one, and
    // "timestamp". None for an item without id.
    static std::optional<nlohmann::json> addElement(const std::string& kind,
                                                    const std::shared_ptr<ENTStreamableObject>& item);

    static bool checkErrorCode(std::int64_t code) { return code == 0; }
    // Whether more than 60 s (whole seconds of the wall clock) passed since the last answer.
    static bool shouldDoSynchronise();
    static void cleanFavoriteTimestamps();
};
