/*
 * Announces changes of a command's enabled flag and runs the handlers of a chosen command; the
 * notification does not say which command changed.
 */
#include "platform/services/RemoteCommandCenter.h"

#include "platform/notifications/NotificationCenter.h"

namespace platform {

void RemoteCommand::setEnabled(bool enabled) {
    // Setting the same value again posts nothing.
    if (enabled == enabled_) return;
    enabled_ = enabled;
    NotificationCenter::defaultCenter().post(RemoteCommandCenter::kDidChangeNotification);
}

RemoteCommand::Status RemoteCommand::choose() {
    if (!enabled_ || targets_.empty()) return Status::CommandFailed;
    auto status = Status::Success;
    // A copy: a handler may change the targets.
    const auto targets = targets_;
    // A failing handler does not stop the later ones, and an empty handler counts as Success.
    // Answers of Success, NoSuchContent and CommandFailed give NoSuchContent.
    for (const auto& [name, handler] : targets) {
        const auto answer = handler ? handler() : Status::Success;
        if (status == Status::Success) status = answer;
    }
    return status;
}

std::shared_ptr<RemoteCommandCenter> RemoteCommandCenter::sharedCommandCenter() {
    return SharedInstance<RemoteCommandCenter>::get([] { return std::make_shared<RemoteCommandCenter>(); });
}

}  // namespace platform
