#include "app/PendingLaunchSteps.h"

std::shared_ptr<PendingLaunchSteps> PendingLaunchSteps::sharedInstance() {
    return platform::SharedInstance<PendingLaunchSteps>::get(
        [] { return std::make_shared<PendingLaunchSteps>(); });
}

bool PendingLaunchSteps::isRememberNotification(const ui::LocalNotification& notification) {
    record("isRememberNotification", {{"alert_action", notification.alertAction}});
    return notification.alertAction == kRememberNotificationAction;
}
