/*
 * Registers the device with the web service once, keeps the token it gets in the settings store,
 * and sends push tokens and home-tab requests that carry it. Both kinds of request pass through
 * requestDeviceTokenIfNeeded(), which answers from the store or queues the caller in waiting_
 * behind a single registration. finishRegistration() then releases the whole queue, with an empty
 * token on failure. Callbacks hold the manager weakly, so a pending request does not keep it
 * alive.
 */
#include "services/ZKUDeviceServicesManager.h"

#include <mutex>
#include <utility>

#include "ZKXDataProvider/ZKXConstraintManager.h"
#include "platform/Log.h"
#include "platform/device/AppInfo.h"
#include "platform/device/DeviceFacts.h"
#include "platform/runloop/BindWeak.h"
#include "platform/storage/SettingsStore.h"
#include "platform/text/Text.h"
#include "services/ZKUDeviceInfo.h"
#include "services/ZKUServiceAnswer.h"

namespace {

using nlohmann::json;

// An empty text counts as no token, so the next request registers the device again.
std::optional<std::string> storedDeviceToken() {
    auto value = platform::SettingsStore::standard().objectForKey(ZKUDeviceServicesManager::kDeviceTokenKey);
    if (!value || !value->is_string() || value->get_ref<const std::string&>().empty()) return std::nullopt;
    return value->get<std::string>();
}

// Turns "<ab12 cd34>" into "ab12cd34". Angle brackets are trimmed from the ends only, while spaces
// are dropped everywhere.
std::string cleanedPushToken(std::string_view token) {
    std::string cleaned;
    for (char c : platform::trimmed(token, "<>")) {
        if (c != ' ') cleaned += c;
    }
    return cleaned;
}

}  // namespace

ZKUDeviceServicesManager::ZKUDeviceServicesManager(ZKUDefaults::CountryCatalogue catalogue)
    : catalogue_(std::move(catalogue)), apiManager_(std::make_shared<ZKXAPIorbelinAPIManager>()) {}

// The object must be owned by a shared_ptr, because weak_from_this() otherwise gives an empty
// pointer and the callbacks would do nothing.
std::shared_ptr<ZKUDeviceServicesManager> ZKUDeviceServicesManager::sharedInstance() {
    return platform::SharedInstance<ZKUDeviceServicesManager>::get(
        [] { return std::make_shared<ZKUDeviceServicesManager>(ZKUDefaults::databaseCountryCatalogue()); });
}

// With a stored token the block runs before this method returns; otherwise it runs when the
// registration ends. Callers must cope with both.
void ZKUDeviceServicesManager::requestDeviceTokenIfNeeded(TokenBlock block) {
    if (auto token = storedDeviceToken()) {
        if (block) block(*token);
        return;
    }
    // A non-empty queue doubles as the sign that a registration is running, so it has to be read
    // before this caller is added. Three calls in a row send one request and get three answers.
    const bool inFlight = !waiting_.empty();
    // Even an empty block is queued; without it the queue would look idle and the next call would
    // start a second registration.
    waiting_.push_back(std::move(block));
    if (inFlight) return;

    auto screen = ZKUDeviceInfo::screenSize();
    json body = {
        {"screen_width", screen.width},
        {"screen_height", screen.height},
        {"serial_number", ZKUDeviceInfo::serialNumber()},
        {"device_type", ZKUDeviceInfo::deviceType()},
        {"os_version", ZKUDeviceInfo::OSVersion()},
        {"locale", ZKUDeviceInfo::currentLocale()},
        {"hardware_model", ZKUDeviceInfo::hardwareModel()},
        {"country_code", ZKUDeviceInfo::currentCountryCode().value_or("")},
        {"app_codename", ZKXConstraintManager::sharedInstance().appCodeName()},
        {"app_version", platform::AppInfo::shortVersion()},
    };
    auto weak = weak_from_this();
    try {
        apiManager_->engineWithPath(
            "accounts/register-device", ZKXorbelinAPIManager::PostData{std::move(body)},
            platform::bindWeak(weak,
                               [](ZKUDeviceServicesManager& self, const std::optional<json>& answer) {
                                   // Stays empty when there is no answer, the answer reports
                                   // failure, or "device_token" is missing or not text. The blocks
                                   // receive that empty text as the sign of failure.
                                   std::string token;
                                   if (answer && ZKUServiceAnswer::succeeded(*answer)) {
                                       auto value = answer->find("device_token");
                                       if (value != answer->end() && value->is_string())
                                           token = value->get<std::string>();
                                   }
                                   // Stored before the blocks run, so a block that asks for the
                                   // token again gets it at once. An empty token is not stored,
                                   // which leaves the next call free to try again.
                                   if (!token.empty()) {
                                       platform::SettingsStore::standard().setObject(kDeviceTokenKey, token);
                                   }
                                   self.finishRegistration(token);
                               }),
            platform::bindWeak(weak, [](ZKUDeviceServicesManager& self, const platform::Error&) {
                self.finishRegistration("");
            }));
    } catch (...) {
        // The request did not start, so the queue is released here; left filled, it would make
        // later calls wait for a registration that is not running. This caller gets both its block
        // called and the exception.
        finishRegistration("");
        throw;
    }
}

void ZKUDeviceServicesManager::finishRegistration(const std::string& token) {
    // A block may start the next registration; it must find no one waiting.
    auto waiting = std::exchange(waiting_, {});
    // Runs over the local list, so a block that queues a new caller does not disturb the loop.
    for (auto& block : waiting) {
        if (block) block(token);
    }
}

void ZKUDeviceServicesManager::sendPushToken(const std::optional<std::string>& pushToken,
                                             const std::optional<std::string>& firebasePushToken) {
    if (!pushToken) return;
    auto cleaned = cleanedPushToken(*pushToken);
    // Only a missing code name withholds the token; an empty one is sent as it is.
    auto appCodeName = ZKXConstraintManager::sharedInstance().appCodeNameIfAny();
    if (!appCodeName) return;
    auto weak = weak_from_this();
    // The block may run long after this call returns, so it holds its own copies of the cleaned
    // token, the code name and the Firebase token. A missing Firebase token is sent as empty text.
    requestDeviceTokenIfNeeded([weak, cleaned, appCodeName = *appCodeName,
                                firebase = firebasePushToken.value_or("")](const std::string& deviceToken) {
        auto self = weak.lock();
        if (!self) return;
        json body = {
            {"app_codename", appCodeName},
            {"device_token", deviceToken},
            {"push_token", cleaned},
            {"firebase_push_token", firebase},
        };
        self->apiManager_->engineWithPath(
            "push-token", ZKXorbelinAPIManager::PostData{std::move(body)},
            [](const std::optional<json>&) { platform::logDebug("Push token was sent"); }, nullptr);
    });
}

void ZKUDeviceServicesManager::sendPushToken(const std::optional<std::string>& pushToken) {
    sendPushToken(pushToken, std::nullopt);
}

void ZKUDeviceServicesManager::requestHomeTabs(TabsBlock block) {
    auto weak = weak_from_this();
    requestDeviceTokenIfNeeded([weak, block = std::move(block)](const std::string& deviceToken) {
        auto self = weak.lock();
        if (!self) return;
        // Built once the device token is known, so the country, locale and user token are those of
        // that moment, not of the call to requestHomeTabs(). After a failed registration the
        // request still goes out, with an empty device token.
        json body = {
            {"country_code", ZKUDefaults::currentCountry(self->catalogue_)->countryCode.value_or("")},
            {"locale", ZKUDeviceInfo::currentLocale()},
            {"app_codename", ZKXConstraintManager::sharedInstance().appCodeName()},
            {"device_token", deviceToken},
            {"user_token", ZKUDefaults::loginUserToken()},
            {"language", platform::DeviceFacts::preferredLocalization()},
        };
        self->apiManager_->engineWithPath(
            "home-tabs", ZKXorbelinAPIManager::PostData{std::move(body)},
            [block](const std::optional<json>& answer) {
                // The block is called only for an answer with a "tabs" array, which may be empty.
                // Other answers and failed requests end silently, so a caller must not wait for
                // the block.
                if (!answer || !answer->is_object()) return;
                auto tabs = answer->find("tabs");
                if (tabs == answer->end() || !tabs->is_array()) return;
                if (block) block(*tabs);
            },
            nullptr);
    });
}
