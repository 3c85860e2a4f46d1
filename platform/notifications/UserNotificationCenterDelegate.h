#pragma once
// Told when a notification comes due while the application runs, and when the user answers a
// delivered notification (UserNotificationCenter.h). The application delegate becomes the centre's
// delegate at launch. Both operations are optional and called on the main queue; the receiver must
// call `completion` once its work is done (the centre stops a debug build that lets it go uncalled):
//
//   willPresentNotification ("userNotificationCenter:willPresentNotification:withCompletionHandler:"):
//       the notification has just come due; the completion says how the person is shown it. Options
//       of none keep it from them: it is not shown and not kept for an answer (the application dealt
//       with it itself). A centre whose delegate does not implement it shows every notification.
//   didReceiveNotificationResponse
//       ("userNotificationCenter:didReceiveNotificationResponse:withCompletionHandler:"): the person
//       opened a delivered notification.

#include <functional>

#include "platform/Protocol.h"

namespace platform {

struct UserNotification;
struct UserNotificationResponse;

class UserNotificationCenterDelegate : public Protocol {
public:
    static constexpr const char* kWillPresentSelector =
        "userNotificationCenter:willPresentNotification:withCompletionHandler:";
    static constexpr const char* kDidReceiveResponseSelector =
        "userNotificationCenter:didReceiveNotificationResponse:withCompletionHandler:";

    // How a notification that comes due is shown, as flags; none is 0.
    enum PresentationOptions : unsigned {
        PresentationBadge = 1,
        PresentationSound = 2,
        PresentationAlert = 4
    };

    virtual void willPresentNotification(const UserNotification& notification,
                                         std::function<void(unsigned options)> completion) {}
    virtual void didReceiveNotificationResponse(const UserNotificationResponse& response,
                                                std::function<void()> completion) {}
};

}  // namespace platform
