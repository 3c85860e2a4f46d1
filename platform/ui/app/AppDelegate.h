#pragma once
// The application's delegate: the application (Application.h) calls it through the launch, the moves
// between foreground and background, the termination, and for everything the outside delivers
// (links, user activities, shortcuts, notifications, the push token, background fetches).
//
// The lifecycle operations are always called (their defaults do nothing and answer true). The
// delivery operations are optional: the application calls one only when respondsToSelector() names
// it, so a delegate says which it implements:
//
//   "application:openURL:options:"                            applicationOpenURL (system 9 and later)
//   "application:openURL:sourceApplication:annotation:"      applicationOpenURLFromSourceApplication
//   "application:continueUserActivity:restorationHandler:"   applicationContinueUserActivity
//   "application:performActionForShortcutItem:completionHandler:"
//   "application:didReceiveLocalNotification:"
//   "application:didRegisterForRemoteNotificationsWithDeviceToken:"
//   "application:didFailToRegisterForRemoteNotificationsWithError:"
//   "application:performFetchWithCompletionHandler:"
//
// Main thread only. The delegate keeps the main window.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/Protocol.h"
#include "platform/runloop/Clock.h"
#include "platform/ui/resources/Image.h"
#include "platform/ui/views/Responder.h"

namespace ui {

class Application;
class Window;

// A home-screen shortcut.
struct ShortcutItem {
    std::string type;
    std::string title;
    std::optional<std::string> subtitle;
    // A template image.
    std::optional<Image> icon;
    nlohmann::json userInfo;
};

// A link handed over from elsewhere (a web page the user was reading, an indexed page).
struct UserActivity {
    static constexpr const char* kTypeBrowsingWeb = "NSUserActivityTypeBrowsingWeb";

    std::string activityType;
    std::string webpageURL;
};

// A local notification of the legacy kind, as it is delivered.
struct LocalNotification {
    std::string alertBody;
    std::string alertAction;
    std::string soundName;
    std::optional<platform::Clock::WallTime> fireDate;
    nlohmann::json userInfo;
};

// What started the application, besides the user.
struct LaunchOptions {
    std::optional<std::string> url;
    std::string sourceApplication;
    std::optional<LocalNotification> localNotification;
    std::optional<ShortcutItem> shortcutItem;
    std::optional<UserActivity> userActivity;
};

struct OpenURLOptions {
    std::string sourceApplication;
    nlohmann::json annotation;
};

enum class BackgroundFetchResult { NewData = 0, NoData = 1, Failed = 2 };

class AppDelegate : public Responder, public platform::Protocol {
public:
    const std::shared_ptr<Window>& window() const { return window_; }
    void setWindow(std::shared_ptr<Window> window) { window_ = std::move(window); }

    // Lifecycle.
    virtual bool applicationWillFinishLaunching(Application& application, const LaunchOptions& options) {
        return true;
    }
    virtual bool applicationDidFinishLaunching(Application& application, const LaunchOptions& options) {
        return true;
    }
    virtual void applicationDidBecomeActive(Application& application) {}
    virtual void applicationWillResignActive(Application& application) {}
    virtual void applicationDidEnterBackground(Application& application) {}
    virtual void applicationWillEnterForeground(Application& application) {}
    virtual void applicationWillTerminate(Application& application) {}

    // Deliveries (optional, see above).
    virtual bool applicationOpenURL(Application& application, const std::string& url,
                                    const OpenURLOptions& options) {
        return false;
    }
    virtual bool applicationOpenURLFromSourceApplication(Application& application, const std::string& url,
                                                         const std::string& sourceApplication,
                                                         const nlohmann::json& annotation) {
        return false;
    }
    virtual bool applicationContinueUserActivity(Application& application, const UserActivity& activity) {
        return false;
    }
    virtual void applicationPerformActionForShortcutItem(Application& application, const ShortcutItem& item,
                                                         std::function<void(bool handled)> completion) {
        completion(false);
    }
    virtual void applicationDidReceiveLocalNotification(Application& application,
                                                        const LocalNotification& notification) {}
    virtual void applicationDidRegisterForRemoteNotifications(Application& application,
                                                              const std::vector<std::uint8_t>& deviceToken) {}
    virtual void applicationDidFailToRegisterForRemoteNotifications(Application& application,
                                                                    const platform::Error& error) {}
    virtual void applicationPerformFetch(Application& application,
                                         std::function<void(BackgroundFetchResult)> completion) {
        completion(BackgroundFetchResult::NoData);
    }

private:
    std::shared_ptr<Window> window_;
};

}  // namespace ui
