/*
 * Fetches the "app-settings" answer and copies the app rater's values from it into ZKUDefaults.
 * requestAppSettings() is the entry: it makes a request at once if the stored timestamp is old
 * enough, then leaves a repeating timer to call makeRequest(). Answers flow into storeAnswer(),
 * which also sets the timestamp that the next requestAppSettings() looks at.
 */
#include "services/ZKUAppSettingsManager.h"

#include "ZKXDataProvider/ZKXConstraintManager.h"
#include "ZKXDataProvider/api/ZKXAPIorbelinAPIManager.h"
#include "platform/runloop/BindWeak.h"
#include "platform/runloop/Clock.h"
#include "platform/runloop/Queue.h"
#include "services/ZKUDefaults.h"

namespace {

using nlohmann::json;

std::int64_t nowSeconds() {
    auto since1970 = platform::Clock::current()->wallNow().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(since1970).count();
}

struct RaterSetting {
    const char* answerKey;
    const char* storeKey;
    bool boolean;
};

constexpr RaterSetting kRaterSettings[] = {
    {"rater.enabled", ZKUDefaults::kAppRaterEnabledKey, true},
    {"rater.minimum_sessions", ZKUDefaults::kAppRaterMinimumSessionKey, false},
    {"rater.zapping_count", ZKUDefaults::kAppRaterZappingCountKey, false},
};

}  // namespace

std::shared_ptr<ZKUAppSettingsManager> ZKUAppSettingsManager::sharedInstance() {
    return platform::SharedInstance<ZKUAppSettingsManager>::get(
        [] { return std::make_shared<ZKUAppSettingsManager>(); });
}

void ZKUAppSettingsManager::requestAppSettings() {
    if (nowSeconds() - ZKUDefaults::lastAppSettingsRequestTimestamp() >= kRequestInterval.count())
        makeRequest();
    // The timer's ticks do not look at the timestamp. The binding is weak because the manager
    // itself holds the timer; weak_from_this() needs the manager to be owned by a shared_ptr, as
    // sharedInstance() sees to.
    timer_ = platform::Timer(platform::Queue::main(), kRequestInterval, platform::Timer::Repeat::Repeating,
                             platform::bindWeak(weak_from_this(), &ZKUAppSettingsManager::makeRequest));
}

void ZKUAppSettingsManager::makeRequest() {
    ZKXAPIorbelinAPIManager::sharedInstance()->engineWithPath(
        "app-settings",
        ZKXorbelinAPIManager::GetData{
            {{"app_codename", ZKXConstraintManager::sharedInstance().appCodeName()}}},
        [](const std::optional<json>& answer) { storeAnswer(answer.value_or(json())); }, nullptr);
}

void ZKUAppSettingsManager::storeAnswer(const json& answer) {
    // A missing answer arrives as JSON null and skips to the timestamp, so an unusable answer also
    // holds back the next immediate request.
    if (answer.is_object()) {
        auto settings = answer.find("settings");
        if (settings != answer.end() && settings->is_object()) {
            // With {"rater.enabled": 1, "rater.minimum_sessions": "5"} the 1 is handed on
            // unconverted, the "5" is passed over, and the absent zapping count keeps its stored
            // value.
            for (const auto& setting : kRaterSettings) {
                auto value = settings->find(setting.answerKey);
                if (value == settings->end()) continue;
                // Null and wrong-typed values are absent: the stored value stays.
                bool fits =
                    setting.boolean ? (value->is_boolean() || value->is_number()) : value->is_number();
                if (fits) ZKUDefaults::setUserDefaultWithObject(*value, setting.storeKey);
            }
        }
    }
    ZKUDefaults::setLastAppSettingsRequestTimestamp(nowSeconds());
}
