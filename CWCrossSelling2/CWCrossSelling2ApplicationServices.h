#pragma once
// What the library asks of the application object: its badge, the notification permission, and the
// opening of the addresses its in-app messages lead to. The application shell installs its
// implementation with CWCrossSelling2::setApplicationServices; without one the badge is never
// changed, no permission is asked for and no address is opened.
//
// The library calls setApplicationIconBadgeNumber on the thread of its start (the main thread),
// applicationURLSchemes on any thread, and the registration operations and openURL on the main
// queue.

#include <string>
#include <vector>

class CWCrossSelling2ApplicationServices {
public:
    // The notification types, as a bit set: badge 1, sound 2, alert 4 (7: all three).
    static constexpr unsigned kBadgeSoundAlert = 7;

    virtual ~CWCrossSelling2ApplicationServices() = default;

    // The OS version text ("10.3") and the foundation's version number (1349.55 for OS 10.3).
    virtual std::string systemVersion() const = 0;
    virtual double foundationVersionNumber() const = 0;
    // Whether the user's current notification settings allow badges.
    virtual bool notificationSettingsAllowBadge() const = 0;
    virtual void setApplicationIconBadgeNumber(long number) = 0;

    // The three generations of the permission request, oldest first.
    virtual void registerForRemoteNotificationTypes(unsigned types) = 0;
    virtual void registerUserNotificationSettings(unsigned types) = 0;
    virtual void requestNotificationAuthorization(unsigned options) = 0;
    virtual void registerForRemoteNotifications() = 0;

    // The schemes of the application's own links, in lower case ("orbelinradio"): the only ones the
    // library opens besides http and https (CWCrossSelling2LinkOpener.h).
    virtual std::vector<std::string> applicationURLSchemes() const = 0;
    // Opens an address the library allowed: one of the application's own schemes in the application
    // itself, any other outside it (the desktop's browser).
    virtual void openURL(const std::string& url) = 0;
};
