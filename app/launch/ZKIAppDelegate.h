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
// Links. On system 9 and later the platform hands a link to applicationOpenURL: a widget link
// ("widget.recents.vezizarered://radio/ID") of a station in the catalogue opens the player on it (the
// interface manager, 0.5 s later) and is reported; any other goes to the sign-in service, then to the
// social network. Before system 9, applicationOpenURLFromSourceApplication asks the social network,
// the deep-link service (a dynamic link opens the player on its target's station) and the sign-in
// service in turn; then a radio path ("/radio/ID" or "/radio/X/ID", any scheme) opens the player,
// and a link of "orbelinradio" is reported and plays the station of its second path component at
// once. A link nothing handled is measured as a campaign (its campaign keys, or the link's host as
// the referrer) and answered false. Universal links (applicationContinueUserActivity) go to the
// deep-link service; a web page it does not take opens the player when its path is a radio path.
// Ids are the leading digits of a path component; an id a station's 32-bit number cannot hold, or
// of no station in the catalogue (or a hidden one), opens nothing.
//
// The four home-screen shortcuts, by index (their type number): 0 plays the last station
// (autoStartPlay), 1 opens the favourites, 2 the recents, 3 the search (through the interface
// manager). They are installed at every launch; another type is answered false.
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZKXDataProvider/ZKXConstraintDelegate.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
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

    // Links and shortcuts.
    static constexpr const char* kWidgetScheme = "widget.recents.vezizarered";
    static constexpr const char* kWidgetHost = "radio";
    static constexpr const char* kCustomScheme = "orbelinradio";
    bool applicationOpenURL(ui::Application& application, const std::string& url,
                            const ui::OpenURLOptions& options) override;
    bool applicationOpenURLFromSourceApplication(ui::Application& application, const std::string& url,
                                                 const std::string& sourceApplication,
                                                 const nlohmann::json& annotation) override;
    bool applicationContinueUserActivity(ui::Application& application,
                                         const ui::UserActivity& activity) override;
    void applicationPerformActionForShortcutItem(ui::Application& application, const ui::ShortcutItem& item,
                                                 std::function<void(bool handled)> completion) override;
    // Opens the player on the station of a radio path; false when `url` names none.
    bool startPlayWith(const std::string& url);

    // The shortcut of each index: 0 to 3, kNoShortcut for any other type.
    static constexpr int kNoShortcut = 4;
    static std::optional<std::string> typeForShortcut(int index);
    static std::optional<std::string> titleForShortcut(int index);
    static std::optional<std::string> subTitleForShortcut(int index);
    // A template image of the application's images; none for another index.
    static std::optional<ui::Image> iconForShortcut(int index);
    static int shortcutTypeFor(const std::string& type);
    // Installs the four shortcuts as the application's, replacing the earlier ones.
    void addDynamicShortcutItems();
    bool performActionForShortItem(const ui::ShortcutItem& item);

    // The station of a path component's id; none when the catalogue has no such visible station.
    static std::shared_ptr<ENTRadio> radioForIdComponent(const std::string& component);
    // The station a radio path names ("/radio/ID", "/radio/X/ID"); none for another path.
    static std::shared_ptr<ENTRadio> radioForRadioPath(const std::string& url);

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
    // The analytics tracker's campaign hit of a link nothing handled.
    static void sendCampaignHit(const std::string& url);

    bool autoPlayerIsHandled_ = false;
};
