/*
 * Checks what each reporting operation sends to the analytics, social and advertising SDKs. The
 * fixture makes the default tracker and empties the call log; tests then call static operations
 * and read back the calls that the recording SDKs logged. Some reports depend on stored state,
 * namely the completed tasks, the listening time and the milestones already reported, so the loops
 * reset that state before each case. The log is shared too and has to be cleared before any call
 * whose output is counted.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTPodcastEpisode.h"
#include "kit/ZKIFeebackManager.h"
#include "kit/ZKITasksManager.h"
#include "platform/config/AppConfiguration.h"
#include "platform/storage/SettingsStore.h"
#include "services/ZKUDefaults.h"
#include "tests/support/app/AppEnvironment.h"
#include "tests/support/app/TrackerHits.h"

namespace {

using nlohmann::json;

using app::test::event;
using app::test::TrackerHit;

// Sets only the id and the title. A country that turns up in a label for such a radio was
// therefore found through its id.
std::shared_ptr<ENTRadio> radio(std::optional<std::int64_t> id, std::optional<std::string> title) {
    auto radio = std::make_shared<ENTRadio>();
    radio->setObjectID(id);
    radio->setTitle(std::move(title));
    return radio;
}

class ZKIFeebackManagerTest : public ::testing::Test, protected app::test::AppEnvironment {
protected:
    // The log is cleared last, so calls made while the environment and the tracker were set up are
    // not taken for reports.
    ZKIFeebackManagerTest() {
        // The launch makes the default tracker.
        tracker_ = sdks().analytics->trackerWithTrackingId("UA-00000000-9");
        callLog().clear();
    }

    // Gives the raw fields of each hit, for what the category, action and label of hits() do not
    // show, such as custom dimensions and screen names.
    std::vector<json> sentHits() { return app::test::sentHitFields(callLog()); }
    std::vector<TrackerHit> hits() { return app::test::sentHits(callLog()); }
    // The calls made to one SDK, as "name" and its arguments.
    std::vector<sdk::Call> callsTo(const std::string& sdk) {
        std::vector<sdk::Call> calls;
        for (auto& call : callLog().calls()) {
            if (call.sdk == sdk) calls.push_back(std::move(call));
        }
        return calls;
    }

    std::shared_ptr<sdk::Tracker> tracker_;
};

TEST_F(ZKIFeebackManagerTest, EveryOperationSendsItsCategoryActionAndLabel) {
    using F = ZKIFeebackManager;
    // Logging in completes a task as well, so each of the three login reports is expected to be
    // followed by this second event.
    const auto completedLogin = event("ACHIEVEMENTS", "COMPLETED_TASK", "badge_login");
    struct Case {
        const char* operation;
        std::function<void()> send;
        std::vector<TrackerHit> expected;
    };
    // Hits are compared as a whole list, so an extra event, a missing one or a changed order fails
    // the case. A value is expected only for sendEvent, and there a 0 is sent as "0" and not left
    // out. Texts that are absent are sent as empty labels.
    const Case cases[] = {
        {"sendReportGlobalSearch",
         [] { F::sendReportGlobalSearch("jazz fm"); },
         {event("SEARCHED", "GENERAL", "jazz fm")}},
        {"sendReportStreamSuccess",
         [] { F::sendReportStreamSuccess(ZKXDataProvider::radioWithID(4)); },
         {event("SUCCESS", "radio did play", "RadioObject - 4 (FIP - France)")}},
        {"sendReportChangeCountry:",
         [] { F::sendReportChangeCountry("fr"); },
         {event("PREFERENCE_CHANGED", "CHANGED_COUNTRY", "fr")}},
        {"sendReportChangeCountry",
         [] { F::sendReportChangeCountry(); },
         {event("GOAL_REACHED", "CHANGE_COUNTRY", "")}},
        {"sendReportSleepTime", [] { F::sendReportSleepTime(); }, {event("PREFERENCE_CHANGED", "TIMER", "")}},
        {"sendReportSettingsPlayAuto on",
         [] { F::sendReportSettingsPlayAuto(true); },
         {event("PREFERENCE_CHANGED", "PLAY_AUTO", "true")}},
        {"sendReportSettingsPlayAuto off",
         [] { F::sendReportSettingsPlayAuto(false); },
         {event("PREFERENCE_CHANGED", "PLAY_AUTO", "false")}},
        {"sendReportSocialLoginOrbelin",
         [] { F::sendReportSocialLoginOrbelin(); },
         {event("SOCIAL", "LOGGED_IN", "ORBELIN"), completedLogin}},
        {"sendReportSocialLoginFacebook",
         [] { F::sendReportSocialLoginFacebook(); },
         {event("SOCIAL", "LOGGED_IN", "FACEBOOK"), completedLogin}},
        {"sendReportSocialLoginGmail",
         [] { F::sendReportSocialLoginGmail(); },
         {event("SOCIAL", "LOGGED_IN", "GMAIL"), completedLogin}},
        {"sendReportSocialLogout",
         [] { F::sendReportSocialLogout(); },
         {event("SOCIAL", "LOGGED_OUT", "FACEBOOK")}},
        {"sendReportSocialShare",
         [] { F::sendReportSocialShare(); },
         {event("SOCIAL", "SHARE", ""), event("ACHIEVEMENTS", "COMPLETED_TASK", "badge_share")}},
        {"sendReportEnterBackgroudPlaying",
         [] { F::sendReportEnterBackgroudPlaying(); },
         {event("BACKGROUND_STATE", "PLAYING_IN_BACKGROUND", "")}},
        {"sendReportEnterForeground",
         [] { F::sendReportEnterForeground(); },
         {event("BACKGROUND_STATE", "CAME_FROM_BACKGROUND", "")}},
        {"sendReportUsedSearch",
         [] { F::sendReportUsedSearch(); },
         {event("GOAL_REACHED", "USER_SEARCH", "")}},
        {"sendReportSearchForJazz",
         [] { F::sendReportSearchForJazz(); },
         {event("GOAL_REACHED", "SEARCH_FOR_JAZZ", "")}},
        {"sendReportSearchForNews",
         [] { F::sendReportSearchForNews(); },
         {event("GOAL_REACHED", "SEARCH_FOR_NEWS", "")}},
        {"sendReportFollowedItunesLink",
         [] { F::sendReportFollowedItunesLink(); },
         {event("GOAL_REACHED", "FOLLOWED_ITUNES_LINK", "")}},
        {"sendReportHouseAdsSettingsShowed",
         [] { F::sendReportHouseAdsSettingsShowed("house_pro"); },
         {event("HOUSE_ADS_SETTINGS", "Showed", "house_pro")}},
        {"sendReportHouseAdsSettingsClicked",
         [] { F::sendReportHouseAdsSettingsClicked("house_pro"); },
         {event("HOUSE_ADS_SETTINGS", "Clicked", "house_pro")}},
        {"sendReportAchievementCompleted",
         [] { F::sendReportAchievementCompleted("badge_tops"); },
         {event("ACHIEVEMENTS", "COMPLETED_TASK", "badge_tops")}},
        {"sendReportAllAchievementsCompleted",
         [] { F::sendReportAllAchievementsCompleted(); },
         {event("ACHIEVEMENTS", "COMPLETED_ALL_TASKS", "")}},
        {"sendReportOpenAchievementsView",
         [] { F::sendReportOpenAchievementsView(); },
         {event("ACHIEVEMENTS", "CLICKED_TO_OPEN", "")}},
        {"sendReportPlayerDetail",
         [] { F::sendReportPlayerDetail(F::kClickedNextScanButton); },
         {event("PLAYER", "DETAIL", "CLICKED_NEXT/SCAN_BUTTON")}},
        {"sendReportPlayerMinimized",
         [] { F::sendReportPlayerMinimized(F::kClickedEqualizerButton); },
         {event("PLAYER", "MINIMIZED", "CLICKED_EQUALIZER_BUTTON")}},
        {"sendReportOnBoarding",
         [] { F::sendReportOnBoarding("ONBOARDING_PAGE_2", F::kOnBoardingPlayed); },
         {event("ONBOARDING", "ONBOARDING_PAGE_2", "PLAYED")}},
        {"sendReportOnBoarding without texts",
         [] { F::sendReportOnBoarding(std::nullopt, std::nullopt); },
         {event("ONBOARDING", "", "")}},
        {"sendOpenWithDynamicLink",
         [] { F::sendOpenWithDynamicLink(); },
         {event("APP_OPENED_BY", "FIR_DYNAMIC_LINK", "")}},
        {"sendOpenWithAppIndexing",
         [] { F::sendOpenWithAppIndexing(); },
         {event("APP_OPENED_BY", "FIR_APP_INDEXING", "")}},
        {"sendOpenWithScheme", [] { F::sendOpenWithScheme(); }, {event("APP_OPENED_BY", "URL_SCHEME", "")}},
        {"sendOpenWithRecentWidget",
         [] { F::sendOpenWithRecentWidget(); },
         {event("APP_OPENED_BY", "RECENT_WIDGET", "")}},
        {"sendReportOpenAppByRememberNotification",
         [] { F::sendReportOpenAppByRememberNotification("We miss you"); },
         {event("APP_OPENED_BY", "REMEMBER_NOTIFICATON", "We miss you")}},
        {"sendReportOpenAppByRememberNotification without text",
         [] { F::sendReportOpenAppByRememberNotification(std::nullopt); },
         {event("APP_OPENED_BY", "REMEMBER_NOTIFICATON", "")}},
        {"sendEvent",
         [] { F::sendEvent("APP RATER", "RATER POPUP", "YES", 1); },
         {event("APP RATER", "RATER POPUP", "YES", "1")}},
        {"sendEvent with a dimension",
         [] { F::sendEvent("INTERSTITIAL", "SHOWN", "admob", 0, 5, "station switch"); },
         {event("INTERSTITIAL", "SHOWN", "admob", "0")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        // Every case starts with no task completed.
        ZKUDefaults::setTaskStates(std::nullopt);
        // Made after the stored states are cleared, so the manager in use for this case knows of
        // no completed task. Without the reset, the second login case would find badge_login
        // already completed by the first.
        ZKITasksManager::ScopedSharedManagerForTesting tasks;
        // Cleared after the manager is set up and right before sending, so only the operation's
        // own calls are counted.
        callLog().clear();
        c.send();
        EXPECT_EQ(hits(), c.expected);
    }
}

// A label has the form "RadioObject - id (title - country)". An unknown part is left blank while
// the separators stay, so even a null radio gives a well-formed label.
TEST_F(ZKIFeebackManagerTest, TheRadioLabelLeavesOutWhatIsUnknownAndOnlyStationsReportTheirSuccess) {
    struct Case {
        const char* what;
        std::shared_ptr<ENTRadio> radio;
        std::string label;
    };
    // The country comes from the catalogue by id: the radio with id 4 and no title still gets
    // France, while 987654 is not in the catalogue and gets a blank.
    const Case cases[] = {
        {"a station of the catalogue", ZKXDataProvider::radioWithID(1),
         "RadioObject - 1 (BBC World Service - United Kingdom)"},
        {"a country the catalogue lacks", radio(987654, "Nowhere FM"),
         "RadioObject - 987654 (Nowhere FM - )"},
        {"no id", radio(std::nullopt, "Pirate FM"), "RadioObject -  (Pirate FM - )"},
        {"no title", radio(4, std::nullopt), "RadioObject - 4 ( - France)"},
        {"no radio", nullptr, "RadioObject -  ( - )"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZKIFeebackManager::createMensagem(c.radio), c.label);
    }

    // Both objects have ids, so it is their type, not missing data, that keeps them from being
    // reported.
    auto podcast = std::make_shared<ENTPodcast>();
    podcast->setObjectID(700);
    auto episode = std::make_shared<ENTPodcastEpisode>();
    episode->setObjectID(9001);
    episode->setParentPodcast(podcast);
    ZKIFeebackManager::sendReportStreamSuccess(episode);
    ZKIFeebackManager::sendReportStreamSuccess(podcast);
    ZKIFeebackManager::sendReportStreamSuccess(nullptr);
    EXPECT_TRUE(hits().empty());
    // A station the catalogue lacks is still reported: being a radio is what counts, not being
    // listed.
    ZKIFeebackManager::sendReportStreamSuccess(radio(987654, "Nowhere FM"));
    EXPECT_EQ(hits(),
              std::vector{event("SUCCESS", "radio did play", "RadioObject - 987654 (Nowhere FM - )")});
}

// The dimension's index becomes part of the field name, so index 5 travels as "&cd5". It belongs
// to a single hit, and the second event is sent without one to show that nothing carries over.
TEST_F(ZKIFeebackManagerTest, ACustomDimensionGoesWithItsEventOnly) {
    ZKIFeebackManager::sendEvent("INTERSTITIAL", "SHOWN", "admob", 0, 5, "station switch");
    ZKIFeebackManager::sendEvent("INTERSTITIAL", "CLOSED", "admob", 0);
    const auto sent = sentHits();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].value("&cd5", ""), "station switch");
    EXPECT_FALSE(sent[1].contains("&cd5")) << sent[1].dump();
    // The tracker itself must not keep the value, since fields set on a tracker go out with its
    // later hits.
    EXPECT_FALSE(tracker_->get("&cd5"));
}

// The two calls run in this order on purpose: the nameless report must neither send a second hit
// nor wipe the screen name that the first one left on the tracker.
TEST_F(ZKIFeebackManagerTest, AScreenReportNamesTheScreenAndNoNameSendsNothing) {
    ZKIFeebackManager::sendSreenReport("HOME_COUNTRY_TOP");
    ZKIFeebackManager::sendSreenReport(std::nullopt);
    EXPECT_EQ(tracker_->get(sdk::Tracker::kScreenName), "HOME_COUNTRY_TOP");
    const auto sent = sentHits();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value("&t", ""), "screenview");
    EXPECT_EQ(sent[0].value("&cd", ""), "HOME_COUNTRY_TOP");
}

TEST_F(ZKIFeebackManagerTest, NamedEventsGoToTheAppAnalyticsAndNothingFailsBeforeTheTrackerExists) {
    const json parameters = {{"network", "admob"}, {"kind", 6}};
    // The name and the parameters must arrive unchanged, with the number still a number, and at
    // the app analytics alone, not at the social SDK as well.
    ZKIFeebackManager::fbSendEvent("interstitial_shown", parameters);
    const auto calls = callsTo("app_analytics");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "logEvent");
    EXPECT_EQ(calls[0].arguments, (json{{"name", "interstitial_shown"}, {"parameters", parameters}}));
    EXPECT_TRUE(callsTo("social").empty());

    // Before the launch made a tracker, category events and screen views are dropped.
    sdk::Sdks::ScopedSharedForTesting noTracker{sdk::Sdks::recording(sdk::CallLog::shared())};
    // The replacement SDKs have no tracker but still record into the shared log, so an empty list
    // of analytics calls means that nothing was sent.
    ZKIFeebackManager::sendReportUsedSearch();
    ZKIFeebackManager::sendSreenReport("SETTINGS");
    EXPECT_TRUE(callsTo("analytics").empty());
}

// Walks through growing listening times and checks which milestone each report sends. The stored
// count of reported milestones is what stops a repeat, and a single report sends one milestone at
// most, even when two are due.
TEST_F(ZKIFeebackManagerTest, EachListeningMilestoneIsReportedOnceAtTheNextReturnToTheForeground) {
    platform::AppConfiguration::ScopedReplacementForTesting configuration{
        json{{"search_ads", {{"segment", "a1b2c3"}}}}};
    const auto reached10 = event("GOAL_REACHED", "LISTENED_TO_10H", "");
    const auto reached100 = event("GOAL_REACHED", "LISTENED_TO_100H", "");
    struct Step {
        // The total listened so far, not the time added by this step.
        double listenedSeconds;
        std::vector<TrackerHit> events;
        bool socialEvent;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // Ten hours are 36000 seconds and have to be exceeded: 36000 sends nothing, 36000.5 sends the
    // first milestone. The second follows past 360000. A listener already at 400000 gets the
    // 10-hour event from the first report, the 100-hour one from the second and nothing from the
    // third.
    const Case cases[] = {
        {"crossing 10 hours, then 100 hours",
         {{3600, {}, false},
          {36000, {}, false},
          {36000.5, {reached10}, true},
          {36001, {}, false},
          {360000.5, {reached100}, false},
          {400000, {}, false}}},
        {"past 100 hours at the first report",
         {{400000, {reached10}, true}, {400000, {reached100}, false}, {400000, {}, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Forgets the milestones reported by the previous case; otherwise the second case would
        // start with both already counted and send nothing.
        platform::SettingsStore::standard().removeObject(ZKUDefaults::kPlayingMoreThanKey);
        std::int64_t milestones = 0;
        for (const auto& step : c.steps) {
            SCOPED_TRACE(step.listenedSeconds);
            ZKUDefaults::setPlayTime(step.listenedSeconds);
            callLog().clear();
            ZKIFeebackManager::sendReporPlayedMoreThan();

            EXPECT_EQ(hits(), step.events);
            const auto social = callsTo("social");
            // Asserted so that social[0] exists when it is read. The social SDK hears of the
            // 10-hour milestone only; the 100-hour step expects no call there.
            ASSERT_EQ(social.size(), step.socialEvent ? 1u : 0u);
            if (step.socialEvent) {
                EXPECT_EQ(social[0].name, "logAppEvent");
                EXPECT_EQ(social[0].arguments, (json{{"name", "LISTENED_TO_10H"}}));
            }
            milestones += static_cast<std::int64_t>(step.events.size());
            // The stored value is a count of milestones, not of hours: it goes from 0 to 1 at ten
            // hours and to 2 at a hundred.
            EXPECT_EQ(ZKUDefaults::playedMoreThan(), milestones);
            // Every report adds the device to the segment, keeping the segments it is in.
            const auto segments = callsTo("search_ads");
            ASSERT_EQ(segments.size(), 1u);
            // The segment goes out as a list of one, and replace_existing has to be false for the
            // device to keep its other segments.
            EXPECT_EQ(segments[0].arguments, (json{{"segments", {"a1b2c3"}}, {"replace_existing", false}}));
        }
    }

    // A configuration without a segment adds the device to no empty one.
    platform::AppConfiguration::ScopedReplacementForTesting noSegment{json::object()};
    // The log still holds the last step's segment call, which would otherwise be mistaken for one
    // made without a configured segment.
    callLog().clear();
    ZKIFeebackManager::sendReporPlayedMoreThan();
    EXPECT_TRUE(callsTo("search_ads").empty());
}

}  // namespace
