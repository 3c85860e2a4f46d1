/*
 * Passes snapshots from a publisher to waiting readers under one mutex and condition variable.
 * publish replaces the latest snapshot and extends or restarts the run of changes. Readers sleep
 * in waitLatest, copy what they need under the lock, and ask for the whole text after releasing
 * it. close wakes them as well, and nothing here reopens the channel.
 */
#include "platform/web/SnapshotChannel.h"

namespace web {

std::shared_ptr<const std::string> SnapshotChannel::Whole::text() const {
    // Readers arriving together wait for one writing; if the writer throws, the flag stays unset
    // and the next reader tries again.
    std::call_once(once_, [this] { text_ = std::make_shared<const std::string>(writer_()); });
    return text_;
}

void SnapshotChannel::publish(std::uint64_t seq, Writer whole, std::shared_ptr<const std::string> changes) {
    {
        std::lock_guard lock(mutex_);
        latest_ = {seq, std::make_shared<const Whole>(std::move(whole))};
        // Changes that do not follow the last kept ones cannot be laid over them.
        if (!changes || (!changes_.empty() && changes_.back().seq + 1 != seq)) changes_.clear();
        if (changes) changes_.push_back({seq, std::move(changes)});
        if (changes_.size() > kKeptChanges) changes_.pop_front();
    }
    changed_.notify_all();
}

SnapshotChannel::Latest SnapshotChannel::waitLatest(std::unique_lock<std::mutex>& lock, std::uint64_t after,
                                                    std::chrono::milliseconds timeout) const {
    // The wait releases the lock. After a timeout the latest may be no newer than `after`, so
    // updateAfter compares again.
    changed_.wait_for(lock, timeout, [&] { return closed_ || (latest_.whole && latest_.seq > after); });
    return latest_;
}

// The whole snapshots are written outside the lock, so that publishing never waits for a writing.

SnapshotChannel::Snapshot SnapshotChannel::latest() const {
    std::unique_lock lock(mutex_);
    const Latest latest = latest_;
    lock.unlock();
    return {latest.seq, latest.whole ? latest.whole->text() : nullptr};
}

SnapshotChannel::Snapshot SnapshotChannel::waitAfter(std::uint64_t after,
                                                     std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    const Latest latest = waitLatest(lock, after, timeout);
    lock.unlock();
    return {latest.seq, latest.whole ? latest.whole->text() : nullptr};
}

SnapshotChannel::Update SnapshotChannel::updateAfter(std::uint64_t after,
                                                     std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    const Latest latest = waitLatest(lock, after, timeout);
    if (closed_ || !latest.whole || latest.seq <= after) return {};
    Update update{.seq = latest.seq, .messages = {}};
    // With `after` 5 and changes 4 to 9 kept, 6 to 9 are sent; were 7 the oldest, 6 would be
    // missing and the whole goes instead.
    if (after > 0 && !changes_.empty() && changes_.front().seq <= after + 1 &&
        changes_.back().seq == latest.seq) {
        for (const auto& change : changes_) {
            if (change.seq > after) update.messages.push_back(change.json);
        }
        return update;
    }
    lock.unlock();
    update.messages.push_back(latest.whole->text());
    return update;
}

void SnapshotChannel::close() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so that a reader between its check and its sleep cannot miss the
        // wake-up.
        closed_ = true;
    }
    changed_.notify_all();
}

bool SnapshotChannel::isClosed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

}  // namespace web
