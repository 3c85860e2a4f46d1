#include "platform/web/SnapshotChannel.h"

namespace web {

void SnapshotChannel::publish(std::uint64_t seq, std::shared_ptr<const std::string> json) {
    {
        std::lock_guard lock(mutex_);
        latest_ = {seq, std::move(json)};
    }
    changed_.notify_all();
}

SnapshotChannel::Snapshot SnapshotChannel::latest() const {
    std::lock_guard lock(mutex_);
    return latest_;
}

SnapshotChannel::Snapshot SnapshotChannel::waitAfter(std::uint64_t after,
                                                     std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return closed_ || (latest_.json && latest_.seq > after); });
    return latest_;
}

void SnapshotChannel::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

bool SnapshotChannel::isClosed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

}  // namespace web
