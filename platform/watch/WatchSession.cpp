/*
 * Makes a reply go out once: copies share one State, whose send function is taken by the first
 * call or, failing that, used by the destructor.
 */
#include "platform/watch/WatchSession.h"

#include <mutex>

#include "platform/localsocket/LocalSocketServer.h"
#include "platform/watch/SocketWatchSession.h"

namespace platform {

struct WatchReply::State {
    explicit State(Send send) : send(std::move(send)) {}
    ~State() {
        try {
            // Needs no lock: the last copy is gone, so no call can be running.
            if (send) send(std::nullopt);
        } catch (...) {
            // Allocation failure: the peer's own time-out is all that is left.
        }
    }
    std::mutex mutex;
    Send send;  // guarded by mutex; empty once used
};

WatchReply::WatchReply(Send send) : state_(std::make_shared<State>(std::move(send))) {}

void WatchReply::operator()(nlohmann::json reply) const {
    Send send;
    {
        std::lock_guard lock(state_->mutex);
        // Taken under the lock, so only one of two racing calls gets it, but run after it.
        send = std::move(state_->send);
        // A moved-from std::function need not be empty, so it is cleared explicitly.
        state_->send = nullptr;
    }
    if (send) send(std::move(reply));
}

std::shared_ptr<WatchSession> WatchSession::defaultSession() {
    return SharedInstance<WatchSession>::get(
        [] { return std::make_shared<SocketWatchSession>(LocalSocketServer::runtimePath("watch.sock")); });
}

}  // namespace platform
