#pragma once
// What cwcsdemo's stand-in for the application does for the cross-selling library
// (CWCrossSelling2ApplicationServices.h): it has no badge to clear, asks for no permission and has
// no links of its own; an address a message opens is only listed on the demo's screen ("open
// https://..."), never handed to a browser. Main thread only, but for applicationURLSchemes.

#include <functional>
#include <string>
#include <vector>

#include "CWCrossSelling2/CWCrossSelling2ApplicationServices.h"

class DemoApplicationServices final : public CWCrossSelling2ApplicationServices {
public:
    using Log = std::function<void(std::string entry)>;

    explicit DemoApplicationServices(Log log) : log_(std::move(log)) {}

    std::string systemVersion() const override { return "10.3"; }
    double foundationVersionNumber() const override { return 1349.55; }
    bool notificationSettingsAllowBadge() const override { return false; }
    void setApplicationIconBadgeNumber(long) override {}
    void registerForRemoteNotificationTypes(unsigned) override {}
    void registerUserNotificationSettings(unsigned) override {}
    void requestNotificationAuthorization(unsigned) override {}
    void registerForRemoteNotifications() override {}
    std::vector<std::string> applicationURLSchemes() const override { return {}; }
    void openURL(const std::string& url) override { log_("open " + url); }

private:
    Log log_;
};
