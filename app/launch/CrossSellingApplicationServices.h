#pragma once
// Hands the cross-selling library the running application's badge, notification permission and
// address opening (CWCrossSelling2ApplicationServices.h). Notifications are allowed on this desktop
// unless the user refuses them, so badges may change. The application's own links (the schemes
// "orbelinradio", "widget.recents.vezizarered" and the deep-link scheme of the configuration) go to
// the application itself, as links from outside do; other addresses go to the application's URL
// opener (the desktop's browser). Main thread only, as the application object, but for
// applicationURLSchemes (any thread).

#include <string>
#include <vector>

#include "CWCrossSelling2/CWCrossSelling2ApplicationServices.h"

class CrossSellingApplicationServices final : public CWCrossSelling2ApplicationServices {
public:
    std::string systemVersion() const override;
    double foundationVersionNumber() const override;
    bool notificationSettingsAllowBadge() const override { return true; }
    void setApplicationIconBadgeNumber(long number) override;
    void registerForRemoteNotificationTypes(unsigned types) override;
    void registerUserNotificationSettings(unsigned types) override;
    void requestNotificationAuthorization(unsigned options) override;
    void registerForRemoteNotifications() override;
    std::vector<std::string> applicationURLSchemes() const override;
    void openURL(const std::string& url) override;
};
