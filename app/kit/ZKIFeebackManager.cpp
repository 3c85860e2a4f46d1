/*
 * Posts analytics category events: one helper looks up the default tracker for each event and
 * drops the event when there is none.
 */
#include "app/kit/ZKIFeebackManager.h"

#include "platform/sdk/Sdks.h"

namespace {

void sendEvent(const std::string& category, const std::string& action, const std::string& label) {
    if (auto tracker = sdk::Sdks::shared()->analytics->defaultTracker())
        tracker->send(sdk::Hit::event(category, action, label));
}

}  // namespace

void ZKIFeebackManager::sendReportOpenAppByRememberNotification(const std::string& text) {
    sendEvent("APP_OPENED_BY", "REMEMBER_NOTIFICATON", text);
}
