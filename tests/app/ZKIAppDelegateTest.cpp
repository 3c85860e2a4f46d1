#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CWCrossSelling2/CWCrossSelling2.h"
#include "ZKXDataProvider/ZKXConstraintManager.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ads/NotificationsManager.h"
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
#include "tests/support/PlatformTestSupport.h"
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
    Launch() { app::registerAppScenes(); }

    void launch(ui::LaunchOptions options = {}) {
        application_ = std::make_shared<ZKIApplication>();
        delegate_ = std::make_shared<ZKIAppDelegate>();
        ui::Application::start(application_, delegate_, {app::mainStoryboardName(), std::move(options)});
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
        "app.initSession",
        "location_data.initialize",
        "app.setupWCSession",
        "app.addDynamicShortcutItems",
        "deep_links.setDeepLinkUrlScheme",
        "deep_links.configure",
        "sign_in.setClientId",
    };
    EXPECT_EQ(calls(), expected);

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

}  // namespace
