/*
 * Launches the application delegate inside a simulated device and follows it through activation,
 * background, notifications, goals, push registration and termination, reading the effects from
 * the SDKs' call log, the pending notifications, the stored defaults and the sound manager.
 * Whatever a launch has to find, such as an alarm, a last radio or a sleep time, is stored before
 * launch() builds the application and the delegate. After that a test usually clears the call log,
 * makes one thing happen, lets the harness settle and reads the filtered log through calls() or
 * sentHits(). Time moves when the test advances it, so delays and fire dates can be compared
 * exactly. Two derived fixtures add an alarm that is already saved and a catalogue station kept as
 * the last radio.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CWCrossSelling2/CWCrossSelling2.h"
#include "CWCrossSelling2/CWCrossSelling2Manager.h"
#include "CWCrossSelling2/CWCrossSelling2QueueManager.h"
#include "CWCrossSelling2/CWCrossSelling2State.h"
#include "ZKXDataProvider/ZKXConstraintManager.h"
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTPodcastEpisode.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ads/AppRaterManager.h"
#include "ads/NotificationsManager.h"
#include "ads/SessionManager.h"
#include "app/AppScenes.h"
#include "app/launch/ZKIAppDelegate.h"
#include "app/launch/ZKIApplication.h"
#include "app/system/ZKIWCSessionManager.h"
#include "kit/ZKIAlarmManager.h"
#include "kit/ZKIPopUpManager.h"
#include "platform/Utils.h"
#include "platform/config/AppConfiguration.h"
#include "platform/config/DeploymentSettings.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/runloop/RunLoop.h"
#include "platform/sdk/Sdks.h"
#include "platform/storage/SettingsStore.h"
#include "platform/testing/InMemoryWatchSession.h"
#include "platform/ui/test/Harness.h"
#include "playback/ZKUSoundManager.h"
#include "playback/ZKXStreamManager.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUDeviceServicesManager.h"
#include "services/ZKUFavoritesManager.h"
#include "services/ZKXAppEventsManager.h"
#include "services/ZKXListeningGoals.h"
#include "tests/support/PlatformTestSupport.h"
#include "tests/support/StationCatalogue.h"
#include "tests/support/TestServer.h"
#include "tests/support/WebServiceTestSupport.h"
#include "tests/support/app/ShellEnvironment.h"

namespace {

// The identifiers the launch hands the outside SDKs, in place before the environment makes their
// stand-ins (the deep-link platform reads its client identifier then).
struct LaunchConfiguration {
    // Bases are constructed in the order they are listed, so LaunchConfiguration has to stay ahead
    // of ShellEnvironment in the fixture's base list. Destruction runs the other way, which keeps
    // these settings in place until the environment is gone.
    platform::AppConfiguration::ScopedReplacementForTesting configuration_{
        {{"analytics", {{"tracking_id", "UA-12345678-9"}}},
         {"conversion", {{"conversion_id", "123456789"}, {"label", "AbCdEfGhIjKlMnOpQrS"}}},
         {"location_data", {{"key", "ABCDEF"}}},
         {"deep_links", {{"url_scheme", "test.scheme"}, {"client_id", "42-test.apps.invalid"}}}}};
};

// The application launched in an environment of its own (home, settings, device, the outside SDKs'
// stand-ins), the service and the cross-selling server on loopback.
class Launch : public ::testing::Test, private LaunchConfiguration, protected app::test::ShellEnvironment {
protected:
    // The launch registers the defaults.
    Launch() : ShellEnvironment(ui::Device::phone(), app::test::Defaults::NotRegistered) {
        // The members exist by the time this body runs, so the handler can already write to
        // sessionStarts_. It has to be set before launch(), or the launch's own session start
        // would go unrecorded.
        recordSessionStarts();
    }

    // The main screen's ads manager takes the session manager's handler over when it starts, between
    // the launch's session start and the activation's; the recorder takes it back after the launch.
    void launch(ui::LaunchOptions options = {}) {
        // Both pointers are empty until this point, so a test that uses application_ or delegate_
        // has to call launch() first.
        application_ = std::make_shared<ZKIApplication>();
        delegate_ = std::make_shared<ZKIAppDelegate>();
        launchApplication(app::mainStoryboardName(), application_, delegate_, std::move(options));
        // The interval handed over at once when the recorder comes back is no session start.
        const auto recorded = sessionStarts_.size();
        recordSessionStarts();
        // With one start recorded during the launch, putting the handler back makes two entries
        // and this cuts the list to one again. It runs before the settle, so that a start reported
        // while settling would still be kept.
        sessionStarts_.resize(recorded);
        harness().settle();
    }

    // Delivers a notification of `identifier` with `body` on the clock while the application is in
    // the background, and opens it, as the user does: the application comes back to the foreground
    // and hears the answer. The SDKs' log starts again after the return.
    void openDelivered(const std::string& identifier, const std::string& body) {
        // The order matters: an alarm that falls due in the foreground is rung by the application
        // itself and leaves nothing in the delivered list to open.
        application_->enterBackground();
        userNotifications().addNotificationRequest(
            {.identifier = identifier, .body = body, .timeInterval = 60});
        // Advances by exactly the request's interval, so the notification has just been delivered
        // when it is opened.
        harness().advance(60);
        // A fatal assertion leaves this helper and not the calling test, which then goes on to its
        // own expectations.
        ASSERT_TRUE(userNotifications().openDeliveredNotification(identifier));
        application_->enterForeground();
        // The return to the foreground sends analytics of its own. Clearing between the return and
        // the settle drops those calls, while the report of the opened notification arrives during
        // the settle and is kept.
        callLog().clear();
        harness().settle();
    }

    // An alarm that plays the station "Alarm FM" of the loopback server.
    void saveAlarmOfAlarmFM() {
        // The radio gets a title and a direct stream address but no id, so the tests recognise it
        // by its title. The alarm has to be saved before the notification that rings it is
        // handled.
        auto alarm = std::make_shared<ENTAlarm>();
        auto radio = std::make_shared<ENTRadio>();
        radio->setTitle("Alarm FM");
        radio->setStreamURL(server_.url("/alarm-fm"));
        alarm->radioOrPodcastToBePlayed = radio;
        ZKIAlarmManager::saveAlarm(alarm);
    }

    // The one analytics hit is the report of an application opened by the reminder `text`; no alert.
    void expectOnlyAReminderReported(const std::string& text) {
        const auto hits = sentHits();
        // Fatal because the lines below index the first hit, which an empty list would not have.
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0]["&ec"], "APP_OPENED_BY");
        EXPECT_EQ(hits[0]["&ea"], "REMEMBER_NOTIFICATON");
        EXPECT_EQ(hits[0]["&el"], text);
        // The harness throws out_of_range when no alert is on the screen, so the exception is the
        // expected outcome here and in the other tests that look for the absence of an alert.
        EXPECT_THROW(harness().alert(), std::out_of_range);
    }

    // Each call replaces the handler set before it. The interval is appended and not counted or
    // compared, so a test sees both how many starts were reported and with which value.
    void recordSessionStarts() {
        sessions_.instance().setInterstitialDeltaTimerHandler(
            [this](std::int64_t seconds) { sessionStarts_.push_back(seconds); });
    }

    // "sdk.call" of every call, in order, and the analytics hits. The ad networks' calls and the ad
    // objects' reports are left out: their waterfalls run on their own from the main screen's start,
    // and the ads tests follow them; so are the screen views of the home tab shown, which the
    // screens tests follow.
    std::vector<std::string> calls() {
        // The two parts are joined with a dot and a call's name may hold one itself: "analytics"
        // and "tracker.send" give "analytics.tracker.send". Arguments are not included, so a test
        // that needs them reads the log directly or uses sentHits().
        std::vector<std::string> names;
        for (const auto& call : callLog().calls())
            if (call.sdk != "ads" && !isAdReport(call) && !isScreenView(call))
                names.push_back(call.sdk + "." + call.name);
        return names;
    }
    // Uses the same two filters as calls(), so the hits here match the "analytics.tracker.send"
    // entries there. Each hit is a JSON object of analytics parameters: "&t" is the hit type, and
    // "&ec", "&ea" and "&el" are an event's category, action and label.
    std::vector<nlohmann::json> sentHits() {
        std::vector<nlohmann::json> hits;
        for (const auto& call : callLog().calls())
            if (call.name == "tracker.send" && !isAdReport(call) && !isScreenView(call))
                hits.push_back(call.arguments["hit"]);
        return hits;
    }
    // A screen view shows up as two calls. Setting a tracker field is matched by "HOME_" anywhere
    // in its serialised arguments, but a send is matched by its type alone, so a screen view of
    // any screen is dropped. A call without a hit falls back to an empty object and is kept.
    static bool isScreenView(const sdk::Call& call) {
        if (call.name == "tracker.set") return call.arguments.dump().find("HOME_") != std::string::npos;
        return call.name == "tracker.send" &&
               call.arguments.value("hit", nlohmann::json::object()).value("&t", "") == "screenview";
    }
    // The hits sent but the player's stream-success report of a station it loads, which may come
    // before or after the test looks.
    std::vector<nlohmann::json> sentHitsButStreamSuccess() {
        // Just the category "SUCCESS" is removed. A hit of any other category stays in the list
        // and fails a caller that expects it to be empty.
        auto hits = sentHits();
        std::erase_if(hits, [](const nlohmann::json& hit) { return hit.value("&ec", "") == "SUCCESS"; });
        return hits;
    }
    // Calls of app_analytics are settled by the first branch and carry no hit to look at. For the
    // rest, value() throws on JSON that is not an object, so recorded arguments have to be an
    // object even when a call has none.
    static bool isAdReport(const sdk::Call& call) {
        if (call.sdk == "app_analytics")
            return call.name == "logEvent" && call.arguments.value("name", "") == "Ads";
        // The default makes value() return a std::string, so the comparisons below go by content.
        // Calls without a category get an empty one and are not taken for ad reports.
        const auto category = call.arguments.value("hit", nlohmann::json::object()).value("&ec", "");
        return call.name == "tracker.send" &&
               (category == "ADS_SERVICES" || category == "NO_AD_SERVED" || category == "HOUSE_ADS");
    }

    // Static and given the server as a parameter, because it runs while the members are still
    // being initialised. The web services and the cross-selling library share one loopback
    // address, so server_ receives the requests of both.
    static nlohmann::json deploymentSettings(const zkxtest::TestServer& server) {
        auto settings = zkxtest::webServiceSettings(server.baseUrl());
        settings["cross_selling"] = {{"base_address", server.baseUrl()}, {"app_key", 12}};
        return settings;
    }

    // Members are initialised in the order of declaration: server_ has to stay above deployment_,
    // which needs its address, and watch_ above useWatch_, which hands it out. The scoped
    // replacements are undone in reverse order, while what they refer to still exists.
    zkxtest::TestServer server_;
    platform::DeploymentSettings::ScopedReplacementForTesting deployment_{deploymentSettings(server_)};
    std::shared_ptr<platform::InMemoryWatchSession> watch_ =
        std::make_shared<platform::InMemoryWatchSession>();
    platform::WatchSession::ScopedDefaultForTesting useWatch_{watch_};
    ZKIWCSessionManager::ScopedSharedInstanceForTesting watchLink_;
    AppRaterManager::ScopedSharedInstanceForTesting rater_;
    SessionManager::ScopedSharedManagerForTesting sessions_;
    // The interstitial interval of every session start, as the ads manager receives it.
    std::vector<std::int64_t> sessionStarts_;
    // Empty until launch() fills it, and so is delegate_ below. A test that needs a delegate
    // without a full launch makes one of its own.
    std::shared_ptr<ZKIApplication> application_;
    std::shared_ptr<ZKIAppDelegate> delegate_;
};

// The list is compared whole and the log is not cleared after the launch, so a service added, left
// out or moved fails the test. A new launch step that calls an SDK needs its place in this list.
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
        "deep_links.setDeepLinkUrlScheme",
        "deep_links.configure",
        "sign_in.setClientId",
        // The activation that follows the launch.
        "social.activateApp",
    };
    EXPECT_EQ(calls(), expected);
    // The watch link is up, with the watch-link manager as its session's delegate.
    EXPECT_TRUE(watch_->activated());
    EXPECT_EQ(watchLink_.manager->wcSession(), watch_);
    // The launch and the activation that follows it both start the session (the activation's interval
    // goes to the ads manager): one session, counted once.
    EXPECT_EQ(sessionStarts_, (std::vector<std::int64_t>{298}));
    EXPECT_EQ(sessions_.instance().interstitialDeltaTimer(), 298);
    EXPECT_EQ(ZKUDefaults::getSessionsNumber(), 1);

    const auto recorded = callLog().calls();
    // Finds the first call of that name. A name that was not called gives a null value, and
    // indexing null yields null again, so a missing call shows as a failed expectation and not as
    // an exception.
    auto arguments = [&](const std::string& name) {
        for (const auto& call : recorded)
            if (call.sdk + "." + call.name == name) return call.arguments;
        return nlohmann::json();
    };
    EXPECT_EQ(arguments("analytics.trackerWithTrackingId")["tracking_id"], "UA-12345678-9");
    EXPECT_EQ(arguments("analytics.setDispatchInterval")["seconds"], 30);
    // Compares the whole object, so an extra argument fails as well. JSON equality also looks at
    // types: the value has to be the string "0.10", and the number 0.1 would not match.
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
    EXPECT_EQ(ZKXAppEventsManager::sharedInstance()->delegate(), delegate_);
    // The three reminders, with texts of the application's table.
    const auto& texts = NotificationsManager::rememberNotificationTexts();
    // The identifiers have to come in this order, but which text falls to which reminder is left
    // open: a body just has to be one of the table's texts.
    std::vector<std::string> reminders;
    for (const auto& request : userNotifications().pendingNotificationRequests()) {
        reminders.push_back(request.identifier);
        EXPECT_NE(std::find(texts.begin(), texts.end(), request.body), texts.end()) << request.body;
    }
    EXPECT_EQ(reminders,
              (std::vector<std::string>{"kZKIRememberNotificationTab_0", "kZKIRememberNotificationTab_1",
                                        "kZKIRememberNotificationTab_2"}));
    EXPECT_TRUE(CWCrossSelling2::isLogEnabled());
    // The four home-screen shortcuts.
    std::vector<std::string> shortcuts;
    for (const auto& item : application_->shortcutItems()) shortcuts.push_back(item.type);
    EXPECT_EQ(shortcuts, (std::vector<std::string>{"com.orbelin.playlast", "com.orbelin.favorites",
                                                   "com.orbelin.recents", "com.orbelin.search"}));
    EXPECT_TRUE(application_->isReceivingRemoteControlEvents());
    EXPECT_EQ(application_->backgroundTaskCount(), 1u);
    // An ordinary launch reports no notification.
    EXPECT_TRUE(sentHits().empty());
    EXPECT_THROW(harness().alert(), std::out_of_range);
}

// The alarm is saved before the launch because the delegate handles the launch notification while
// starting. It tells the kind by alertAction and takes the alert's message from alertBody, so both
// fields have to be filled.
TEST_F(Launch, AnAlarmNotificationPlaysTheAlarmsRadioThenShowsTheAlarmAlert) {
    saveAlarmOfAlarmFM();
    ui::LocalNotification notification{.alertBody = "Wake up!",
                                       .alertAction = ZKIAlarmManager::alarmAlertAction()};

    launch({.localNotification = notification});

    ASSERT_TRUE(ZKUSoundManager::sharedInstance()->currentPlayingObject());
    EXPECT_EQ(ZKUSoundManager::sharedInstance()->currentPlayingObject()->title(), "Alarm FM");
    auto alert = harness().alert();
    // The same tag appears in the log line that the alarm alert writes when one of its buttons is
    // tapped.
    EXPECT_EQ(alert.view().tag(), 183);
    EXPECT_EQ(alert.view().title(), "Orbelin Radio (Free) iOS");
    EXPECT_EQ(alert.view().message(), "Wake up!");
    // The buttons, from index 0, stop the radio, snooze the alarm and close the alert with the
    // radio still playing.
    EXPECT_EQ(alert.view().numberOfButtons(), 3);
    // No notification report.
    EXPECT_TRUE(sentHitsButStreamSuccess().empty());
    // Ends playback here, so that the stream is not still running when the fixture takes the
    // loopback server down.
    ZKUSoundManager::sharedInstance()->stopCurrentPlayingObject();
}

// The 1 stands for a timer left by an earlier run and has to be stored before the launch, which
// overwrites it with -1, the value for no sleep stop.
TEST_F(Launch, NoSleepStopOutlivesTheLastRun) {
    ZKUDefaults::setSleepTime(1);
    launch();
    EXPECT_EQ(ZKUDefaults::sleepTime(), -1);
}

// The action here is the bare name without the "_0" to "_2" that delivered reminders carry in
// their identifiers. The text travels in alertBody and comes back as the label of the analytics
// event.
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
    // This is the last service that the launch itself sets up before the activation, so finding it
    // shows that the unknown notification did not cut the launch short.
    const auto made = calls();
    EXPECT_NE(std::find(made.begin(), made.end(), "sign_in.setClientId"), made.end()) << "the launch went on";
}

TEST_F(Launch, EveryReturnToTheForegroundMovesTheRemindersAWeekFromThen) {
    launch();
    application_->enterBackground();
    // Three days asleep in the background: time jumps, the timers of the foreground do not tick through them.
    clock().advance(std::chrono::hours(72));
    harness().settle();
    // Taken before the return, because the new fire dates are counted from that moment. They are
    // compared exactly, without tolerance.
    const auto back = clock().wallNow();
    application_->enterForeground();
    harness().settle();
    const auto pending = userNotifications().pendingNotificationRequests();
    ASSERT_EQ(pending.size(), 3u);
    // The reminders stand one, two and three weeks after the return: index 0 gives 168 hours and
    // index 2 gives 504. Had the dates kept counting from the launch, each would be 72 hours too
    // early.
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(pending[index].identifier, NotificationsManager::identifierToIndex(index));
        EXPECT_EQ(pending[index].fireDate, back + std::chrono::hours(24 * 7 * (index + 1)));
    }
}

TEST_F(Launch, OpeningADeliveredReminderReportsItsText) {
    launch();
    // Capturing starts before the notification is opened, so the warning about an answer whose
    // completion was not called would land in this log. The delegate has to call that completion
    // for every kind of notification, known or not.
    platformtest::CapturedLog log;
    openDelivered("kZKIRememberNotificationTab_2", "New episodes");
    expectOnlyAReminderReported("New episodes");
    EXPECT_EQ(log.text().find("without calling its completion"), std::string::npos) << log.text();
}

TEST_F(Launch, OpeningADeliveredAlarmPlaysTheAlarmsRadioAndShowsTheAlarmAlert) {
    saveAlarmOfAlarmFM();
    launch();
    platformtest::CapturedLog log;

    // The numbered identifier counts as an alarm just as the plain "Start Orbelin" does, so the
    // repeated requests of one alarm lead to the same radio and alert.
    openDelivered("Start Orbelin - 3", "Wake up!");
    ASSERT_TRUE(ZKUSoundManager::sharedInstance()->currentPlayingObject());
    EXPECT_EQ(ZKUSoundManager::sharedInstance()->currentPlayingObject()->title(), "Alarm FM");
    EXPECT_EQ(harness().alert().view().message(), "Wake up!");
    // No notification report.
    EXPECT_TRUE(sentHitsButStreamSuccess().empty());
    EXPECT_EQ(log.text().find("without calling its completion"), std::string::npos) << log.text();
    ZKUSoundManager::sharedInstance()->stopCurrentPlayingObject();
}

TEST_F(Launch, OpeningADeliveredNotificationOfAnotherKindDoesNothing) {
    launch();
    platformtest::CapturedLog log;
    // The reminders are numbered 0 to 2, so 5 has the right beginning but names none of them. It
    // must not be reported as a reminder, yet its completion still has to be called.
    openDelivered("kZKIRememberNotificationTab_5", "?");
    EXPECT_TRUE(sentHits().empty());
    EXPECT_THROW(harness().alert(), std::out_of_range);
    EXPECT_FALSE(ZKUSoundManager::sharedInstance()->currentPlayingObject());
    EXPECT_EQ(log.text().find("without calling its completion"), std::string::npos) << log.text();
}

// The screen that shows the pop-up manager's messages, writing into the SDKs' log so that the
// lifecycle's order reads whole there.
struct MessageScreen : ZKUPopUpDelegate {
    // Recorded under the name "screen", it appears in calls() as "screen.showPopUpNetWorkInfo",
    // between the real services' entries. The other message method stays silent and leaves no
    // trace in that order.
    void showPopUpNetWorkInfo() override { sdk::CallLog::shared()->record("screen", "showPopUpNetWorkInfo"); }
    void showPopUpWithMessage(const std::string&, int) override {}
};

TEST_F(Launch, BackgroundAndForegroundRunInTheirOrder) {
    launch();
    const auto screen = std::make_shared<MessageScreen>();
    ZKIPopUpManager::sharedManager()->setDelegate(screen);
    ZKUDefaults::setPlayTime(ZKXListeningGoals::k10HoursSeconds + 1);  // a milestone not yet reported
    const auto sound = ZKUSoundManager::sharedInstance();
    auto events = [this] {
        std::vector<std::string> sent;
        for (const auto& hit : sentHits()) sent.push_back(hit.value("&ec", "") + "/" + hit.value("&ea", ""));
        return sent;
    };
    using Names = std::vector<std::string>;

    sound->setPlaying(true);
    callLog().clear();
    // Moves the clock away from the launch, so that the session end stored on leaving cannot be
    // mistaken for the launch time.
    harness().advance(5);
    application_->enterBackground();
    // Read without settling first: both calls have to be made before enterBackground() returns.
    EXPECT_EQ(calls(), (Names{"location_data.didEnterBackground", "analytics.tracker.send"}));
    EXPECT_EQ(events(), Names{"BACKGROUND_STATE/PLAYING_IN_BACKGROUND"});
    EXPECT_EQ(ZKUDefaults::getSessionEndDate(), clock().wallNow()) << "the session ended";

    callLog().clear();
    application_->enterForeground();
    harness().settle();
    // The two analytics sends are the return itself and the listening goal. The goal comes now
    // because the play time was raised above its limit before the application left.
    EXPECT_EQ(calls(),
              (Names{"location_data.willEnterForeground", "analytics.tracker.send", "analytics.tracker.send",
                     "social.logAppEvent", "screen.showPopUpNetWorkInfo", "social.activateApp"}));
    EXPECT_EQ(events(), (Names{"BACKGROUND_STATE/CAME_FROM_BACKGROUND", "GOAL_REACHED/LISTENED_TO_10H"}));

    // Stopped, and the milestone told: nothing of either.
    sound->setPlaying(false);
    // From here on the playing flag is off and the goal has been reported, so leaving sends no
    // event.
    callLog().clear();
    application_->enterBackground();
    EXPECT_EQ(calls(), Names{"location_data.didEnterBackground"});
    callLog().clear();
    application_->enterForeground();
    harness().settle();
    // One analytics send remains where the first return made two, since the goal is not reported a
    // second time.
    EXPECT_EQ(calls(), (Names{"location_data.willEnterForeground", "analytics.tracker.send",
                              "screen.showPopUpNetWorkInfo", "social.activateApp"}));
}

TEST_F(Launch, TerminationRenewsTheAlarmKeepsItsSnoozeAndEndsSessionsAndStream) {
    launch();
    auto alarm = std::make_shared<ENTAlarm>();
    alarm->active = true;
    alarm->hour = 7;  // the environment's clock stands at midnight
    // saveAlarm() answers with an error if it fails, so an empty optional means that the alarm was
    // stored.
    ASSERT_EQ(ZKIAlarmManager::saveAlarm(alarm), std::nullopt);
    // Snoozing adds a second pending request beside the alarm's own. Termination schedules the
    // alarm again and has to leave this one alone.
    ZKIAlarmManager::snooze();
    // Puts the stream in a state other than stopped, as otherwise the last expectation would hold
    // without termination doing anything. The session id is asserted for the same reason.
    ZKXStreamManager::sharedInstance()->setCurrentPlayerStatus(ZKXStreamManager::kStatusLoading);
    ASSERT_TRUE(ZKXAppEventsManager::sharedInstance()->sessionID());

    application_->terminate();

    std::vector<std::string> alarms;
    // The launch's three reminders are pending too. The prefix leaves them out and keeps both the
    // alarm and its snooze.
    for (const auto& request : userNotifications().pendingNotificationRequests())
        if (request.identifier.starts_with("Start Orbelin")) alarms.push_back(request.identifier);
    EXPECT_EQ(alarms, (std::vector<std::string>{"Start Orbelin - snooze", "Start Orbelin"}));
    EXPECT_EQ(ZKXAppEventsManager::sharedInstance()->sessionID(), std::nullopt);
    EXPECT_EQ(ZKUDefaults::getSessionEndDate(), clock().wallNow());
    EXPECT_EQ(ZKXStreamManager::sharedInstance()->currentPlayerStatus(), ZKXStreamManager::kStatusStopped);
}

TEST_F(Launch, ABackgroundFetchIsTheLocationServicesAndAlwaysBringsNewData) {
    launch();
    callLog().clear();
    // An optional tells an answer of "new data" from a completion that was not called. The
    // callback writes to this local by reference, so it has to run in the settle below, while the
    // variable is alive.
    std::optional<ui::BackgroundFetchResult> result;
    application_->deliverBackgroundFetch([&result](ui::BackgroundFetchResult answer) { result = answer; });
    harness().settle();
    EXPECT_EQ(calls(), std::vector<std::string>{"location_data.performFetch"});
    EXPECT_EQ(result, ui::BackgroundFetchResult::NewData) << "the service itself found none";
}

TEST_F(Launch, TheGoalsTableReachesTheCrossSellingLibraryAndAnalytics) {
    launch();
    // The library's state is read on the library's own queue. Because sync waits for the block,
    // capturing the locals by reference works and the result is set before it is returned. Without
    // a state the answer is false.
    auto reached = [](const std::string& goal) {
        bool was = false;
        CWCrossSelling2QueueManager::sharedInstance()->csQueue().sync([&] {
            const auto& state = CWCrossSelling2Manager::sharedInstance()->components().state;
            was = state && state->wasGoalAlreadyReached(goal);
        });
        return was;
    };
    // Ten hours of listening, as the statistics count them: the goal comes through the delegate.
    ZKUDefaults::setPlayTime(ZKXListeningGoals::k10HoursSeconds - 10);
    ZKXAppEventsManager::addAppPlaybackEventForRadioID(
        1, clock().wallNow() - std::chrono::seconds(30), clock().wallNow() - std::chrono::seconds(20),
        std::nullopt, true, 1, "http://radio.invalid/", false, std::nullopt);
    harness().settle();
    EXPECT_TRUE(reached("5"));
    EXPECT_FALSE(reached("6"));

    const struct {
        const char* key;
        const char* goal;
        const char* event;  // none: analytics hears nothing
    } goals[] = {
        {"ZKU_SDK_GOAL_LISTENED_TO_100H", "6", nullptr},
        {"ZKU_SDK_GOAL_USED_SEARCH", "9", "USER_SEARCH"},
        {"ZKU_SDK_GOAL_SEARCHED_FOR_JAZZ", "4", "SEARCH_FOR_JAZZ"},
        {"ZKU_SDK_GOAL_SEARCHED_FOR_NEWS", "8", "SEARCH_FOR_NEWS"},
    };
    for (const auto& g : goals) {
        SCOPED_TRACE(g.key);
        callLog().clear();
        // Calls the delegate directly, without the events manager, so each key can be tried
        // without building up the listening or searching behind it.
        delegate_->reachedGoal(g.key);
        EXPECT_TRUE(reached(g.goal));
        const auto hits = sentHits();
        if (!g.event) {
            EXPECT_TRUE(hits.empty());
            continue;
        }
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0]["&ec"], "GOAL_REACHED");
        EXPECT_EQ(hits[0]["&ea"], g.event);
    }
    callLog().clear();
    delegate_->reachedGoal("ZKU_SDK_GOAL_SOMETHING_ELSE");
    // Looks at the whole log without the filters, so an unknown key must cause no call of any
    // kind. Goals 4, 5, 6, 8 and 9 have been reached by now, which leaves 7 as the one in that
    // range a wrong mapping could still set.
    EXPECT_TRUE(callLog().calls().empty());
    EXPECT_FALSE(reached("7"));
}

TEST_F(Launch, ThePushTokenGoesToItsThreeReceiversAndNeverToTheLog) {
    // Lower-case hexadecimal in angle brackets, with a space after every four bytes: nine bytes
    // become groups of eight, eight and two digits. The receivers below get the same digits
    // without brackets or spaces.
    EXPECT_EQ(ZKIAppDelegate::deviceTokenDescription({}), "<>");
    EXPECT_EQ(ZKIAppDelegate::deviceTokenDescription({0x0a, 0xbc}), "<0abc>");
    EXPECT_EQ(ZKIAppDelegate::deviceTokenDescription({0xab, 0x12, 0xcd, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde}),
              "<ab12cd34 56789abc de>");

    // Stored ahead of the launch, because the push request sends this device token along with the
    // push token.
    platform::SettingsStore::standard().setObject(ZKUDeviceServicesManager::kDeviceTokenKey, "device-1");
    launch();
    platformtest::CapturedLog log;
    callLog().clear();
    application_->deliverDeviceToken({0xab, 0x12, 0xcd, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde});
    constexpr const char* kPushPath = "/api/v2/kestar/push-token";
    // The request travels over a real loopback connection, which the simulated clock does not
    // drive. The run loop is therefore run in real time until the server has seen the request or
    // the time limit is reached.
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return !server_.requestsTo(kPushPath).empty(); },
                                            platform::RunLoop::scaledTimeout(std::chrono::seconds(20))));
    harness().settle();

    const auto body = nlohmann::json::parse(server_.requestsTo(kPushPath).at(0).body);
    EXPECT_EQ(body["push_token"], "ab12cd3456789abcde");
    EXPECT_EQ(body["device_token"], "device-1");
    std::string crossSellingToken;
    // The second receiver keeps the token in its state, which is read on its own queue. The third
    // is the deep-link service, whose call is the single entry expected in the log below.
    CWCrossSelling2QueueManager::sharedInstance()->csQueue().sync(
        [&] { crossSellingToken = CWCrossSelling2Manager::sharedInstance()->components().state->token(); });
    EXPECT_EQ(crossSellingToken, "ab12cd3456789abcde");
    EXPECT_EQ(calls(), std::vector<std::string>{"deep_links.setApnsToken"});
    // These eight digits begin both the plain and the grouped form of the token, so one search
    // finds either of them.
    EXPECT_EQ(log.text().find("ab12cd34"), std::string::npos) << log.text();

    // A failed registration is only logged.
    application_->deliverRegistrationError(
        ::Utils::errorWithDomain("NSCocoaErrorDomain", 3010, "no push here"));
    EXPECT_NE(log.text().find("Error in registration. Error: no push here"), std::string::npos) << log.text();
}

// The alarm alert of an alarm that rang: its radio plays and the alert waits for a button.
class AlarmAlert : public Launch {
protected:
    // The alarm is saved before the launch, so every test of this fixture starts with a running
    // application in the foreground that already has its alarm.
    AlarmAlert() {
        // A station the catalogue has no streams for: it becomes the current item and opens nothing.
        auto radio = std::make_shared<ENTRadio>();
        radio->setObjectID(424242);
        radio->setTitle("Alarm FM");
        auto alarm = std::make_shared<ENTAlarm>();
        alarm->radioOrPodcastToBePlayed = radio;
        ZKIAlarmManager::saveAlarm(alarm);
        launch();
    }

    static bool playing() { return ZKUSoundManager::sharedInstance()->playing(); }
    // Seconds from now until the pending snooze is due, or nothing if none is pending. Asked
    // straight after the button it gives the full 600, and any time advanced in between is taken
    // off.
    std::optional<double> snoozeIn() {
        for (const auto& request : userNotifications().pendingNotificationRequests())
            if (request.identifier == ZKIAlarmManager::kSnoozeIdentifier)
                return std::chrono::duration<double>(request.fireDate - clock().wallNow()).count();
        return std::nullopt;
    }
    // Schedules the alarm a minute ahead and moves the clock by the same minute. In the foreground
    // the application then rings by itself, while in the background the notification is just
    // delivered and waits.
    void ringInTheApplication() {
        ZKIAlarmManager::createNotificationForDate(clock().wallNow() + std::chrono::seconds(60),
                                                   "Start Orbelin");
        harness().advance(60);
    }
};

TEST_F(AlarmAlert, StopStopsTheRadioRemindSnoozesAndCloseKeepsItPlaying) {
    const struct {
        int button;
        bool playing;
        std::optional<double> snooze;
    } cases[] = {{0, false, std::nullopt}, {1, false, 600.0}, {2, true, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Button 1 leaves a snooze pending, and without this the following case, which expects
        // none, would find it.
        userNotifications().removePendingNotificationRequestsWithIdentifiers(
            {ZKIAlarmManager::kSnoozeIdentifier});
        openDelivered("Start Orbelin", "Wake up!");
        ASSERT_TRUE(playing());
        // Made after the alert has appeared, so the log holds what the tap writes and nothing from
        // the delivery.
        platformtest::CapturedLog log;
        harness().alert().tap(c.button);
        EXPECT_EQ(playing(), c.playing);
        EXPECT_EQ(snoozeIn(), c.snooze);
        EXPECT_NE(log.text().find("alert_Tag: 183 and buttonIndex: " + std::to_string(c.button)),
                  std::string::npos)
            << log.text();
        EXPECT_THROW(harness().alert(), std::out_of_range);
        // Button 2 leaves the radio on. Stopping it here lets every case start in silence, so that
        // playing() proves the new notification started it.
        ZKUSoundManager::sharedInstance()->stopCurrentPlayingObject();
    }
}

TEST_F(AlarmAlert, ASnoozeRingsInTheRunningApplicationAndCanBeSnoozedAgain) {
    ringInTheApplication();
    EXPECT_TRUE(playing());
    // The environment's clock starts at midnight and the helper moved it by one minute. The snooze
    // of ten minutes then makes the next message say 00:11.
    EXPECT_EQ(harness().alert().view().message(), "It's 00:01,  is time to wake up");
    EXPECT_TRUE(userNotifications().deliveredNotifications().empty()) << "the application rang itself";
    harness().alert().tap(1);
    EXPECT_FALSE(playing());

    harness().advance(600);
    EXPECT_TRUE(playing());
    EXPECT_EQ(ZKUSoundManager::sharedInstance()->currentPlayingObject()->title(), "Alarm FM");
    EXPECT_EQ(harness().alert().view().message(), "It's 00:11,  is time to wake up");
    harness().alert().tap(1);
    // The second snooze counts from the moment of this tap, not from the first ring, so it is
    // again the full ten minutes.
    EXPECT_EQ(snoozeIn(), 600.0);
    EXPECT_FALSE(playing());
}

TEST_F(AlarmAlert, InTheBackgroundTheAlarmWaitsToBeOpenedAndOtherNotificationsAreShown) {
    application_->enterBackground();
    ringInTheApplication();
    EXPECT_FALSE(playing());
    EXPECT_THROW(harness().alert(), std::out_of_range);
    // The application is still in the background here. Opening the notification is what starts the
    // radio and shows the alert, without a return to the foreground first.
    ASSERT_TRUE(userNotifications().openDeliveredNotification("Start Orbelin"));
    harness().settle();
    EXPECT_TRUE(playing());
    EXPECT_EQ(harness().alert().view().tag(), 183);
    harness().alert().tap(0);

    // In the foreground a reminder is shown as it comes, and only opening it reports it.
    application_->enterForeground();
    harness().settle();
    callLog().clear();
    userNotifications().addNotificationRequest(
        {.identifier = "kZKIRememberNotificationTab_0", .body = "Come back", .timeInterval = 60});
    harness().advance(60);
    // The alarm opened earlier no longer counts as delivered, so the one entry left is the
    // reminder.
    EXPECT_EQ(userNotifications().deliveredNotifications().size(), 1u);
    EXPECT_TRUE(sentHits().empty());
}

TEST_F(AlarmAlert, ALegacyNotificationWhileRunningRingsTheAlarmOrReportsTheReminder) {
    application_->deliverLocalNotification(
        {.alertBody = "Wake up!", .alertAction = ZKIAlarmManager::alarmAlertAction()});
    harness().settle();
    EXPECT_TRUE(playing());
    EXPECT_EQ(harness().alert().view().message(), "Wake up!");
    // The alert has to be gone before the second half, which expects that no alert is on the
    // screen.
    harness().alert().tap(0);

    callLog().clear();
    application_->deliverLocalNotification(
        {.alertBody = "We miss you", .alertAction = "kZKIRememberNotificationTab"});
    expectOnlyAReminderReported("We miss you");
}

// The automatic start of the last radio with the session start, and the session's end.
class SessionStart : public Launch {
protected:
    static constexpr std::int64_t kLastRadio = 900001;

    // The last radio played: a station of the catalogue whose stream is on the loopback server.
    void keepLastRadio() {
        // The stream address belongs to this test's server, so the station has to be added anew
        // for each test. It carries the title "Test FM", by which the alarm test recognises it.
        zkxtest::addStations(zkxtest::workingCatalogue(), {{kLastRadio, {server_.url("/last-fm")}}});
        ZKUDefaults::setLastRadioPlayed(kLastRadio);
    }
    // What the previous run left: `sessions` counted, the last start `ago`, and an end unless it
    // crashed.
    void previousRun(std::int64_t sessions, platform::Clock::Duration ago, bool crashed) {
        // A crash is recognised by a start without an end. The end is merely left unwritten here
        // and not erased, so this relies on an earlier session start having cleared any end that
        // was stored before.
        ZKUDefaults::setSessionsNumber(sessions);
        ZKUDefaults::setSessionBegginDate(clock().wallNow() - ago);
        if (!crashed) ZKUDefaults::setSessionEndDate(clock().wallNow() - ago);
    }
    // Gives nothing both when no item is current and when the current item has no id, so it suits
    // catalogue stations and not items known by title alone.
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
    // Away and back within the second: the pending start keeps the activation from starting anything.
    application_->enterBackground();
    application_->enterForeground();
    EXPECT_EQ(sessionStarts_, std::vector<std::int64_t>{298});
    // The two steps enclose the delay: nothing plays at 0.9 seconds, and the radio plays once the
    // full second is reached.
    harness().advance(0.9);
    EXPECT_EQ(playingId(), std::nullopt);
    harness().advance(0.1);
    EXPECT_EQ(playingId(), kLastRadio);

    // Back within the hour while it plays: the same session, and no second start.
    application_->enterBackground();
    harness().advance(60);
    application_->enterForeground();
    // Waits longer than the one-second delay, so that a second automatic start would have had time
    // to happen. The interval is reported again on the return, but the session count stays at one.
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
    zkxtest::execute(zkxtest::workingCatalogue(), "DELETE FROM stream WHERE radio = ?", {*firstRecommended});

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
        // Each case gets its own sound and session managers, so neither the item played nor the
        // pending start of the case before can affect it. They go away at the end of the pass.
        ZKUSoundManager::ScopedSharedInstanceForTesting sound{ZKUSoundManager::create()};
        SessionManager::ScopedSharedManagerForTesting sessions;
        ZKUDefaults::setLastRadioPlayed(c.lastRadio);
        ZKUDefaults::setAutoStartWithLastRadio(c.autoStart);
        // Two hours is more than the hour within which a return continues the old session, so
        // every case begins a new one and the count goes from 3 to 4.
        previousRun(3, std::chrono::hours(2), c.crashed);
        auto delegate = std::make_shared<ZKIAppDelegate>();

        delegate->initSession();
        // With a start pending this call does nothing, and with none pending it finds the session
        // that has just begun. The count has to be 4 both ways, not 5.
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
    // The crash check looks for a stored end, so it answers true for as long as a session is
    // running. It tells something about the previous run only if asked before the new session
    // begins.
    EXPECT_TRUE(SessionManager::sharedManager()->applicationCrashed()) << "a running session has no end";

    harness().advance(30);
    application_->enterBackground();
    EXPECT_EQ(ZKUDefaults::getSessionEndDate(), clock().wallNow());
    EXPECT_FALSE(SessionManager::sharedManager()->applicationCrashed());

    // One second past the hour, which is the least whole number of seconds that turns a return
    // into a new session by this rule. The other test of this fixture comes back after 60 seconds
    // and keeps its session.
    harness().advance(3601);
    application_->enterForeground();
    harness().settle();
    EXPECT_EQ(ZKUDefaults::getSessionsNumber(), 2) << "more than an hour away";

    // After termination the end is stored but the start is gone, unlike after going to the
    // background, which stores the end alone.
    application_->terminate();
    EXPECT_EQ(ZKUDefaults::getSessionBegginDate(), std::nullopt);
    EXPECT_EQ(ZKUDefaults::getSessionEndDate(), clock().wallNow());
}

TEST_F(SessionStart, AnAlarmPlaysItsEpisodeInMemoryElseTheLastRadioAndAlertsEvenWithNothingToPlay) {
    keepLastRadio();
    launch();
    auto episode = std::make_shared<ENTPodcastEpisode>();
    episode->setTitle("Morning show");
    episode->setStreamURL(server_.url("/morning.mp3"));
    auto alarm = std::make_shared<ENTAlarm>();
    alarm->radioOrPodcastToBePlayed = episode;
    ZKIAlarmManager::saveAlarm(alarm);

    // The cases build on one another and have to stay in this order. The second drops the alarm
    // held in memory, so its episode is lost and the last radio plays. The third still has no
    // episode and now names a station that is not in the catalogue, so nothing plays: an alarm
    // does not fall back to a recommended radio.
    const struct {
        const char* name;
        void (*before)();
        std::optional<std::string> played;  // the title of what plays
    } cases[] = {
        {"the episode in memory", [] {}, "Morning show"},
        // The file keeps no episode: a new process finds an alarm without item.
        {"after a restart", [] { ZKUAlarmManager::forgetAlarmForTesting(); }, "Test FM"},
        {"the last radio gone", [] { ZKUDefaults::setLastRadioPlayed(987654321); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh sound manager keeps the item of the previous case from being taken for this
        // one's, which matters most in the last case, where nothing may be current.
        ZKUSoundManager::ScopedSharedInstanceForTesting sound{ZKUSoundManager::create()};
        c.before();
        openDelivered("Start Orbelin - 2", "Wake up!");
        const auto playing = ZKUSoundManager::sharedInstance()->currentPlayingObject();
        EXPECT_EQ(playing ? std::optional(playing->title()) : std::nullopt, c.played);
        EXPECT_EQ(harness().alert().view().message(), "Wake up!");
        // Stops whatever plays and closes the alert, so the next case sees its own alert and not
        // this one.
        harness().alert().tap(0);
        harness().settle();
    }
}

}  // namespace
