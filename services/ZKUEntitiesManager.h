#pragma once
// The station lists of the home tabs (recommended stations, "you may like") and the suggest-a-radio
// form, through the shared main-API client (ZKXAPIorbelinAPIManager.h).
//
//   requestYouMayLike          GET "radiolist" with {"list": [name]}
//   requestRecommendedRadios   POST "recommended" with "country_code" (the user's country, left out
//                              when there is none), "locale" and "app_codename" (the argument)
//   sendSuggestedRadio...      POST "suggest-radio" with "name", "website", "stream_url",
//                              "app_codename", "user_token" (empty when signed out) and
//                              "device_token" (ZKUDeviceServicesManager, empty when none could be had)
//   requestAdSettings          GET "adsettings" with {"app_codename": the argument}
//
// The station lists are asked for 1 s after the call; each id of the answer's "radios", in order,
// becomes the catalogue's station (an id the catalogue lacks or hides drops out). A non-empty list
// goes to the success block; an empty list, an answer without "radios" and a failed request call the
// failure block once. A suggestion fails when the answer's "error" is a number other than 0, or the
// request fails; otherwise it succeeded.
//
// Threads: call from the main queue; every block runs on the main queue and may be empty. No state;
// the shared instance lives for the process. Throws what the web-service client throws when a
// request cannot be started on the caller's thread.

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ZKXDataProvider/entities/ENTRadio.h"
#include "platform/SharedInstance.h"

class ZKUEntitiesManager {
public:
    using RadiosBlock = std::function<void(const std::vector<std::shared_ptr<ENTRadio>>& radios)>;
    using EmptyBlock = std::function<void()>;
    using AnswerBlock = std::function<void(const nlohmann::json& answer)>;

    static constexpr std::chrono::seconds kStationListDelay{1};
    static constexpr std::chrono::milliseconds kAdSettingsDelay{100};

    static std::shared_ptr<ZKUEntitiesManager> sharedInstance();

    void requestYouMayLike(const std::string& listName, RadiosBlock onSuccess, EmptyBlock onError) const;
    void requestRecommendedRadios(const std::string& codeName, RadiosBlock onSuccess,
                                  EmptyBlock onError) const;
    void sendSuggestedRadioWithName(const std::string& name, const std::string& website,
                                    const std::string& streamURL, EmptyBlock onSuccess,
                                    EmptyBlock onError) const;
    // `currentLocale` is not sent.
    void requestAdSettings(const std::string& codeName, const std::string& currentLocale,
                           AnswerBlock onSuccess) const;

    using ScopedSharedInstanceForTesting = platform::SharedInstance<ZKUEntitiesManager>::ScopedReplacement;
};
