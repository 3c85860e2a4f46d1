#pragma once
// Hands the cross-selling library the running application's badge and notification permission
// (CWCrossSelling2ApplicationServices.h). Notifications are allowed on this desktop unless the user
// refuses them, so badges may change. Main thread only, as the application object.

#include <string>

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
};
