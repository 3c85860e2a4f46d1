#pragma once
// Shows the notifications that the user-notification centre (UserNotificationCenter.h) delivers to
// the person at the machine, for instance on the desktop. The centre keeps what it delivered either
// way; a presenter only makes it seen. When the person opens a shown notification, the presenter
// tells the centre (UserNotificationCenter::openDeliveredNotification), which answers the
// application's delegate.
//
// The centre calls present() on the main queue; it must not block.

namespace platform {

struct UserNotification;

class UserNotificationPresenter {
public:
    virtual ~UserNotificationPresenter() = default;

    virtual void present(const UserNotification& notification) = 0;
};

}  // namespace platform
