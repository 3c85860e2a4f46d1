/*
 * Drives the application through launch, activation, background and termination, and turns
 * notifications into playback. The default settings are registered first, then a numbered chain of
 * steps starts the services, the session and the audio. Launch and activation share initSession,
 * which may queue autoStartPlay on the main queue; autoPlayerIsHandled_ stays set while that call
 * waits and makes further session starts return at once. Alarm notifications, whether they
 * launched the application or were answered by the user, share initApplicationWithRadio and
 * alarmAlertView.
 */
#include "app/ZKIAppDelegate.h"

#include <nlohmann/json.hpp>

#include "CWCrossSelling2/CWCrossSelling2.h"
#include "ZKXDataProvider/ZKXConstraintManager.h"
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXPlayer/Playlists/ParserLifecycle.h"
#include "ads/NotificationsManager.h"
#include "ads/SessionManager.h"
#include "app/CrossSellingApplicationServices.h"
#include "app/PendingLaunchSteps.h"
#include "app/kit/ZKIFeebackManager.h"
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
#include "services/ZKUAlarmManager.h"
#include "services/ZKUAppSettingsManager.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUFavoritesManager.h"

namespace {

// What the social network's SDK is handed of the launch options.
nlohmann::json launchOptionsJson(const ui::LaunchOptions& options) {
    // Only the options that are present get a key, so a plain launch gives an empty object, not
    // null.
    auto json = nlohmann::json::object();
    if (options.url) json["url"] = *options.url;
    if (!options.sourceApplication.empty()) json["source_application"] = options.sourceApplication;
    if (options.localNotification) json["local_notification"] = options.localNotification->alertBody;
    if (options.shortcutItem) json["shortcut_item"] = options.shortcutItem->type;
    if (options.userActivity) json["user_activity"] = options.userActivity->activityType;
    return json;
}

// Gives 0 when the setting is not an integer; a key written as a string, such as "12", also gives
// 0.
long crossSellingAppKey() {
    const auto key = platform::DeploymentSettings::value("cross_selling", "app_key");
    return key.is_number_integer() ? key.get<long>() : 0;
}

}  // namespace

bool ZKIAppDelegate::applicationWillFinishLaunching(ui::Application&, const ui::LaunchOptions&) {
    // The delegate is handed over weakly, which works only while this object is owned by a
    // shared_ptr.
    ZKXConstraintManager::sharedInstance().setDelegate(weak_from_this());
    // The defaults are registered here because the launch steps already read settings, for example
    // the automatic start in initSession.
    ZKUDefaults::registerAppDefaults();
    return true;
}

bool ZKIAppDelegate::applicationDidFinishLaunching(ui::Application& application,
                                                   const ui::LaunchOptions& options) {
    using platform::AppConfiguration;
    const auto sdks = sdk::Sdks::shared();
    const auto pending = PendingLaunchSteps::sharedInstance();

    // 1. The user's answers to notifications.
    if (Version::isIOSVersionGreaterThanOrEqualiOS10())
        platform::UserNotificationCenter::current()->setDelegate(weak_from_this());
    // 2. Crash reporting.
    sdks->crashReporter->start();
    // 3. The analytics tracker that receives every category event.
    sdks->analytics->setTrackUncaughtExceptions(false);
    sdks->analytics->setDispatchInterval(30);
    sdks->analytics->trackerWithTrackingId(AppConfiguration::text("analytics.tracking_id"));
    // There may be no default tracker; the setting is then skipped and the launch goes on.
    if (auto tracker = sdks->analytics->defaultTracker()) tracker->setAllowAdvertisingIdCollection(true);
    // 4. The cross-selling library, with the application's badge and notification permission.
    CWCrossSelling2::setApplicationServices(std::make_shared<CrossSellingApplicationServices>());
    // The application services are set just before, so they are in place when this request asks
    // for the badge to be cleared.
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
    // 10. The listening-statistics session and its upload timer.
    ZKXAppEventsManager::sharedInstance()->registerSessionBeginWithDispatchEvents(
        ZKXAppEventsManager::DispatchEvents::Yes);
    // 11. The app settings.
    ZKUAppSettingsManager::sharedInstance()->requestAppSettings();
    // 12. The audio session.
    configureAudioSession();
    // 13. The watch link.
    pending->setupWCSession();
    // 14. A notification that launched the application.
    handleLaunchNotification(options);
    // 15. Remote-control events, with a background task that keeps playback going.
    application.beginReceivingRemoteControlEvents();
    application.beginBackgroundTask();
    becomeFirstResponder();
    // 16. The reminder notifications.
    NotificationsManager::scheduleRememberNotification(NotificationsManager::rememberNotificationTexts());
    // 17. The home-screen shortcuts.
    pending->addDynamicShortcutItems();
    // 18. The deep-link and messaging platform.
    sdks->deepLinks->setDeepLinkUrlScheme(AppConfiguration::text("deep_links.url_scheme"));
    // Step 19 takes its client id from this platform, so the configuration has to stay ahead of
    // it.
    sdks->deepLinks->configure();
    // 19. The sign-in service.
    sdks->signIn->setClientId(sdks->deepLinks->defaultClientId());
    return true;
}

void ZKIAppDelegate::applicationWillEnterForeground(ui::Application&) {
    // The rest of the return to the foreground comes with the lifecycle's owners.
    NotificationsManager::scheduleRememberNotification(NotificationsManager::rememberNotificationTexts());
}

void ZKIAppDelegate::applicationDidBecomeActive(ui::Application&) {
    // The rest of the activation comes with the lifecycle's owners.
    initSession();
}

// The end stored here is what lets the next activation tell a normal return from a crash, and what
// the one-hour timeout is measured from.
void ZKIAppDelegate::applicationDidEnterBackground(ui::Application&) {
    SessionManager::sharedManager()->didEnterBackground();
}

// Finishing also removes the stored start, so the next launch begins a new session even within the
// hour: after termination at 10:00 a launch at 10:05 is a new session, while going to the
// background at 10:00 and returning at 10:05 continues the old one.
void ZKIAppDelegate::applicationWillTerminate(ui::Application&) {
    platform::log("ZKIAppDelegate: applicationWillTerminate");
    SessionManager::sharedManager()->finishSession();
}

void ZKIAppDelegate::initSession() {
    // When the launch has queued an automatic start, an activation during the delay stops here, so
    // a second start is not queued.
    if (autoPlayerIsHandled_) return;
    const auto sessions = SessionManager::sharedManager();
    // This has to be asked before sessions->initSession() below, which removes the stored end.
    // With 4 sessions counted and an end stored, the answer is false here but would be true
    // afterwards. After a crash, neither the interruption's end nor the automatic start is
    // attempted.
    if (!sessions->applicationCrashed()) {
        endAudioInterruption();
        if (!ZKUSoundManager::sharedInstance()->playing() && ZKUDefaults::autoStartWithLastRadio()) {
            autoPlayerIsHandled_ = true;
            // The call is bound through a weak pointer, so waiting for it does not keep the
            // delegate alive.
            platform::Queue::main().after(
                platform::Clock::fromSeconds(kAutoStartDelay),
                platform::bindWeak(weak_from_this(), &ZKIAppDelegate::autoStartPlay));
        }
    }
    // Runs after a crash too: the session is counted or continued whether or not a radio is going
    // to start.
    sessions->initSession();
}

void ZKIAppDelegate::autoStartPlay() {
    // Cleared before anything can return, so that later activations reach the session manager
    // again even when nothing is played.
    autoPlayerIsHandled_ = false;
    const auto sound = ZKUSoundManager::sharedInstance();
    // Asked again because playback may have begun during the delay, and it must not be replaced.
    if (sound->playing()) return;
    std::shared_ptr<ENTStreamableObject> radio;
    if (const auto lastRadio = ZKUDefaults::lastRadioPlayed())
        radio = ZKXDataProvider::radioWithID(*lastRadio);
    // Reached with null both when no last radio is stored and when its id finds no radio; the
    // first recommended radio then takes its place.
    if (!radio) {
        const auto recommended = ZKUFavoritesManager::sharedManager()->defaultRecommendedRadios();
        // Calling front() on an empty list is undefined, so without recommendations nothing is
        // played.
        if (recommended.empty()) return;
        radio = recommended.front();
    }
    sound->playObject(radio);
}

void ZKIAppDelegate::endAudioInterruption() {
    ZKUSoundManager::sharedInstance()->endAudioInterruption();
}

void ZKIAppDelegate::configureAudioSession() {
    ZKUSoundManager::sharedInstance()->configureAudioSession();
}

// Recognises an alarm by comparing the alert action's whole text, so it depends on the
// notification having been made with the same alarmAlertAction() text.
bool ZKIAppDelegate::isAlarmNotification(const ui::LocalNotification& notification) {
    return notification.alertAction == ZKUAlarmManager::alarmAlertAction();
}

void ZKIAppDelegate::handleLaunchNotification(const ui::LaunchOptions& options) {
    // A launch without a local notification has nothing to handle, and the optional may be
    // dereferenced only after this check.
    if (!options.localNotification) return;
    const auto& notification = *options.localNotification;
    if (isAlarmNotification(notification)) {
        initApplicationWithRadio();
        alarmAlertView(notification.alertBody);
    } else if (NotificationsManager::isRememberNotification(notification)) {
        ZKIFeebackManager::sendReportOpenAppByRememberNotification(notification.alertBody);
    } else {
        platform::log("ZKIAppDelegate: a launch notification of another kind (\"%s\") is ignored",
                      notification.alertAction.c_str());
    }
}

// Tells the notification centre which delegate callback is implemented here: the response to a
// notification. Any other selector gets false.
bool ZKIAppDelegate::respondsToSelector(std::string_view selector) const {
    return selector == platform::UserNotificationCenterDelegate::kDidReceiveResponseSelector;
}

void ZKIAppDelegate::didReceiveNotificationResponse(const platform::UserNotificationResponse& response,
                                                    std::function<void()> completion) {
    const auto& body = response.notification.request.body;
    if (ZKUAlarmManager::isAlarmNotification(response)) {
        initApplicationWithRadio();
        alarmAlertView(body);
    } else if (NotificationsManager::isRememberNotificationIOS10(response.notification)) {
        ZKIFeebackManager::sendReportOpenAppByRememberNotification(body);
    }
    // Called for every kind of notification, including those that match neither branch. It must
    // not be empty, since calling an empty std::function throws.
    completion();
}

// Plays the current alarm's radio or podcast. Without an alarm, or with one that has no item, it
// falls back to the last radio played, and it plays nothing when that is not found either.
void ZKIAppDelegate::initApplicationWithRadio() {
    if (auto application = ui::Application::shared()) application->setApplicationIconBadgeNumber(0);
    const auto alarm = ZKUAlarmManager::currentAlarm();
    std::shared_ptr<ENTStreamableObject> item = alarm ? alarm->radioOrPodcastToBePlayed : nullptr;
    if (!item) {
        if (const auto lastRadio = ZKUDefaults::lastRadioPlayed())
            item = ZKXDataProvider::radioWithID(*lastRadio);
        // Belongs to the fallback only and comes before the return below, so the root view is laid
        // out again even when no radio was found.
        if (auto window = ui::Application::keyWindow(); window && window->rootViewController())
            window->rootViewController()->view()->setNeedsLayout();
        if (!item) return;
    }
    ZKUSoundManager::sharedInstance()->playObject(item);
}

// Shows the notification's body as the alert's message. The alert gets this object as a weak
// delegate, and the tag is set before it is shown.
void ZKIAppDelegate::alarmAlertView(const std::string& text) {
    // FIXME: the buttons' actions (stop, remind in 10 minutes, close) come with the lifecycle's
    // alarm handling; until then every button only closes the alert.
    auto alert = std::make_shared<ui::AlertView>(
        kAlarmAlertTitle, text, weak_from_this(), "Stop",
        std::vector<std::string>{ui::L("Remind me in 10 minutes"), ui::L("Close")});
    alert->setTag(kAlarmAlertTag);
    alert->show();
}
