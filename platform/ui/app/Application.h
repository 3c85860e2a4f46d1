#pragma once
// The application object: one per process, made by ApplicationMain (or start() in tests) with its
// delegate. It runs the launch, keeps the application's state, and is the door through which the
// outside reaches the application: the moves between foreground and background, termination,
// links, user activities, shortcuts, notifications, the push token and remote-control events
// (headphone and lock-screen buttons).
//
// Launch (start()): inactive; the main storyboard's initial scene becomes the root of a new window
// kept by the delegate (when a storyboard is named and the delegate has no window); delegate
// willFinishLaunching, didFinishLaunching and the did-finish-launching notification; the delegate's
// window is made key and visible (its root screen loads and appears); then the application becomes
// active (delegate, then notification). A launch URL, user activity or shortcut is then delivered
// when both launch operations answered true.
//
// Each lifecycle step calls the delegate, then posts the same step's notification
// (platform/notifications/ApplicationNotifications.h) on the default centre:
//   enterBackground(): willResignActive, didEnterBackground       (from active)
//   enterForeground(): willEnterForeground, didBecomeActive        (from background)
//   terminate():       willTerminate, from any state; nothing more is delivered after it, and the
//                      run loop of ApplicationMain stops
// A step that does not apply to the current state does nothing.
//
// Main thread only. Nothing here throws except what the delegate throws and std::bad_alloc.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/app/AppDelegate.h"
#include "platform/ui/views/Responder.h"

namespace ui {

class Window;

enum class ApplicationState { Active = 0, Inactive = 1, Background = 2 };

// A remote-control event; subtypes carry the platform's numbers.
struct RemoteControlEvent {
    enum Type { Touches = 0, Motion = 1, RemoteControl = 2 };
    enum Subtype {
        Play = 100,
        Pause = 101,
        Stop = 102,
        TogglePlayPause = 103,
        NextTrack = 104,
        PreviousTrack = 105,
        BeginSeekingBackward = 106,
        EndSeekingBackward = 107,
        BeginSeekingForward = 108,
        EndSeekingForward = 109,
    };
    int type = RemoteControl;
    int subtype = 0;
};

// How the status bar is drawn: dark text on a light bar, or light text on a dark one.
enum class StatusBarStyle { Default = 0, LightContent = 1 };

// User-notification types, as flags.
enum UserNotificationType : unsigned { NotificationBadge = 1, NotificationSound = 2, NotificationAlert = 4 };

struct LaunchSettings {
    // The storyboard whose initial scene is the main window's root; none for no storyboard.
    std::string mainStoryboard;
    LaunchOptions options;
};

class Application : public Responder, public std::enable_shared_from_this<Application> {
public:
    using BackgroundTaskId = std::uint64_t;
    static constexpr BackgroundTaskId kInvalidBackgroundTask = 0;

    Application() = default;
    ~Application() override;

    // The running application; none before start().
    static std::shared_ptr<Application> shared();
    // Makes `application` the shared one with `delegate` and launches it.
    static void start(std::shared_ptr<Application> application, std::shared_ptr<AppDelegate> delegate,
                      const LaunchSettings& settings = {});
    // Forgets the shared application: a run of the interface (ui::Runtime, a test) ends with the
    // application it started, so that what the application holds goes before the process's other
    // shared instances.
    static void release();

    const std::shared_ptr<AppDelegate>& delegate() const { return delegate_; }
    ApplicationState state() const { return state_; }
    bool isTerminated() const { return terminated_; }
    bool isLaunched() const { return launched_; }
    static std::shared_ptr<Window> keyWindow();
    // Whether the running application is in the background (false before start()).
    static bool isInBackground();

    // Lifecycle entry points.
    void enterBackground();
    void enterForeground();
    void terminate();

    // Delivery entry points; each answers what the delegate answered (false when it does not
    // implement the operation or the application has ended). URLs go to the modern operation on
    // system 9 and later when the delegate has it, else to the legacy one.
    bool deliverOpenURL(const std::string& url, const OpenURLOptions& options = {});
    bool deliverUserActivity(const UserActivity& activity);
    void deliverShortcut(const ShortcutItem& item, std::function<void(bool handled)> completion = nullptr);
    void deliverLocalNotification(const LocalNotification& notification);
    void deliverDeviceToken(const std::vector<std::uint8_t>& token);
    void deliverRegistrationError(const platform::Error& error);
    void deliverBackgroundFetch(std::function<void(BackgroundFetchResult)> completion = nullptr);
    // Reaches remoteControlReceived() only while the application receives remote-control events.
    void deliverRemoteControl(const RemoteControlEvent& event);

    // Remote-control events, for subclasses that handle them.
    void beginReceivingRemoteControlEvents() { receivingRemoteControl_ = true; }
    void endReceivingRemoteControlEvents() { receivingRemoteControl_ = false; }
    bool isReceivingRemoteControlEvents() const { return receivingRemoteControl_; }
    virtual void remoteControlReceived(const RemoteControlEvent& event) {}

    // Background tasks: ids handed out and ended; nothing limits the time here, so the expiration
    // handlers are never called.
    BackgroundTaskId beginBackgroundTask(std::function<void()> expirationHandler = nullptr);
    void endBackgroundTask(BackgroundTaskId task);
    std::size_t backgroundTaskCount() const { return backgroundTasks_.size(); }

    int applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(int number) { badge_ = number; }
    const std::vector<ShortcutItem>& shortcutItems() const { return shortcutItems_; }
    void setShortcutItems(std::vector<ShortcutItem> items) { shortcutItems_ = std::move(items); }
    // A copy of the shortcut item of that type (a copy: the delegate may replace the items while it
    // handles one); none when the application has none.
    std::optional<ShortcutItem> shortcutItem(std::string_view type) const;
    // The status bar takes the top of the screen and the windows' root screens start below it
    // (Screen::applicationFrame()); hiding it gives them the whole screen.
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden);
    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle style);

    // Opening addresses outside the application goes through the opener the executable installs
    // (the desktop's URL opener); without one nothing opens. Answers what the opener answered.
    using URLOpener = std::function<bool(const std::string& url)>;
    void setURLOpener(URLOpener opener) { urlOpener_ = std::move(opener); }
    bool openURL(const std::string& url);

    // Notification registration, recorded; the token or the failure arrives through the deliveries.
    void registerForRemoteNotifications() { registeredForRemoteNotifications_ = true; }
    bool isRegisteredForRemoteNotifications() const { return registeredForRemoteNotifications_; }
    void registerUserNotificationTypes(unsigned types) { userNotificationTypes_ = types; }
    unsigned userNotificationTypes() const { return userNotificationTypes_; }

    // The arguments ApplicationMain was given.
    const std::vector<std::string>& arguments() const { return arguments_; }

private:
    friend int ApplicationMain(int, char**, std::function<std::shared_ptr<Application>()>,
                               std::function<std::shared_ptr<AppDelegate>()>, const LaunchSettings&);

    void launch(const LaunchSettings& settings);
    void becomeActive();
    bool delivering() const { return launched_ && !terminated_ && delegate_; }
    bool delegateResponds(std::string_view selector) const;

    std::shared_ptr<AppDelegate> delegate_;
    ApplicationState state_ = ApplicationState::Inactive;
    bool launched_ = false;
    bool terminated_ = false;
    bool runningMain_ = false;
    bool receivingRemoteControl_ = false;
    std::set<BackgroundTaskId> backgroundTasks_;
    BackgroundTaskId nextTask_ = 1;
    int badge_ = 0;
    std::vector<ShortcutItem> shortcutItems_;
    bool statusBarHidden_ = false;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    URLOpener urlOpener_;
    bool registeredForRemoteNotifications_ = false;
    unsigned userNotificationTypes_ = 0;
    std::vector<std::string> arguments_;
};

// Makes the application and its delegate, launches, runs the main run loop until the application
// terminates (terminate(), or SIGTERM / SIGINT, which run the termination path on the main queue),
// and answers 0. `argv` ends up in arguments().
int ApplicationMain(int argc, char** argv, std::function<std::shared_ptr<Application>()> makeApplication,
                    std::function<std::shared_ptr<AppDelegate>()> makeDelegate,
                    const LaunchSettings& settings = {});

}  // namespace ui
