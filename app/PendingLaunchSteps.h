#pragma once
// The launch steps whose owners are not built yet: the session start with the automatic start of
// the last radio, the watch link, the reminder notifications and the home-screen shortcuts. Each
// operation records itself in a call log (as "app" calls), so that the launch order can be read
// whole; the reminder test answers by the reminders' alert action, "kZKIRememberNotificationTab".
// As each owner lands, the application delegate calls it instead and its operation leaves here.
//
// The shared instance records into a log of its own; tests install one on the outside SDKs' log.
// Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>

#include "platform/SharedInstance.h"
#include "platform/sdk/CallLog.h"
#include "platform/ui/app/AppDelegate.h"

class PendingLaunchSteps {
public:
    static constexpr const char* kRememberNotificationAction = "kZKIRememberNotificationTab";

    explicit PendingLaunchSteps(std::shared_ptr<sdk::CallLog> log = std::make_shared<sdk::CallLog>())
        : log_(std::move(log)) {}

    static std::shared_ptr<PendingLaunchSteps> sharedInstance();
    using ScopedSharedInstanceForTesting = platform::SharedInstance<PendingLaunchSteps>::ScopedReplacement;

    const std::shared_ptr<sdk::CallLog>& log() const { return log_; }

    void initSession() { record("initSession"); }
    void setupWCSession() { record("setupWCSession"); }
    bool isRememberNotification(const ui::LocalNotification& notification);
    void scheduleRememberNotification() { record("scheduleRememberNotification"); }
    void addDynamicShortcutItems() { record("addDynamicShortcutItems"); }

private:
    void record(const char* name, nlohmann::json arguments = nlohmann::json::object()) {
        log_->record("app", name, std::move(arguments));
    }

    std::shared_ptr<sdk::CallLog> log_;
};
