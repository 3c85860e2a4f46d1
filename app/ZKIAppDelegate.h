#pragma once
// The application's delegate: it brings up every service of the system in a fixed order at launch,
// before the main storyboard's first screen shows, and is the source of the application code name
// that every web-service request carries.
//
// Before launch: the constraint manager's delegate (code name "zirizorevu"), then the default
// settings. At launch, in this order, none of them tested or able to stop the others: the
// user-notification centre's delegate (OS 10 and later); crash reporting; the analytics tracker;
// the cross-selling library (its key from the deployment settings, "cross_selling"."app_key");
// the social network's launch; the conversion tracker; the session start; the location-data
// service; the playlist parsers; the listening-statistics session; the app settings; the audio
// session; the watch link; a notification in the launch options (the alarm's radio plays and the
// alarm alert shows; a reminder is reported); remote-control reception with a background task; the
// reminder notifications; the home-screen shortcuts; the deep-link and messaging platform; the
// sign-in service's client identifier. Identifiers and keys of outside services come from the
// application's configuration (platform/config/AppConfiguration.h).
//
// The listening goals of the statistics reach the delegate (it is the app-events manager's delegate
// from the statistics session's begin at launch): each known goal goes to the cross-selling library
// by its number, and some to analytics too (reachedGoal).
//
// The lifecycle, in this order each time:
//   activation:       the catalogue update when due; initSession; the favourites from the service
//                     when a synchronisation is due; the social network's app activation
//   foreground:       the location-data service; "CAME_FROM_BACKGROUND"; the listening milestones;
//                     the network message; the reminders anew (they count a week from the last use)
//   background:       the location-data service; "PLAYING_IN_BACKGROUND" while playing; the
//                     session's end
//   termination:      a trace line; the alarm's notifications anew; the statistics session's end;
//                     the session's end; the stream stops
//   background fetch: the location-data service's fetch, answered with "new data" whatever it
//                     found
//
// The session (initSession) starts at launch and at every activation: unless the previous run
// crashed, an interrupted playback resumes and, when the user asked for it and nothing plays, the
// last radio (else the first recommended one) starts 1.0 s later; then the session manager counts
// the session. While that start is pending, initSession does nothing.
//
// Notifications. The alarm's (a legacy one by its alert action, else by its identifier) starts the
// alarm: its radio plays (else the last radio played) and the alarm alert shows the notification's
// text, with "Stop" (the radio stops), "Remind me in 10 minutes" (the radio stops and the alarm
// rings again 600 s later: ZKIAlarmManager::snooze) and "Close" (the radio plays on). It does so
// when the user opens the notification, when a legacy one arrives while the application runs, and
// when an alarm's notification comes due while the application is active: the application rings
// itself then and the notification is not shown. A reminder is reported to analytics with its text.
// Anything else is ignored. The push token goes to the messaging platform, the cross-selling library
// and the device service; it is never logged.
//
// Steps whose owners are not built yet go through PendingLaunchSteps.
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ZKXDataProvider/ZKXConstraintDelegate.h"
#include "platform/notifications/UserNotificationCenterDelegate.h"
#include "platform/ui/app/AppDelegate.h"
#include "platform/ui/controllers/AlertView.h"
#include "services/ZKXAppEventsManager.h"

class ZKIAppDelegate : public ui::AppDelegate,
                       public ZKXConstraintDelegate,
                       public ZKXAppEventsDelegate,
                       public platform::UserNotificationCenterDelegate,
                       public ui::AlertViewDelegate,
                       public std::enable_shared_from_this<ZKIAppDelegate> {
public:
    static constexpr const char* kAppCodeName = "zirizorevu";
    // The alarm alert.
    static constexpr int kAlarmAlertTag = 183;
    static constexpr const char* kAlarmAlertTitle = "Orbelin Radio (Free) iOS";

    bool applicationWillFinishLaunching(ui::Application& application,
                                        const ui::LaunchOptions& options) override;
    bool applicationDidFinishLaunching(ui::Application& application,
                                       const ui::LaunchOptions& options) override;
    void applicationWillEnterForeground(ui::Application& application) override;
    void applicationDidBecomeActive(ui::Application& application) override;
    void applicationDidEnterBackground(ui::Application& application) override;
    void applicationWillTerminate(ui::Application& application) override;
    void applicationPerformFetch(ui::Application& application,
                                 std::function<void(ui::BackgroundFetchResult)> completion) override;

    void applicationDidRegisterForRemoteNotifications(ui::Application& application,
                                                      const std::vector<std::uint8_t>& deviceToken) override;
    void applicationDidFailToRegisterForRemoteNotifications(ui::Application& application,
                                                            const platform::Error& error) override;
    void applicationDidReceiveLocalNotification(ui::Application& application,
                                                const ui::LocalNotification& notification) override;
    void willPresentNotification(const platform::UserNotification& notification,
                                 std::function<void(unsigned options)> completion) override;
    void didReceiveNotificationResponse(const platform::UserNotificationResponse& response,
                                        std::function<void()> completion) override;
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int index) override;
    void reachedGoal(const std::string& goal) override;

    std::string getAppCodeName() override { return kAppCodeName; }
    bool respondsToSelector(std::string_view selector) const override;
    void configureAudioSession();
    void initSession();
    // The automatic start: the last radio played, else the first recommended radio; nothing while
    // something plays.
    void autoStartPlay();
    void endAudioInterruption();

    // The alarm's notifications carry the alarm manager's alert action.
    static bool isAlarmNotification(const ui::LocalNotification& notification);
    // Plays the alarm's item, else the last radio played; nothing when there is neither.
    void initApplicationWithRadio();
    // Shows the alarm alert with `text` as its message.
    void alarmAlertView(const std::string& text);

    // The platform's printed form of a push token: "<" and the bytes in lower-case hexadecimal, in
    // groups of four bytes separated by blanks, then ">".
    static std::string deviceTokenDescription(const std::vector<std::uint8_t>& token);

private:
    static constexpr double kAutoStartDelay = 1.0;

    // The alarm's radio plays and the alarm alert shows `text`.
    void startAlarm(const std::string& text);
    // A legacy notification: the alarm's or a reminder; anything else is ignored.
    void handleLocalNotification(const ui::LocalNotification& notification);

    bool autoPlayerIsHandled_ = false;
};
