#pragma once
// The one vocabulary of what the application reports to the analytics services: one class
// operation per user action or state change, each with its fixed category, action and label.
// Screens and managers never build an event themselves; the ads layer and the rating pop-ups, which
// bring their own words, use the generic operations at the end.
//
// Where the events go (the outside SDKs' stand-ins, platform/sdk/Sdks.h):
// - category events and screen views to the analytics tracker's default tracker (made by the
//   launch); before it exists they are dropped;
// - named events with parameters to the service platform's app analytics (fbSendEvent);
// - the 10-hour listening milestone also to the social network's app events;
// - segment membership to the search-ads attribution client.
// The login and share reports also complete their task (ZKITasksManager).
//
// Class operations only, no state (the milestone counter lives in the settings). Main thread
// only. Nothing here throws but std::bad_alloc.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ZKXDataProvider/entities/ENTStreamableObject.h"

class ZKIFeebackManager {
public:
    using Text = std::optional<std::string>;

    // Labels of the player's controls, for sendReportPlayerDetail and sendReportPlayerMinimized.
    static constexpr const char* kClickedPlayButton = "CLICKED_PLAY_BUTTON";
    static constexpr const char* kClickedFavoriteMetadataButton = "CLICKED_FAVORITE_METADATA_BUTTON";
    static constexpr const char* kClickedBuySongButton = "CLICKED_BUY_SONG_BUTTON";
    static constexpr const char* kClickedFavoriteButton = "CLICKED_FAVORITE_BUTTON";
    static constexpr const char* kClickedShareButton = "CLICKED_SHARE_BUTTON";
    static constexpr const char* kClickedPrevButton = "CLICKED_PREV_BUTTON";
    static constexpr const char* kClickedNextScanButton = "CLICKED_NEXT/SCAN_BUTTON";
    static constexpr const char* kClickedEqualizerButton = "CLICKED_EQUALIZER_BUTTON";
    static constexpr const char* kClickedSuggestions = "CLICKED_SUGGESTIONS";
    // The phone's player opening and closing.
    static constexpr const char* kPlayerOpen = "OPEN";
    static constexpr const char* kPlayerClose = "CLOSE";
    // Labels of the onboarding's reports (its page's screen name is the action).
    static constexpr const char* kOnBoardingPlayed = "PLAYED";
    static constexpr const char* kOnBoardingAddToFavorites = "ADD_TO_FAVORITES";
    static constexpr const char* kOnBoardingRemoveFromFavorites = "REMOVE_FROM_FAVORITES";
    static constexpr const char* kOnBoardingSelectedCountry = "SELECTED_COUNTRY";

    // The social network's app event of the 10-hour milestone.
    static constexpr const char* kListenedTo10HoursAppEvent = "LISTENED_TO_10H";

    ZKIFeebackManager() = delete;

    // "SEARCHED" / "GENERAL" / the search text.
    static void sendReportGlobalSearch(const std::string& text);
    // "SUCCESS" / "radio did play" / the radio label, for a station only; anything else sends nothing.
    static void sendReportStreamSuccess(const std::shared_ptr<ENTStreamableObject>& object);
    // "PREFERENCE_CHANGED" / "CHANGED_COUNTRY" / the country code.
    static void sendReportChangeCountry(const std::string& countryCode);
    // "GOAL_REACHED" / "CHANGE_COUNTRY".
    static void sendReportChangeCountry();
    // "PREFERENCE_CHANGED" / "TIMER".
    static void sendReportSleepTime();
    // "PREFERENCE_CHANGED" / "PLAY_AUTO" / "true" or "false".
    static void sendReportSettingsPlayAuto(bool playAuto);
    // "PREFERENCE_CHANGED" / "ALARM"; completes the alarm task.
    static void sendReportSetupAlarm();

    // "SOCIAL" / "LOGGED_IN" / "ORBELIN", "FACEBOOK" or "GMAIL"; each completes the login task.
    static void sendReportSocialLoginOrbelin();
    static void sendReportSocialLoginFacebook();
    static void sendReportSocialLoginGmail();
    // "SOCIAL" / "LOGGED_OUT" / "FACEBOOK", whatever the kind of account.
    static void sendReportSocialLogout();
    // "SOCIAL" / "SHARE"; completes the share task.
    static void sendReportSocialShare();

    // "BACKGROUND_STATE" / "PLAYING_IN_BACKGROUND" and "CAME_FROM_BACKGROUND".
    static void sendReportEnterBackgroudPlaying();
    static void sendReportEnterForeground();
    // At every return to the foreground: adds the device to the search-ads segment of the
    // configuration ("search_ads.segment"), then reports at most one listening milestone:
    // "GOAL_REACHED" / "LISTENED_TO_10H" (and the social network's "LISTENED_TO_10H") once the
    // stored listening time is above 10 hours, later "LISTENED_TO_100H" once it is above 100 hours.
    // The settings count the milestones reported, so each goes out once.
    static void sendReporPlayedMoreThan();

    // "GOAL_REACHED" / "USER_SEARCH", "SEARCH_FOR_JAZZ", "SEARCH_FOR_NEWS", "FOLLOWED_ITUNES_LINK".
    static void sendReportUsedSearch();
    static void sendReportSearchForJazz();
    static void sendReportSearchForNews();
    static void sendReportFollowedItunesLink();

    // "HOUSE_ADS_SETTINGS" / "Showed" or "Clicked" / the house ad's name.
    static void sendReportHouseAdsSettingsShowed(const std::string& houseAdName);
    static void sendReportHouseAdsSettingsClicked(const std::string& houseAdName);

    // "ACHIEVEMENTS" / "COMPLETED_TASK" / the task's key, "COMPLETED_ALL_TASKS", "CLICKED_TO_OPEN".
    static void sendReportAchievementCompleted(const std::string& taskKey);
    static void sendReportAllAchievementsCompleted();
    static void sendReportOpenAchievementsView();

    // "PLAYER" / "DETAIL" or "MINIMIZED" / the control's label (the constants above).
    static void sendReportPlayerDetail(const std::string& controlLabel);
    static void sendReportPlayerMinimized(const std::string& controlLabel);
    // "ONBOARDING" / the page's screen name / what happened there; an absent text is sent empty.
    static void sendReportOnBoarding(const Text& action, const Text& label);

    // "APP_OPENED_BY" / "FIR_DYNAMIC_LINK", "FIR_APP_INDEXING", "URL_SCHEME", "RECENT_WIDGET".
    static void sendOpenWithDynamicLink();
    static void sendOpenWithAppIndexing();
    static void sendOpenWithScheme();
    static void sendOpenWithRecentWidget();
    // "APP_OPENED_BY" / "REMEMBER_NOTIFICATON" / the reminder's text, empty when absent.
    static void sendReportOpenAppByRememberNotification(const Text& text);

    // One category event with a value.
    static void sendEvent(const std::string& category, const std::string& action, const std::string& label,
                          long value);
    // The same with custom dimension `dimensionIndex` set to `dimensionValue` on this event only.
    static void sendEvent(const std::string& category, const std::string& action, const std::string& label,
                          long value, int dimensionIndex, const std::string& dimensionValue);
    // One named event with its parameters to the app analytics (not to the social network, whatever
    // the name says).
    static void fbSendEvent(const std::string& eventName, const nlohmann::json& parameters);
    // Sets the tracker's screen name and sends one screen view; no name sends nothing and leaves
    // the screen name as it was.
    static void sendSreenReport(const Text& screenName);

    // "RadioObject - <id> (<title> - <country name>)", the country found from the radio's id in the
    // catalogue; a part that is unknown (no radio, no id, no title, a country the catalogue lacks)
    // is left empty.
    static std::string createMensagem(const std::shared_ptr<ENTRadio>& radio);
};
