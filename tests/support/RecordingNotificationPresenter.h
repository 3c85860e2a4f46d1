#pragma once
// A presenter of the user-notification centre for tests: it records what the centre hands it to show,
// in order. Main queue, as the centre calls it.

#include <vector>

#include "platform/notifications/UserNotificationCenter.h"
#include "platform/notifications/UserNotificationPresenter.h"

namespace zkxtest {

struct RecordingNotificationPresenter : platform::UserNotificationPresenter {
    void present(const platform::UserNotification& notification) override { shown.push_back(notification); }
    std::vector<platform::UserNotification> shown;
};

}  // namespace zkxtest
