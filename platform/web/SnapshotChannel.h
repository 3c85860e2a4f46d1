#pragma once
// Hands the main thread's snapshots to the server threads: immutable strings with a growing
// sequence number, each whole and, but for the first, as its changes since the one before
// (Snapshotter.h). Readers wait for a snapshot newer than the one they have, for a time, or until
// the channel closes (the renderer stops and the page gets "bye"). The changes of the last
// kKeptChanges snapshots are kept, so that a reader a few snapshots behind catches up with them.
//
// Thread-safe; nothing throws but std::bad_alloc.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace web {

class SnapshotChannel {
public:
    static constexpr std::size_t kKeptChanges = 32;

    struct Snapshot {
        std::uint64_t seq = 0;
        // None before the first snapshot.
        std::shared_ptr<const std::string> json;
    };

    // `changes`: what changed since snapshot seq - 1; none for the first.
    void publish(std::uint64_t seq, std::shared_ptr<const std::string> json,
                 std::shared_ptr<const std::string> changes = nullptr);
    Snapshot latest() const;
    // The latest snapshot once it is newer than `after`, or the latest when `timeout` passed or the
    // channel closed first.
    Snapshot waitAfter(std::uint64_t after, std::chrono::milliseconds timeout) const;

    // What brings a reader that has snapshot `after` to the latest, once there is a newer one (or
    // `timeout` passed, or the channel closed: then nothing): the changes of every snapshot since, in
    // order, or the latest whole when some of them are no longer kept (or `after` is 0).
    struct Update {
        std::uint64_t seq = 0;
        std::vector<std::shared_ptr<const std::string>> messages;
    };
    Update updateAfter(std::uint64_t after, std::chrono::milliseconds timeout) const;

    void close();
    bool isClosed() const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Snapshot latest_;
    // The changes of the latest snapshots, the last one's last.
    std::deque<Snapshot> changes_;
    bool closed_ = false;
};

}  // namespace web
