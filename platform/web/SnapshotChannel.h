#pragma once
// Hands the main thread's snapshots to the server threads, with a growing sequence number: each
// whole and, but for the first, as its changes since the one before (Snapshotter.h), immutable. The
// whole one is written by the first reader that needs it, on that reader's thread, and then kept
// with it. Readers wait for a snapshot newer than the one they have, for a time, or until the
// channel closes (the renderer stops and the page gets "bye"). The changes of the last
// kKeptChanges snapshots are kept, so that a reader a few snapshots behind catches up with them.
//
// Thread-safe; nothing throws but std::bad_alloc.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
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

    // Writes a snapshot's whole JSON; it may run on any thread.
    using Writer = std::function<std::string()>;

    // `changes`: what changed since snapshot seq - 1; none for the first.
    void publish(std::uint64_t seq, Writer whole, std::shared_ptr<const std::string> changes = nullptr);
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
    // A snapshot's whole JSON, written once, when first asked for.
    class Whole {
    public:
        explicit Whole(Writer writer) : writer_(std::move(writer)) {}
        std::shared_ptr<const std::string> text() const;

    private:
        Writer writer_;
        mutable std::once_flag once_;
        mutable std::shared_ptr<const std::string> text_;
    };
    struct Latest {
        std::uint64_t seq = 0;
        std::shared_ptr<const Whole> whole;
    };
    Latest waitLatest(std::unique_lock<std::mutex>& lock, std::uint64_t after,
                      std::chrono::milliseconds timeout) const;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Latest latest_;
    // The changes of the latest snapshots, the last one's last.
    std::deque<Snapshot> changes_;
    bool closed_ = false;
};

}  // namespace web
