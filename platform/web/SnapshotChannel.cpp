#include "platform/web/SnapshotChannel.h"

namespace web {

void SnapshotChannel::publish(std::uint64_t seq, std::shared_ptr<const std::string> json,
                              std::shared_ptr<const std::string> changes) {
    {
        std::lock_guard lock(mutex_);
        latest_ = {seq, std::move(json)};
        // Changes that do not follow the last kept ones cannot be laid over them.
        if (!changes || (!changes_.empty() && changes_.back().seq + 1 != seq)) changes_.clear();
        if (changes) changes_.push_back({seq, std::move(changes)});
        if (changes_.size() > kKeptChanges) changes_.pop_front();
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

SnapshotChannel::Update SnapshotChannel::updateAfter(std::uint64_t after,
                                                     std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return closed_ || (latest_.json && latest_.seq > after); });
    if (closed_ || !latest_.json || latest_.seq <= after) return {};
    Update update{.seq = latest_.seq, .messages = {}};
    if (after > 0 && !changes_.empty() && changes_.front().seq <= after + 1 &&
        changes_.back().seq == latest_.seq) {
        for (const auto& change : changes_) {
            if (change.seq > after) update.messages.push_back(change.json);
        }
    } else {
        update.messages.push_back(latest_.json);
    }
    return update;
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
