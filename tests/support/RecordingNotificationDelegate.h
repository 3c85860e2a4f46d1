#pragma once
// A delegate of the user-notification centre for tests: it implements the response handler, records
// each response and whether it came on the main queue, and calls the completion unless told not to.

#include <functional>
#include <string_view>
#include <vector>

#include "platform/notifications/UserNotificationCenter.h"
#include "platform/notifications/UserNotificationCenterDelegate.h"
#include "platform/runloop/Queue.h"

namespace zkxtest {

struct RecordingNotificationDelegate : platform::UserNotificationCenterDelegate {
    bool respondsToSelector(std::string_view selector) const override {
        return selector == kDidReceiveResponseSelector;
    }
    void didReceiveNotificationResponse(const platform::UserNotificationResponse& response,
                                        std::function<void()> completion) override {
        responses.push_back(response);
        onMainQueue = platform::Queue::main().isCurrent();
        if (callsCompletion) completion();
    }
    std::vector<platform::UserNotificationResponse> responses;
    bool onMainQueue = false;
    bool callsCompletion = true;
};

}  // namespace zkxtest
