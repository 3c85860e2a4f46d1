/*
 * Turns what the user and the application do into analytics events. The named reports pass a
 * category, an action and a label through sendCategoryEvent() to send(), which looks up the
 * default tracker for each hit; screen views go to that tracker directly, and fbSendEvent() uses a
 * separate analytics service. Some reports do more than report: the alarm, login and share ones
 * also complete a task in ZKITasksManager, and the listening report works through stored
 * milestones and adds the device to a search-ads segment.
 */
#include "kit/ZKIFeebackManager.h"

#include <nlohmann/json.hpp>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "kit/ZKITasksManager.h"
#include "platform/Log.h"
#include "platform/config/AppConfiguration.h"
#include "platform/sdk/Sdks.h"
#include "services/ZKUDefaults.h"
#include "services/ZKXListeningGoals.h"

namespace {

void send(const sdk::Hit& hit) {
    // Without a default tracker the hit is dropped, neither queued nor retried here, so the
    // callers need no check of their own.
    if (auto tracker = sdk::Sdks::shared()->analytics->defaultTracker()) tracker->send(hit);
}

void sendCategoryEvent(const std::string& category, const std::string& action, const std::string& label) {
    send(sdk::Hit::event(category, action, label));
}

void completeTask(int type) {
    ZKITasksManager::sharedManager()->completeTask(type);
}

// Adds the device to the application's search-ads segment, keeping the segments it is in.
void addToSearchAdsSegment() {
    const auto& searchAds = sdk::Sdks::shared()->searchAds;
    const auto segment = platform::AppConfiguration::text("search_ads.segment");
    // Nothing is added when the service does not allow it or the configured segment is empty.
    if (!searchAds->canAddToSegments() || segment.empty()) return;
    platform::logDebug("add client to segment");
    searchAds->addToSegments({segment}, false);
}

}  // namespace

void ZKIFeebackManager::sendReportGlobalSearch(const std::string& text) {
    sendCategoryEvent("SEARCHED", "GENERAL", text);
}

void ZKIFeebackManager::sendReportStreamSuccess(const std::shared_ptr<ENTStreamableObject>& object) {
    // The cast gives null for a stream that is not a radio and for a null object, and neither
    // sends an event.
    if (auto radio = std::dynamic_pointer_cast<ENTRadio>(object))
        sendCategoryEvent("SUCCESS", "radio did play", createMensagem(radio));
}

void ZKIFeebackManager::sendReportChangeCountry(const std::string& countryCode) {
    sendCategoryEvent("PREFERENCE_CHANGED", "CHANGED_COUNTRY", countryCode);
}

// Independent of the overload with a country code: that one records the chosen country as a
// preference, this one a goal reached. Neither calls the other, so a caller that wants both events
// makes both calls.
void ZKIFeebackManager::sendReportChangeCountry() {
    sendCategoryEvent("GOAL_REACHED", "CHANGE_COUNTRY", "");
}

void ZKIFeebackManager::sendReportSleepTime() {
    sendCategoryEvent("PREFERENCE_CHANGED", "TIMER", "");
}

void ZKIFeebackManager::sendReportSettingsPlayAuto(bool playAuto) {
    sendCategoryEvent("PREFERENCE_CHANGED", "PLAY_AUTO", playAuto ? "true" : "false");
}

void ZKIFeebackManager::sendReportSetupAlarm() {
    sendCategoryEvent("PREFERENCE_CHANGED", "ALARM", "");
    // Does not depend on the event: the task is completed even when there was no tracker to take
    // the hit.
    completeTask(ZKITasksManager::kTaskAlarm);
}

void ZKIFeebackManager::sendReportSocialLoginOrbelin() {
    sendCategoryEvent("SOCIAL", "LOGGED_IN", "ORBELIN");
    // The three login reports complete this same task, so any of the services will do; only the
    // event's label tells them apart.
    completeTask(ZKITasksManager::kTaskLogin);
}

void ZKIFeebackManager::sendReportSocialLoginFacebook() {
    sendCategoryEvent("SOCIAL", "LOGGED_IN", "FACEBOOK");
    completeTask(ZKITasksManager::kTaskLogin);
}

void ZKIFeebackManager::sendReportSocialLoginGmail() {
    sendCategoryEvent("SOCIAL", "LOGGED_IN", "GMAIL");
    completeTask(ZKITasksManager::kTaskLogin);
}

void ZKIFeebackManager::sendReportSocialLogout() {
    sendCategoryEvent("SOCIAL", "LOGGED_OUT", "FACEBOOK");
}

void ZKIFeebackManager::sendReportSocialShare() {
    sendCategoryEvent("SOCIAL", "SHARE", "");
    completeTask(ZKITasksManager::kTaskShare);
}

void ZKIFeebackManager::sendReportEnterBackgroudPlaying() {
    sendCategoryEvent("BACKGROUND_STATE", "PLAYING_IN_BACKGROUND", "");
}

void ZKIFeebackManager::sendReportEnterForeground() {
    sendCategoryEvent("BACKGROUND_STATE", "CAME_FROM_BACKGROUND", "");
}

void ZKIFeebackManager::sendReporPlayedMoreThan() {
    // Comes before the milestone tests and does not depend on them, so each call tries to add the
    // device even when no goal event is due.
    addToSearchAdsSegment();
    // The stored stage picks the branch: 0 waits for the 10 hours, 1 for the 100 hours, and any
    // other value sends no goal. With stage 0 and 120 hours played, this call reports the 10 hours
    // only. The comparisons are strict, so a play time exactly at a limit does not reach it yet.
    const auto reported = ZKUDefaults::playedMoreThan();
    const double seconds = ZKUDefaults::playTime();
    // One milestone per call: a user already past 100 hours hears of the 10 hours first.
    if (reported == 0 && seconds > ZKXListeningGoals::k10HoursSeconds) {
        sendCategoryEvent("GOAL_REACHED", "LISTENED_TO_10H", "");
        ZKUDefaults::setPlayMoreThan();
        // Only the 10-hour goal is also logged with the social SDK; the 100-hour branch has no
        // counterpart.
        sdk::Sdks::shared()->social->logAppEvent(kListenedTo10HoursAppEvent);
    } else if (reported == 1 && seconds > ZKXListeningGoals::k100HoursSeconds) {
        sendCategoryEvent("GOAL_REACHED", "LISTENED_TO_100H", "");
        ZKUDefaults::setPlayMoreThan();
    }
}

void ZKIFeebackManager::sendReportUsedSearch() {
    sendCategoryEvent("GOAL_REACHED", "USER_SEARCH", "");
}

void ZKIFeebackManager::sendReportSearchForJazz() {
    sendCategoryEvent("GOAL_REACHED", "SEARCH_FOR_JAZZ", "");
}

void ZKIFeebackManager::sendReportSearchForNews() {
    sendCategoryEvent("GOAL_REACHED", "SEARCH_FOR_NEWS", "");
}

void ZKIFeebackManager::sendReportFollowedItunesLink() {
    sendCategoryEvent("GOAL_REACHED", "FOLLOWED_ITUNES_LINK", "");
}

void ZKIFeebackManager::sendReportHouseAdsSettingsShowed(const std::string& houseAdName) {
    sendCategoryEvent("HOUSE_ADS_SETTINGS", "Showed", houseAdName);
}

// Shares its category and label with the report above, so the shows and clicks of one house ad can
// be set against each other by name.
void ZKIFeebackManager::sendReportHouseAdsSettingsClicked(const std::string& houseAdName) {
    sendCategoryEvent("HOUSE_ADS_SETTINGS", "Clicked", houseAdName);
}

void ZKIFeebackManager::sendReportAchievementCompleted(const std::string& taskKey) {
    sendCategoryEvent("ACHIEVEMENTS", "COMPLETED_TASK", taskKey);
}

void ZKIFeebackManager::sendReportAllAchievementsCompleted() {
    sendCategoryEvent("ACHIEVEMENTS", "COMPLETED_ALL_TASKS", "");
}

void ZKIFeebackManager::sendReportOpenAchievementsView() {
    sendCategoryEvent("ACHIEVEMENTS", "CLICKED_TO_OPEN", "");
}

void ZKIFeebackManager::sendReportPlayerDetail(const std::string& controlLabel) {
    sendCategoryEvent("PLAYER", "DETAIL", controlLabel);
}

// Differs from sendReportPlayerDetail() in the action alone, which keeps the uses of one control
// apart by the player's form.
void ZKIFeebackManager::sendReportPlayerMinimized(const std::string& controlLabel) {
    sendCategoryEvent("PLAYER", "MINIMIZED", controlLabel);
}

void ZKIFeebackManager::sendReportOnBoarding(const Text& action, const Text& label) {
    // An absent text is sent as an empty one, so the event goes out either way.
    sendCategoryEvent("ONBOARDING", action.value_or(""), label.value_or(""));
}

// This report and those down to sendReportOpenAppByRememberNotification() share one category and
// give the way the application was opened as the action; only the last can carry a label.
void ZKIFeebackManager::sendOpenWithDynamicLink() {
    sendCategoryEvent("APP_OPENED_BY", "FIR_DYNAMIC_LINK", "");
}

void ZKIFeebackManager::sendOpenWithAppIndexing() {
    sendCategoryEvent("APP_OPENED_BY", "FIR_APP_INDEXING", "");
}

void ZKIFeebackManager::sendOpenWithScheme() {
    sendCategoryEvent("APP_OPENED_BY", "URL_SCHEME", "");
}

void ZKIFeebackManager::sendOpenWithRecentWidget() {
    sendCategoryEvent("APP_OPENED_BY", "RECENT_WIDGET", "");
}

void ZKIFeebackManager::sendReportOpenAppByRememberNotification(const Text& text) {
    sendCategoryEvent("APP_OPENED_BY", "REMEMBER_NOTIFICATON", text.value_or(""));
}

void ZKIFeebackManager::sendEvent(const std::string& category, const std::string& action,
                                  const std::string& label, long value) {
    // Carries a number with the event, which sendCategoryEvent() has no parameter for.
    send(sdk::Hit::event(category, action, label, value));
}

void ZKIFeebackManager::sendEvent(const std::string& category, const std::string& action,
                                  const std::string& label, long value, int dimensionIndex,
                                  const std::string& dimensionValue) {
    // On the hit, not the tracker, so that the dimension does not stick to every later event.
    send(sdk::Hit::event(category, action, label, value)
             .set(sdk::Tracker::customDimension(dimensionIndex), dimensionValue));
}

void ZKIFeebackManager::fbSendEvent(const std::string& eventName, const nlohmann::json& parameters) {
    // Does not pass through send(), so it works without a default tracker.
    sdk::Sdks::shared()->appAnalytics->logEvent(eventName, parameters);
}

void ZKIFeebackManager::sendSreenReport(const Text& screenName) {
    // An absent name sends nothing, while an empty string still counts as a name and is sent.
    if (!screenName) return;
    if (auto tracker = sdk::Sdks::shared()->analytics->defaultTracker()) tracker->sendScreenView(*screenName);
}

// Builds the label of the radio event from whatever is known and leaves the rest empty. A radio
// with id 12, title Jazz and country Brazil gives "RadioObject - 12 (Jazz - Brazil)"; a null radio
// still gives the fixed punctuation around empty fields.
std::string ZKIFeebackManager::createMensagem(const std::shared_ptr<ENTRadio>& radio) {
    std::string id;
    std::string title;
    std::string country;
    if (radio) {
        title = radio->title().value_or("");
        // The country is looked up by id, so a radio without one keeps its title but loses both id
        // and country.
        if (const auto& radioId = radio->objectID()) {
            id = std::to_string(*radioId);
            // A country that is not found and one without a name both leave the field empty.
            if (auto found = ZKXDataProvider::countryOfRadio(*radioId)) country = found->name.value_or("");
        }
    }
    return "RadioObject - " + id + " (" + title + " - " + country + ")";
}
