#pragma once
// The launch steps whose owners are not built yet: the home-screen shortcuts.
// Each operation records itself in a call log (as "app" calls), so that the launch order can be read
// whole. As each owner lands, the application delegate calls it instead and its operation leaves here.
//
// The shared instance records into a log of its own; tests install one on the outside SDKs' log.
// Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>

#include "platform/SharedInstance.h"
#include "platform/sdk/CallLog.h"

class PendingLaunchSteps {
public:
    explicit PendingLaunchSteps(std::shared_ptr<sdk::CallLog> log = std::make_shared<sdk::CallLog>())
        : log_(std::move(log)) {}

    static std::shared_ptr<PendingLaunchSteps> sharedInstance();
    using ScopedSharedInstanceForTesting = platform::SharedInstance<PendingLaunchSteps>::ScopedReplacement;

    const std::shared_ptr<sdk::CallLog>& log() const { return log_; }

    void addDynamicShortcutItems() { record("addDynamicShortcutItems"); }

private:
    void record(const char* name) { log_->record("app", name, nlohmann::json::object()); }

    std::shared_ptr<sdk::CallLog> log_;
};
