/*
 * Connects the application's life-cycle events to its services: launch starts them in a fixed
 * order, and later events pass foreground, background, token and notification changes on to them.
 * Alarms arrive by several notification paths that meet in startAlarm, which starts the sound and
 * shows an alert whose buttons stop it, snooze it or let it play on. The automatic start of the
 * last radio is scheduled from initSession, which runs at launch and at each activation; the flag
 * autoPlayerIsHandled_ keeps a second one from being scheduled while the first is pending.
 */
#include "app/launch/ZKIAppDelegate.h"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>

#include "CWCrossSelling2/CWCrossSelling2.h"
#include "ZKXDataProvider/ZKXConstraintManager.h"
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXPlayer/Playlists/ParserLifecycle.h"
#include "ads/NotificationsManager.h"
#include "ads/SessionManager.h"
#include "app/launch/CrossSellingApplicationServices.h"
#include "app/launch/LastOrRecommendedRadio.h"
#include "app/system/ZKIWCSessionManager.h"
#include "kit/ZKIAlarmManager.h"
#include "kit/ZKIFeebackManager.h"
#include "kit/ZKIPopUpManager.h"
#include "platform/Log.h"
#include "platform/config/AppConfiguration.h"
#include "platform/config/DeploymentSettings.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/runloop/BindWeak.h"
#include "platform/runloop/Queue.h"
#include "platform/sdk/Sdks.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Version.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/resources/Localization.h"
#include "platform/ui/views/Window.h"
#include "playback/ZKUSoundManager.h"
#include "playback/ZKXStreamManager.h"
#include "services/ZKUAppSettingsManager.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUDeviceServicesManager.h"
#include "services/ZKUFavoriteSynchroniseManager.h"
#include "services/ZKUFavoritesManager.h"
#include "services/ZKXListeningGoals.h"

namespace {

// What the social network's SDK is handed of the launch options.
nlohmann::json launchOptionsJson(const ui::LaunchOptions& options) {
    // A key appears only when its option is present, so a plain launch gives an empty object. Of a
    // notification only its text goes out, of a shortcut its type, and of an activity its type
    // without the page address.
    auto json = nlohmann::json::object();
    if (options.url) json["url"] = *options.url;
    if (!options.sourceApplication.empty()) json["source_application"] = options.sourceApplication;
    if (options.localNotification) json["local_notification"] = options.localNotification->alertBody;
    if (options.shortcutItem) json["shortcut_item"] = options.shortcutItem->type;
    if (options.userActivity) json["user_activity"] = options.userActivity->activityType;
    return json;
}

// A missing or non-integer key counts as 0, so the launch goes on without a configured key.
long crossSellingAppKey() {
    const auto key = platform::DeploymentSettings::value("cross_selling", "app_key");
    return key.is_number_integer() ? key.get<long>() : 0;
}

// The goals the statistics report, their numbers at the cross-selling service, and what analytics
// hears of them.
struct Goal {
    const char* key;
    long crossSellingGoal;
    // Null for a goal that goes to the cross-selling service only; reachedGoal checks before
    // calling.
    void (*report)();
};
constexpr Goal kGoals[] = {
    {ZKXListeningGoals::kListenedTo10Hours, 5, nullptr},
    {ZKXListeningGoals::kListenedTo100Hours, 6, nullptr},
    {"ZKU_SDK_GOAL_USED_SEARCH", 9, &ZKIFeebackManager::sendReportUsedSearch},
    {"ZKU_SDK_GOAL_SEARCHED_FOR_JAZZ", 4, &ZKIFeebackManager::sendReportSearchForJazz},
    {"ZKU_SDK_GOAL_SEARCHED_FOR_NEWS", 8, &ZKIFeebackManager::sendReportSearchForNews},
};

// The token's bytes in lower-case hexadecimal.
std::string hexadecimal(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const auto byte : bytes) {
        // High half first, so a byte such as 0xa7 becomes a7; each byte gives exactly two digits,
        // a leading zero included.
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0f];
    }
    return text;
}

}  // namespace

// Runs before the rest of the launch, so the registered defaults are in place when initSession
// reads the auto-start setting.
bool ZKIAppDelegate::applicationWillFinishLaunching(ui::Application&, const ui::LaunchOptions&) {
    ZKXConstraintManager::sharedInstance().setDelegate(weak_from_this());
    ZKUDefaults::registerAppDefaults();
    // A sleep stop dies with the process that scheduled it: none is pending at launch.
    ZKUDefaults::setSleepTime(-1);
    return true;
}

// Order matters in several places. The tracker is made before the steps that report events,
// because an event without a default tracker is lost. The sign-in service takes its client id from
// the deep-link platform, so that is configured first. The result is true whatever the options
// held.
bool ZKIAppDelegate::applicationDidFinishLaunching(ui::Application& application,
                                                   const ui::LaunchOptions& options) {
    using platform::AppConfiguration;
    const auto sdks = sdk::Sdks::shared();

    // 1. The user's answers to notifications.
    if (Version::isIOSVersionGreaterThanOrEqualiOS10())
        platform::UserNotificationCenter::current()->setDelegate(weak_from_this());
    // 2. Crash reporting.
    sdks->crashReporter->start();
    // 3. The analytics tracker that receives every category event.
    sdks->analytics->setTrackUncaughtExceptions(false);
    sdks->analytics->setDispatchInterval(30);
    sdks->analytics->trackerWithTrackingId(AppConfiguration::text("analytics.tracking_id"));
    if (auto tracker = sdks->analytics->defaultTracker()) tracker->setAllowAdvertisingIdCollection(true);
    // 4. The cross-selling library, with the application's badge and notification permission.
    CWCrossSelling2::setApplicationServices(std::make_shared<CrossSellingApplicationServices>());
    CWCrossSelling2::requestWithAppKey(crossSellingAppKey(), CWCrossSelling2::NotificationRegister::No,
                                       CWCrossSelling2::Newsstand::No, CWCrossSelling2::ClearBadge::Yes);
    CWCrossSelling2::setLogEnabled(true);
    // 5. The social network's SDK learns of the launch.
    sdks->social->applicationDidFinishLaunching(launchOptionsJson(options));
    // 6. The conversion tracker.
    const auto conversionId = AppConfiguration::text("conversion.conversion_id");
    sdks->conversion->enableAutomatedUsageReporting(conversionId);
    sdks->conversion->reportConversion(conversionId, AppConfiguration::text("conversion.label"), "0.10",
                                       false);
    // 7. The session start, with the optional automatic start of the last radio.
    initSession();
    // 8. The location-data service.
    sdks->locationData->initialize(AppConfiguration::text("location_data.key"), 0);
    // 9. The playlist parsers, on the main thread before any playlist is parsed.
    ZKX::Player::Playlists::InitializeParsers();
    // 10. The listening-statistics session and its upload timer; the goals it reports come here.
    const auto appEvents = ZKXAppEventsManager::sharedInstance();
    // The delegate is set before the session begins, so a goal reported as soon as the session
    // starts already reaches reachedGoal.
    appEvents->setDelegate(weak_from_this());
    appEvents->registerSessionBeginWithDispatchEvents(ZKXAppEventsManager::DispatchEvents::Yes);
    // 11. The app settings.
    ZKUAppSettingsManager::sharedInstance()->requestAppSettings();
    // 12. The audio session.
    configureAudioSession();
    // 13. The watch link.
    ZKIWCSessionManager::sharedManager()->setupWCSession();
    // 14. A notification that launched the application.
    if (options.localNotification) handleLocalNotification(*options.localNotification);
    // 15. Remote-control events, with a background task that keeps playback going.
    application.beginReceivingRemoteControlEvents();
    application.beginBackgroundTask();
    becomeFirstResponder();
    // 16. The reminder notifications.
    NotificationsManager::scheduleRememberNotification(NotificationsManager::rememberNotificationTexts());
    // 17. The home-screen shortcuts.
    addDynamicShortcutItems();
    // 18. The deep-link and messaging platform.
    sdks->deepLinks->setDeepLinkUrlScheme(AppConfiguration::text("deep_links.url_scheme"));
    sdks->deepLinks->configure();
    // 19. The sign-in service.
    sdks->signIn->setClientId(sdks->deepLinks->defaultClientId());
    return true;
}

void ZKIAppDelegate::applicationWillEnterForeground(ui::Application&) {
    sdk::Sdks::shared()->locationData->willEnterForeground();
    ZKIFeebackManager::sendReportEnterForeground();
    ZKIFeebackManager::sendReporPlayedMoreThan();
    ZKIPopUpManager::sharedManager()->showNetworkConnection();
    NotificationsManager::scheduleRememberNotification(NotificationsManager::rememberNotificationTexts());
}

void ZKIAppDelegate::applicationDidBecomeActive(ui::Application&) {
    ZKXDataProvider::doNWRequestIfNeeded();
    // Returns at once if an automatic start is still pending from the launch; otherwise this
    // starts the session again and may schedule one.
    initSession();
    if (ZKUFavoriteSynchroniseManager::shouldDoSynchronise())
        ZKUFavoritesManager::sharedManager()->getFavoritesFromService();
    sdk::Sdks::shared()->social->activateApp();
}

void ZKIAppDelegate::applicationDidEnterBackground(ui::Application&) {
    sdk::Sdks::shared()->locationData->didEnterBackground();
    if (ZKUSoundManager::sharedInstance()->playing()) ZKIFeebackManager::sendReportEnterBackgroudPlaying();
    SessionManager::sharedManager()->didEnterBackground();
}

void ZKIAppDelegate::applicationWillTerminate(ui::Application&) {
    // The trace that tells a run's end went the normal way.
    platform::logDebug("ZKIAppDelegate: applicationWillTerminate");
    ZKIAlarmManager::registerAlarm(ZKIAlarmManager::currentAlarm());
    ZKXAppEventsManager::sharedInstance()->registerSessionEnd();
    SessionManager::sharedManager()->finishSession();
    ZKXStreamManager::sharedInstance()->stopStream();
}

void ZKIAppDelegate::applicationPerformFetch(ui::Application&,
                                             std::function<void(ui::BackgroundFetchResult)> completion) {
    sdk::Sdks::shared()->locationData->performFetch(
        [completion = std::move(completion)](sdk::LocationDataSdk::FetchResult) {
            if (completion) completion(ui::BackgroundFetchResult::NewData);
        });
}

void ZKIAppDelegate::applicationDidRegisterForRemoteNotifications(
    ui::Application&, const std::vector<std::uint8_t>& deviceToken) {
    // The services take the same token in two forms: plain hexadecimal for the deep-link platform,
    // the bracketed and spaced form for the other two.
    const auto description = deviceTokenDescription(deviceToken);
    sdk::Sdks::shared()->deepLinks->setApnsToken(hexadecimal(deviceToken));
    CWCrossSelling2::registerNotificationToken(description);
    ZKUDeviceServicesManager::sharedInstance()->sendPushToken(description);
}

void ZKIAppDelegate::applicationDidFailToRegisterForRemoteNotifications(ui::Application&,
                                                                        const platform::Error& error) {
    platform::log("Error in registration. Error: %s", error.localizedDescription().c_str());
}

// Groups the digits by four bytes: the five bytes de ad be ef 01 become deadbeef, a blank and 01
// between angle brackets. The last group may be shorter, since substr stops at the end of the
// digits, and an empty token gives the bare brackets.
std::string ZKIAppDelegate::deviceTokenDescription(const std::vector<std::uint8_t>& token) {
    const auto digits = hexadecimal(token);
    std::string text = "<";
    for (std::size_t i = 0; i < digits.size(); i += 8) {
        if (i > 0) text += ' ';
        text += digits.substr(i, 8);
    }
    return text + ">";
}

// Starts the session and, when conditions allow, schedules the automatic start. The whole method
// is skipped while a start is pending: the call that scheduled it went on to
// sessions->initSession() itself. After a crash the session is still started, but no interruption
// is ended and no radio starts by itself.
void ZKIAppDelegate::initSession() {
    if (autoPlayerIsHandled_) return;
    const auto sessions = SessionManager::sharedManager();
    if (!sessions->applicationCrashed()) {
        endAudioInterruption();
        if (!ZKUSoundManager::sharedInstance()->playing() && ZKUDefaults::autoStartWithLastRadio()) {
            // Set before queuing and cleared by autoStartPlay, so a launch followed by an
            // activation within the delay queues one start, not two.
            autoPlayerIsHandled_ = true;
            // The call is queued on the main thread and holds the delegate weakly. At launch it
            // therefore runs after the remaining launch steps, including the playlist parsers and
            // the audio session, which are set up later than initSession.
            platform::Queue::main().after(
                platform::Clock::fromSeconds(kAutoStartDelay),
                platform::bindWeak(weak_from_this(), &ZKIAppDelegate::autoStartPlay));
        }
    }
    sessions->initSession();
}

void ZKIAppDelegate::autoStartPlay() {
    // Cleared first, so that each way out below lets a later activation schedule a start again.
    autoPlayerIsHandled_ = false;
    const auto sound = ZKUSoundManager::sharedInstance();
    // Something may have begun to play during the delay, and it must not be replaced.
    if (sound->playing()) return;
    if (auto radio = lastOrRecommendedRadio()) sound->playObject(radio);
}

void ZKIAppDelegate::endAudioInterruption() {
    ZKUSoundManager::sharedInstance()->endAudioInterruption();
}

void ZKIAppDelegate::configureAudioSession() {
    ZKUSoundManager::sharedInstance()->configureAudioSession();
}

bool ZKIAppDelegate::isAlarmNotification(const ui::LocalNotification& notification) {
    return notification.alertAction == ZKIAlarmManager::alarmAlertAction();
}

// Takes notifications of the older kind, both the one that launched the application and those
// received while it runs. The alarm test comes first; a reminder is only reported, and another
// kind is only logged.
void ZKIAppDelegate::handleLocalNotification(const ui::LocalNotification& notification) {
    if (isAlarmNotification(notification)) {
        startAlarm(notification.alertBody);
    } else if (NotificationsManager::isRememberNotification(notification)) {
        ZKIFeebackManager::sendReportOpenAppByRememberNotification(notification.alertBody);
    } else {
        platform::log("ZKIAppDelegate: a notification of another kind (\"%s\") is ignored",
                      notification.alertAction.c_str());
    }
}

void ZKIAppDelegate::applicationDidReceiveLocalNotification(ui::Application&,
                                                            const ui::LocalNotification& notification) {
    handleLocalNotification(notification);
}

// Comparison is by exact text, colons included. An optional callback added to this class needs its
// selector in the list too, or it is reported as not implemented.
bool ZKIAppDelegate::respondsToSelector(std::string_view selector) const {
    static constexpr std::string_view kImplemented[] = {
        platform::UserNotificationCenterDelegate::kWillPresentSelector,
        platform::UserNotificationCenterDelegate::kDidReceiveResponseSelector,
        ZKXAppEventsDelegate::kReachedGoalSelector,
        "alertView:didDismissWithButtonIndex:",
        "application:didReceiveLocalNotification:",
        "application:didRegisterForRemoteNotificationsWithDeviceToken:",
        "application:didFailToRegisterForRemoteNotificationsWithError:",
        "application:performFetchWithCompletionHandler:",
        "application:openURL:options:",
        "application:openURL:sourceApplication:annotation:",
        "application:continueUserActivity:restorationHandler:",
        "application:performActionForShortcutItem:completionHandler:",
    };
    return std::find(std::begin(kImplemented), std::end(kImplemented), selector) != std::end(kImplemented);
}

// The completion is called exactly once on either path. With 0 the system shows nothing, which
// suits an alarm that already rings in the application; otherwise the notification appears with
// sound, alarms included while the application is not active.
void ZKIAppDelegate::willPresentNotification(const platform::UserNotification& notification,
                                             std::function<void(unsigned options)> completion) {
    const auto application = ui::Application::shared();
    const bool active = application && application->state() == ui::ApplicationState::Active;
    // While the user is in the application the alarm rings in it, as a legacy notification delivered
    // then would; the notification itself would only ring a second time.
    if (active && ZKIAlarmManager::isAlarmNotification({notification})) {
        startAlarm(notification.request.body);
        completion(0);
        return;
    }
    completion(PresentationAlert | PresentationSound);
}

// Handles the user's answer to a notification. Kinds other than alarm and reminder are passed
// over, and the completion still runs last for them, since the system waits for it.
void ZKIAppDelegate::didReceiveNotificationResponse(const platform::UserNotificationResponse& response,
                                                    std::function<void()> completion) {
    const auto& body = response.notification.request.body;
    if (ZKIAlarmManager::isAlarmNotification(response)) {
        startAlarm(body);
    } else if (NotificationsManager::isRememberNotificationIOS10(response.notification)) {
        ZKIFeebackManager::sendReportOpenAppByRememberNotification(body);
    }
    completion();
}

// Sound first, then the alert: the alert appears even when no radio could be found to play.
void ZKIAppDelegate::startAlarm(const std::string& text) {
    initApplicationWithRadio();
    alarmAlertView(text);
}

// Clears the badge, then plays what the alarm names or, failing that, the last radio played if the
// catalogue still has it. Recommendations are not tried here, unlike in the automatic start. With
// neither, the method returns without touching what is playing.
void ZKIAppDelegate::initApplicationWithRadio() {
    if (auto application = ui::Application::shared()) application->setApplicationIconBadgeNumber(0);
    const auto alarm = ZKIAlarmManager::currentAlarm();
    std::shared_ptr<ENTStreamableObject> item = alarm ? alarm->radioOrPodcastToBePlayed : nullptr;
    if (!item) {
        if (const auto lastRadio = ZKUDefaults::lastRadioPlayed())
            item = ZKXDataProvider::radioWithID(*lastRadio);
        // Reached whenever the alarm named no item, even if the last radio was found. There may be
        // no window or root controller at this point, hence the checks.
        if (auto window = ui::Application::keyWindow(); window && window->rootViewController())
            window->rootViewController()->view()->setNeedsLayout();
        if (!item) return;
    }
    ZKUSoundManager::sharedInstance()->playObject(item);
}

// The button order fixes the indices that alertViewDidDismissWithButtonIndex receives: Stop is 0,
// the reminder 1 and Close 2. Adding or moving a button means changing the switch there.
void ZKIAppDelegate::alarmAlertView(const std::string& text) {
    auto alert = std::make_shared<ui::AlertView>(
        kAlarmAlertTitle, text, weak_from_this(), "Stop",
        std::vector<std::string>{ui::L("Remind me in 10 minutes"), ui::L("Close")});
    alert->setTag(kAlarmAlertTag);
    alert->show();
}

void ZKIAppDelegate::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int index) {
    platform::logDebug("alert_Tag: %li and buttonIndex: %li", static_cast<long>(alert.tag()),
                       static_cast<long>(index));
    // Other alerts may report to the same delegate; only the one tagged by alarmAlertView may
    // touch the sound.
    if (alert.tag() != kAlarmAlertTag) return;
    const auto sound = ZKUSoundManager::sharedInstance();
    switch (index) {
        case 0:  // Stop
            sound->stopCurrentPlayingObject();
            break;
        case 1:  // Remind me in 10 minutes
            ZKIAlarmManager::snooze();
            sound->stopCurrentPlayingObject();
            break;
        default:  // Close: the alarm's radio plays on.
            break;
    }
}

// Receives goals by name from the listening statistics, as set up at launch. A known goal goes to
// the cross-selling service under its number, then to analytics if it has a report: the search
// goal is sent as 9 and reported, the 10-hour goal is sent as 5 and not reported. An unknown name
// does nothing.
void ZKIAppDelegate::reachedGoal(const std::string& goal) {
    for (const auto& known : kGoals) {
        if (goal != known.key) continue;
        CWCrossSelling2::reachedGoal(known.crossSellingGoal);
        if (known.report) known.report();
        return;
    }
}
