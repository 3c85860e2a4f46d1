/*
 * Counts the items started in a session and turns a qualifying start into a pop-up request to the
 * delegate. The counters live in this object and are cleared when a session begins, while the
 * prompt's state and last session go through AppRater and outlast the run. Opening the store's
 * rating is a separate path: through the delegate if it can, else by an address built from a
 * template.
 */
#include "ads/AppRaterManager.h"

#include <algorithm>

#include "ads/AppRater.h"
#include "platform/Log.h"
#include "platform/config/AppConfiguration.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Version.h"
#include "services/ZKUDefaults.h"

namespace {

constexpr std::string_view kAppIdPlaceholder = "APP_ID";

bool isDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::shared_ptr<AppRaterManager> AppRaterManager::sharedInstance() {
    return platform::SharedInstance<AppRaterManager>::get([] { return std::make_shared<AppRaterManager>(); });
}

bool AppRaterManager::enabled() {
    return platform::SettingsStore::standard().boolForKey(ZKUDefaults::kAppRaterEnabledKey);
}

std::int64_t AppRaterManager::minimumSessions() {
    return platform::SettingsStore::standard().integerForKey(ZKUDefaults::kAppRaterMinimumSessionKey);
}

std::int64_t AppRaterManager::zappingCountConstant() {
    return platform::SettingsStore::standard().integerForKey(ZKUDefaults::kAppRaterZappingCountKey);
}

void AppRaterManager::playerObjectDidStartPlaying(const std::optional<std::int64_t>& objectId) {
    const auto state = AppRater::appRaterState();
    if (!enabled() || state == AppRater::Done) return;
    // Only the item counted last is compared: starts of 7, 7, 9, 7 count 3. An item without an
    // identifier empties lastPlayedObjId_, so the next one counts whatever it is.
    if (objectId && objectId == lastPlayedObjId_) return;
    ++zappingCount_;
    lastPlayedObjId_ = objectId;
    // Tested after the counting, so zappingCount_ keeps running in a session with an error.
    if (someErrorHappened_) return;

    // With the defaults 5 and 2 and nothing stored, the first prompt can come in session 1 + 5 =
    // 6, at the second counted item; the one after it not before session 6 + 5 = 11.
    const auto session = ZKUDefaults::getSessionsNumber();
    if (session < AppRater::lastAppRaterSession() + minimumSessions() ||
        zappingCount_ < zappingCountConstant())
        return;
    if (state == AppRater::AskEnjoy) {
        delegate_.call(&AppRaterDelegate::showEnjoyView);
    } else if (state == AppRater::AskRate) {
        delegate_.call(&AppRaterDelegate::showAppRaterView);
        AppRater::setAppRaterState(AppRater::Done);
    }
    AppRater::setLastAppRaterSession(session);
}

void AppRaterManager::newSessionDidBegin(std::int64_t sessionNumber) {
    sessionNumber_ = sessionNumber;
    clearSessionCounters();
}

void AppRaterManager::clearSessionCounters() {
    sawInterstitial_ = false;
    someErrorHappened_ = false;
    zappingCount_ = 0;
}

void AppRaterManager::presentRateViewController(const std::string& appId) {
    if (delegate_.respondsTo(AppRaterDelegate::kPresentRateViewControllerSelector)) {
        delegate_.call(&AppRaterDelegate::presentRateViewController);
        return;
    }
    // The identifier goes into the address unescaped, so anything but digits, the empty text
    // included, stops here.
    if (!isDigits(appId)) {
        platform::log("AppRaterManager: the store identifier \"%s\" is not a number; no review page opens",
                      appId.c_str());
        return;
    }
    if (auto application = ui::Application::shared()) application->openURL(reviewAddress(appId));
}

std::string AppRaterManager::reviewAddress(const std::string& appId) {
    // Newest first: a system above 7.1 passes the 6.1 test too.
    std::string address = Version::isIOSVersionGreaterThaniOS7_1()   ? kReviewAddressTemplate
                          : Version::isIOSVersionGreaterThaniOS6_1() ? kReviewAddressTemplateOS7
                                                                     : kReviewAddressTemplateBeforeOS7;
    // Each template has to contain the placeholder; otherwise find() gives npos and replace()
    // throws std::out_of_range.
    address.replace(address.find(kAppIdPlaceholder), kAppIdPlaceholder.size(), appId);
    return address;
}

std::string AppRaterManager::storeItemId() {
    return platform::AppConfiguration::text("store.item_id");
}
