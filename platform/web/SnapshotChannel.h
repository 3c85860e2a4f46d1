#pragma once
// Hands the main thread's snapshots to the server threads: immutable strings with a growing
// sequence number. Readers wait for a snapshot newer than the one they have, for a time, or until
// the channel closes (the renderer stops and the page gets "bye").
//
// Thread-safe; nothing throws but std::bad_alloc.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace web {

class SnapshotChannel {
public:
    struct Snapshot {
        std::uint64_t seq = 0;
        // None before the first snapshot.
        std::shared_ptr<const std::string> json;
    };

    void publish(std::uint64_t seq, std::shared_ptr<const std::string> json);
    Snapshot latest() const;
    // The latest snapshot once it is newer than `after`, or the latest when `timeout` passed or the
    // channel closed first.
    Snapshot waitAfter(std::uint64_t after, std::chrono::milliseconds timeout) const;
    void close();
    bool isClosed() const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Snapshot latest_;
    bool closed_ = false;
};

}  // namespace web
