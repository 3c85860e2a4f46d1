#pragma once
// Told when the user answers a delivered notification (UserNotificationCenter.h). The application
// delegate becomes the centre's delegate at launch. Optional: didReceiveNotificationResponse
// ("userNotificationCenter:didReceiveNotificationResponse:withCompletionHandler:"), called on the
// main queue; the receiver must call `completion` once its work is done (the centre stops a debug
// build that lets it go uncalled).

#include <functional>

#include "platform/Protocol.h"

namespace platform {

struct UserNotificationResponse;

class UserNotificationCenterDelegate : public Protocol {
public:
    static constexpr const char* kDidReceiveResponseSelector =
        "userNotificationCenter:didReceiveNotificationResponse:withCompletionHandler:";

    virtual void didReceiveNotificationResponse(const UserNotificationResponse& response,
                                                std::function<void()> completion) {}
};

}  // namespace platform
