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
// The user's answer to a delivered notification: the alarm's plays the alarm's radio and shows the
// alarm alert with the notification's body; a reminder is reported with its body; the centre's
// completion is called either way.
//
// The session (initSession) starts at launch and at every activation: unless the previous run
// crashed, an interrupted playback resumes and, when the user asked for it and nothing plays, the
// last radio (else the first recommended one) starts 1.0 s later; then the session manager counts
// the session. While that start is pending, initSession does nothing. The session ends when the
// application goes to the background and when it terminates.
//
// Steps whose owners are not built yet go through PendingLaunchSteps.
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>
#include <string>
#include <string_view>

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
    // Schedules the reminder notifications anew, so that they count a week from the last use.
    void applicationWillEnterForeground(ui::Application& application) override;
    void applicationDidBecomeActive(ui::Application& application) override;
    void applicationDidEnterBackground(ui::Application& application) override;
    // Writes the trace line of the termination path and ends the session.
    void applicationWillTerminate(ui::Application& application) override;

    std::string getAppCodeName() override { return kAppCodeName; }
    bool respondsToSelector(std::string_view selector) const override;
    void didReceiveNotificationResponse(const platform::UserNotificationResponse& response,
                                        std::function<void()> completion) override;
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

private:
    static constexpr double kAutoStartDelay = 1.0;

    void handleLaunchNotification(const ui::LaunchOptions& options);

    bool autoPlayerIsHandled_ = false;
};
