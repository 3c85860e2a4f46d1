#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CWCrossSelling2/CWCrossSelling2.h"
#include "ZKXDataProvider/ZKXConstraintManager.h"
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ads/AppRaterManager.h"
#include "ads/NotificationsManager.h"
#include "ads/SessionManager.h"
#include "app/AppScenes.h"
#include "app/PendingLaunchSteps.h"
#include "app/ZKIAppDelegate.h"
#include "app/ZKIApplication.h"
#include "platform/config/AppConfiguration.h"
#include "platform/config/DeploymentSettings.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/sdk/Sdks.h"
#include "platform/ui/test/Harness.h"
#include "playback/ZKUSoundManager.h"
#include "playback/ZKXStreamManager.h"
#include "services/ZKUAlarmManager.h"
#include "services/ZKUDefaults.h"
#include "tests/support/PlatformTestSupport.h"
#include "tests/support/StationCatalogue.h"
#include "tests/support/TestServer.h"
#include "tests/support/WebServiceTestSupport.h"
#include "tests/support/app/AppEnvironment.h"

namespace {

// The identifiers the launch hands the outside SDKs, in place before the environment makes their
// stand-ins (the deep-link platform reads its client identifier then).
struct LaunchConfiguration {
    platform::AppConfiguration::ScopedReplacementForTesting configuration_{
        {{"analytics", {{"tracking_id", "UA-12345678-9"}}},
         {"conversion", {{"conversion_id", "123456789"}, {"label", "AbCdEfGhIjKlMnOpQrS"}}},
         {"location_data", {{"key", "ABCDEF"}}},
         {"deep_links", {{"url_scheme", "test.scheme"}, {"client_id", "42-test.apps.invalid"}}}}};
};

// The application launched in an environment of its own (home, settings, device, the outside SDKs'
// stand-ins), with the pending steps recording into the SDKs' log, the service and the cross-selling
// server on loopback.
class Launch : public ::testing::Test, private LaunchConfiguration, protected app::test::AppEnvironment {
protected:
    Launch() {
        app::registerAppScenes();
        recordSessionStarts();
    }

    // The main screen's ads manager takes the session manager's handler over when it starts, between
    // the launch's session start and the activation's; the recorder takes it back after the launch.
    void launch(ui::LaunchOptions options = {}) {
        application_ = std::make_shared<ZKIApplication>();
        delegate_ = std::make_shared<ZKIAppDelegate>();
        ui::Application::start(application_, delegate_, {app::mainStoryboardName(), std::move(options)});
        // The interval handed over at once when the recorder comes back is no session start.
        const auto recorded = sessionStarts_.size();
        recordSessionStarts();
        sessionStarts_.resize(recorded);
        harness().settle();
    }

    // Delivers a notification of `identifier` with `body` on the clock and opens it, as the user does.
    void openDelivered(const std::string& identifier, const std::string& body) {
        userNotifications().addNotificationRequest(
            {.identifier = identifier, .body = body, .timeInterval = 60});
        harness().advance(60);
        ASSERT_TRUE(userNotifications().openDeliveredNotification(identifier));
        harness().settle();
    }

    // An alarm that plays the station "Alarm FM" of the loopback server.
    void saveAlarmOfAlarmFM() {
        auto alarm = std::make_shared<ENTAlarm>();
        auto radio = std::make_shared<ENTRadio>();
        radio->setTitle("Alarm FM");
        radio->setStreamURL(server_.url("/alarm-fm"));
        alarm->radioOrPodcastToBePlayed = radio;
        ZKUAlarmManager::saveAlarm(alarm);
    }

    // The one analytics hit is the report of an application opened by the reminder `text`; no alert.
    void expectOnlyAReminderReported(const std::string& text) {
        const auto hits = sentHits();
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0]["&ec"], "APP_OPENED_BY");
        EXPECT_EQ(hits[0]["&ea"], "REMEMBER_NOTIFICATON");
        EXPECT_EQ(hits[0]["&el"], text);
        EXPECT_THROW(harness().alert(), std::out_of_range);
    }

    void recordSessionStarts() {
        sessions_.instance().setInterstitialDeltaTimerHandler(
            [this](std::int64_t seconds) { sessionStarts_.push_back(seconds); });
    }

    // "sdk.call" of every call, in order.
    std::vector<std::string> calls() {
        std::vector<std::string> names;
        for (const auto& call : callLog().calls()) names.push_back(call.sdk + "." + call.name);
        return names;
    }
    std::vector<nlohmann::json> sentHits() {
        std::vector<nlohmann::json> hits;
        for (const auto& call : callLog().calls())
            if (call.name == "tracker.send") hits.push_back(call.arguments["hit"]);
        return hits;
    }

    static nlohmann::json deploymentSettings(const zkxtest::TestServer& server) {
        auto settings = zkxtest::webServiceSettings(server.baseUrl());
        settings["cross_selling"] = {{"base_address", server.baseUrl()}, {"app_key", 12}};
        return settings;
    }

    zkxtest::TestServer server_;
    platform::DeploymentSettings::ScopedReplacementForTesting deployment_{deploymentSettings(server_)};
    PendingLaunchSteps::ScopedSharedInstanceForTesting pending_{
        std::make_shared<PendingLaunchSteps>(sdk::CallLog::shared())};
    ZKXStreamManager::ScopedSharedInstanceForTesting streams_;
    ZKUSoundManager::ScopedSharedInstanceForTesting sound_{ZKUSoundManager::create()};
    AppRaterManager::ScopedSharedInstanceForTesting rater_;
    SessionManager::ScopedSharedManagerForTesting sessions_;
    // The interstitial interval of every session start, as the ads manager receives it.
    std::vector<std::int64_t> sessionStarts_;
    std::shared_ptr<ZKIApplication> application_;
    std::shared_ptr<ZKIAppDelegate> delegate_;
};

TEST_F(Launch, StartsEveryServiceInTheLaunchOrder) {
    launch();
    const std::vector<std::string> expected = {
        "crash_reporter.start",
        "analytics.setTrackUncaughtExceptions",
        "analytics.setDispatchInterval",
        "analytics.trackerWithTrackingId",
        "analytics.tracker.setAllowAdvertisingIdCollection",
        "social.applicationDidFinishLaunching",
        "conversion.enableAutomatedUsageReporting",
        "conversion.reportConversion",
        "location_data.initialize",
        "app.setupWCSession",
        "app.addDynamicShortcutItems",
        "deep_links.setDeepLinkUrlScheme",
        "deep_links.configure",
        "sign_in.setClientId",
    };
    EXPECT_EQ(calls(), expected);
    // The launch and the activation that follows it both start the session (the activation's interval
    // goes to the ads manager): one session, counted once.
    EXPECT_EQ(sessionStarts_, (std::vector<std::int64_t>{298}));
    EXPECT_EQ(sessions_.instance().interstitialDeltaTimer(), 298);
    EXPECT_EQ(ZKUDefaults::getSessionsNumber(), 1);

    const auto recorded = callLog().calls();
    auto arguments = [&](const std::string& name) {
        for (const auto& call : recorded)
            if (call.sdk + "." + call.name == name) return call.arguments;
        return nlohmann::json();
    };
    EXPECT_EQ(arguments("analytics.trackerWithTrackingId")["tracking_id"], "UA-12345678-9");
    EXPECT_EQ(arguments("analytics.setDispatchInterval")["seconds"], 30);
    EXPECT_EQ(arguments("conversion.reportConversion"), nlohmann::json({{"conversion_id", "123456789"},
                                                                        {"label", "AbCdEfGhIjKlMnOpQrS"},
                                                                        {"value", "0.10"},
                                                                        {"repeatable", false}}));
    EXPECT_EQ(arguments("location_data.initialize")["environment"], 0);
    EXPECT_EQ(arguments("deep_links.setDeepLinkUrlScheme")["scheme"], "test.scheme");
    EXPECT_EQ(arguments("sign_in.setClientId")["client_id"], "42-test.apps.invalid");

    // The steps that record nothing in the SDKs' log.
    ASSERT_TRUE(ZKXConstraintManager::sharedInstance().delegate());
    EXPECT_EQ(ZKXConstraintManager::sharedInstance().delegate()->getAppCodeName(), "zirizorevu");
    EXPECT_EQ(platform::UserNotificationCenter::current()->delegate(), delegate_);
    // The three reminders, with texts of the application's table.
    const auto& texts = NotificationsManager::rememberNotificationTexts();
    std::vector<std::string> reminders;
    for (const auto& request : userNotifications().pendingNotificationRequests()) {
        reminders.push_back(request.identifier);
        EXPECT_NE(std::find(texts.begin(), texts.end(), request.body), texts.end()) << request.body;
    }
    EXPECT_EQ(reminders,
              (std::vector<std::string>{"kZKIRememberNotificationTab_0", "kZKIRememberNotificationTab_1",
                                        "kZKIRememberNotificationTab_2"}));
    EXPECT_TRUE(CWCrossSelling2::isLogEnabled());
    EXPECT_TRUE(application_->isReceivingRemoteControlEvents());
    EXPECT_EQ(application_->backgroundTaskCount(), 1u);
    // An ordinary launch reports no notification.
    EXPECT_TRUE(sentHits().empty());
    EXPECT_THROW(harness().alert(), std::out_of_range);
}

TEST_F(Launch, AnAlarmNotificationPlaysTheAlarmsRadioThenShowsTheAlarmAlert) {
    saveAlarmOfAlarmFM();
    ui::LocalNotification notification{.alertBody = "Wake up!",
                                       .alertAction = ZKUAlarmManager::alarmAlertAction()};

    launch({.localNotification = notification});

    ASSERT_TRUE(ZKUSoundManager::sharedInstance()->currentPlayingObject());
    EXPECT_EQ(ZKUSoundManager::sharedInstance()->currentPlayingObject()->title(), "Alarm FM");
    auto alert = harness().alert();
    EXPECT_EQ(alert.view().tag(), 183);
    EXPECT_EQ(alert.view().title(), "Orbelin Radio (Free) iOS");
    EXPECT_EQ(alert.view().message(), "Wake up!");
    EXPECT_EQ(alert.view().numberOfButtons(), 3);
    EXPECT_TRUE(sentHits().empty());
    ZKUSoundManager::sharedInstance()->stopCurrentPlayingObject();
}

TEST_F(Launch, AReminderNotificationIsReportedWithItsTextAndAnUnknownOneIsIgnored) {
    launch({.localNotification = ui::LocalNotification{.alertBody = "We miss you",
                                                       .alertAction = "kZKIRememberNotificationTab"}});
    expectOnlyAReminderReported("We miss you");
}

TEST_F(Launch, ANotificationOfAnotherKindIsIgnoredAndTheLaunchGoesOn) {
    launch({.localNotification = ui::LocalNotification{.alertBody = "?", .alertAction = "Something else"}});
    EXPECT_TRUE(sentHits().empty());
    EXPECT_THROW(harness().alert(), std::out_of_range);
    EXPECT_FALSE(ZKUSoundManager::sharedInstance()->currentPlayingObject());
    EXPECT_EQ(calls().back(), "sign_in.setClientId");
}

TEST_F(Launch, EveryReturnToTheForegroundMovesTheRemindersAWeekFromThen) {
    launch();
    application_->enterBackground();
    harness().advance(3 * 86400);
    const auto back = clock().wallNow();
    application_->enterForeground();
    harness().settle();
    const auto pending = userNotifications().pendingNotificationRequests();
    ASSERT_EQ(pending.size(), 3u);
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(pending[index].identifier, NotificationsManager::identifierToIndex(index));
        EXPECT_EQ(pending[index].fireDate, back + std::chrono::hours(24 * 7 * (index + 1)));
    }
}

TEST_F(Launch, OpeningADeliveredReminderReportsItsText) {
    launch();
    platformtest::CapturedLog log;
    openDelivered("kZKIRememberNotificationTab_2", "New episodes");
    expectOnlyAReminderReported("New episodes");
    EXPECT_EQ(log.text().find("without calling its completion"), std::string::npos) << log.text();
}

TEST_F(Launch, OpeningADeliveredAlarmPlaysTheAlarmsRadioAndShowsTheAlarmAlert) {
    saveAlarmOfAlarmFM();
    launch();
    platformtest::CapturedLog log;

    openDelivered("Start Orbelin - 3", "Wake up!");
    ASSERT_TRUE(ZKUSoundManager::sharedInstance()->currentPlayingObject());
    EXPECT_EQ(ZKUSoundManager::sharedInstance()->currentPlayingObject()->title(), "Alarm FM");
    EXPECT_EQ(harness().alert().view().message(), "Wake up!");
    EXPECT_TRUE(sentHits().empty());
    EXPECT_EQ(log.text().find("without calling its completion"), std::string::npos) << log.text();
    ZKUSoundManager::sharedInstance()->stopCurrentPlayingObject();
}

TEST_F(Launch, OpeningADeliveredNotificationOfAnotherKindDoesNothing) {
    launch();
    platformtest::CapturedLog log;
    openDelivered("kZKIRememberNotificationTab_5", "?");
    EXPECT_TRUE(sentHits().empty());
    EXPECT_THROW(harness().alert(), std::out_of_range);
    EXPECT_FALSE(ZKUSoundManager::sharedInstance()->currentPlayingObject());
    EXPECT_EQ(log.text().find("without calling its completion"), std::string::npos) << log.text();
}

// The automatic start of the last radio with the session start, and the session's end.
class SessionStart : public Launch {
protected:
    static constexpr std::int64_t kLastRadio = 900001;

    // The last radio played: a station of the catalogue whose stream is on the loopback server.
    void keepLastRadio() {
        ZKXDataProvider::radioWithID(1);  // the working catalogue is made from the packaged one
        zkxtest::addStations(ZKXDatabaseWrapper::databaseFilePath(),
                             {{kLastRadio, {server_.url("/last-fm")}}});
        ZKUDefaults::setLastRadioPlayed(kLastRadio);
    }
    // What the previous run left: `sessions` counted, the last start `ago`, and an end unless it
    // crashed.
    void previousRun(std::int64_t sessions, platform::Clock::Duration ago, bool crashed) {
        ZKUDefaults::setSessionsNumber(sessions);
        ZKUDefaults::setSessionBegginDate(clock().wallNow() - ago);
        if (!crashed) ZKUDefaults::setSessionEndDate(clock().wallNow() - ago);
    }
    static std::optional<std::int64_t> playingId() {
        const auto object = ZKUSoundManager::sharedInstance()->currentPlayingObject();
        return object ? object->objectID() : std::nullopt;
    }
};

TEST_F(SessionStart, WithAutoStartTheLastRadioStartsOnceASecondLaterAndTheActivationWithinItDoesNothing) {
    keepLastRadio();
    ZKUDefaults::setAutoStartWithLastRadio(true);

    launch();
    EXPECT_EQ(sessionStarts_, std::vector<std::int64_t>{298}) << "the launch's";
    harness().advance(0.9);
    EXPECT_EQ(playingId(), std::nullopt);
    harness().advance(0.1);
    EXPECT_EQ(playingId(), kLastRadio);

    // Back within the hour while it plays: the same session, and no second start.
    application_->enterBackground();
    harness().advance(60);
    application_->enterForeground();
    harness().advance(2);
    EXPECT_EQ(sessionStarts_, (std::vector<std::int64_t>{298, 298}));
    EXPECT_EQ(ZKUDefaults::getSessionsNumber(), 1);
    ZKUSoundManager::sharedInstance()->stopCurrentPlayingObject();
}

TEST_F(SessionStart, TheAutoStartFallsBackToTheFirstRecommendedRadioAndIsSkippedAfterACrash) {
    keepLastRadio();
    // The first station of the user's country, without streams: it becomes the current item and
    // reaches no network.
    const auto recommended = ZKUFavoritesManager::sharedManager()->defaultRecommendedRadios();
    ASSERT_FALSE(recommended.empty());
    const auto firstRecommended = recommended.front()->objectID();
    zkxtest::execute(ZKXDatabaseWrapper::databaseFilePath(), "DELETE FROM stream WHERE radio = ?",
                     {*firstRecommended});

    const struct {
        const char* name;
        std::optional<std::int64_t> lastRadio;
        bool autoStart;
        bool crashed;
        std::optional<std::int64_t> played;
    } cases[] = {
        {"the last radio", kLastRadio, true, false, kLastRadio},
        {"a last radio the catalogue lost", 987654321, true, false, firstRecommended},
        {"no last radio", std::nullopt, true, false, firstRecommended},
        {"after a crash", kLastRadio, true, true, std::nullopt},
        {"auto start off", kLastRadio, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZKUSoundManager::ScopedSharedInstanceForTesting sound{ZKUSoundManager::create()};
        SessionManager::ScopedSharedManagerForTesting sessions;
        ZKUDefaults::setLastRadioPlayed(c.lastRadio);
        ZKUDefaults::setAutoStartWithLastRadio(c.autoStart);
        previousRun(3, std::chrono::hours(2), c.crashed);
        auto delegate = std::make_shared<ZKIAppDelegate>();

        delegate->initSession();
        delegate->initSession();  // an activation within the second
        harness().advance(1);

        EXPECT_EQ(ZKUDefaults::getSessionsNumber(), 4) << "the session starts either way";
        EXPECT_EQ(playingId(), c.played);
        ZKUSoundManager::sharedInstance()->stopCurrentPlayingObject();
        harness().settle();
    }
}

TEST_F(SessionStart, TheBackgroundStoresTheEndAndTerminationAlsoForgetsTheStart) {
    launch();
    EXPECT_TRUE(SessionManager::sharedManager()->applicationCrashed()) << "a running session has no end";

    harness().advance(30);
    application_->enterBackground();
    EXPECT_EQ(ZKUDefaults::getSessionEndDate(), clock().wallNow());
    EXPECT_FALSE(SessionManager::sharedManager()->applicationCrashed());

    harness().advance(3601);
    application_->enterForeground();
    harness().settle();
    EXPECT_EQ(ZKUDefaults::getSessionsNumber(), 2) << "more than an hour away";

    application_->terminate();
    EXPECT_EQ(ZKUDefaults::getSessionBegginDate(), std::nullopt);
    EXPECT_EQ(ZKUDefaults::getSessionEndDate(), clock().wallNow());
}

}  // namespace
