#pragma once
// The watch link over a Unix socket (LocalSocketServer.h: $XDG_RUNTIME_DIR/orbelin/watch.sock, mode
// 0600 in a 0700 folder, peers of our user only, lines of at most 1 MiB). Each line is one JSON
// object:
//
//   to the peer    {"type":"context","context":{...}}         each published context, and the last one
//                                                              to a peer as it connects
//                  {"type":"reply","id":N,"body":{...}}       the reply to message N
//                  {"type":"reply","id":N,"error":"no reply"} message N went unanswered
//   from the peer  {"type":"message","id":N,"body":{...}}     a message waiting for its reply
//                  {"type":"message","body":{...}}            a message that waits for none
//
// Any other line is ignored. tools/watchctl speaks it for the companion application.
//
// Without a socket path (no runtime folder) the session is unsupported. Messages reach the delegate
// on a serial queue of the session's own. Made with std::make_shared. Threads and errors as
// WatchSession.h says; activate() logs why it could not listen and leaves the session inactive.

#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/localsocket/LocalSocketServer.h"
#include "platform/runloop/Queue.h"
#include "platform/watch/WatchSession.h"

namespace platform {

class SocketWatchSession : public WatchSession, public std::enable_shared_from_this<SocketWatchSession> {
public:
    explicit SocketWatchSession(std::optional<std::filesystem::path> socketPath);
    ~SocketWatchSession() override;

    bool isSupported() const override { return socketPath_.has_value(); }
    void setDelegate(WeakDelegate<WatchSessionDelegate> delegate) override;
    void activate() override;
    nlohmann::json applicationContext() const override;
    std::optional<std::string> updateApplicationContext(const nlohmann::json& context) override;

    // Whether the socket listens.
    bool isActive() const;

private:
    using Peer = LocalSocketServer::ConnectionId;

    void connected(Peer peer);
    // On the session's queue.
    void handle(Peer peer, const std::string& line);

    std::optional<std::filesystem::path> socketPath_;
    Queue queue_;
    mutable std::mutex mutex_;
    WeakDelegate<WatchSessionDelegate> delegate_;        // guarded by mutex_
    nlohmann::json context_ = nlohmann::json::object();  // guarded by mutex_
    bool published_ = false;                             // guarded by mutex_
    std::unique_ptr<LocalSocketServer> server_;          // set once, by activate()
};

}  // namespace platform
