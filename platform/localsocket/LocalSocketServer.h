#pragma once
// A listening Unix socket for the user's own programs (the watch link's companion stand-in, links
// and shortcuts from the desktop), in the user's runtime folder and closed to everybody else:
//
// - the folder $XDG_RUNTIME_DIR/orbelin, made with mode 0700 or, when it exists, taken only when
//   it is a real folder of ours (its mode is then narrowed to 0700);
// - the socket made with mode 0600; a socket left by an instance that is gone is replaced, one that
//   still answers is not (another instance holds it);
// - every peer's user (SO_PEERCRED) must be ours, else it is dropped at once;
// - lines of text in both directions, each at most kMaximumLine bytes: a peer that sends a longer
//   one is dropped; one that does not read what we send and lets kMaximumPending bytes pile up is
//   dropped too, so that nothing ever waits for a peer;
// - at most kMaximumConnections peers at a time, and none of them kept idle: a peer that has sent
//   nothing and been sent nothing for Limits::idle is dropped, and when every place is taken a new
//   peer takes the place of the silent one (it has never sent a line) idle the longest: at once when
//   the newcomer has already sent something, else once that one has been idle for
//   Limits::replaceable; a peer that has sent a request keeps its place. With no place to take, the
//   newcomer has a moment (a quarter of a second, with at most kMaximumConnections waiting) to send
//   its request, which then takes a silent peer's place; else it is refused (closed), and
//   ControlSocket's client tries again until its deadline. Programs that connect and say nothing
//   cannot keep a link or a shortcut out.
//
//   auto server = LocalSocketServer::listen(path, {.received = [](Id peer, std::string line) {...}}, &why);
//   server->send(peer, "{\"type\":\"reply\"}");
//
// A thread of the server's own accepts, reads and writes; the handlers run on it, one at a time, and
// may call send() and broadcast(). send() and broadcast() are thread-safe and never block. The
// destructor stops the thread (call it outside the handlers), closes every connection and removes
// the socket. Nothing throws but std::bad_alloc and std::system_error when the thread cannot start.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class LocalSocketServer {
public:
    using ConnectionId = std::uint64_t;
    struct Handlers {
        // A peer of ours connected. With this handler set, the peer gets no broadcast until admit():
        // the handler can greet it with the state of that moment and miss or repeat no broadcast.
        std::function<void(ConnectionId peer)> connected;
        // One line from a peer, without its end.
        std::function<void(ConnectionId peer, std::string line)> received;
    };

    static constexpr std::size_t kMaximumLine = 1 << 20;
    static constexpr std::size_t kMaximumPending = 8 << 20;
    static constexpr std::size_t kMaximumConnections = 16;

    struct Limits {
        std::chrono::milliseconds idle{30000};
        std::chrono::milliseconds replaceable{1000};
    };

    // $XDG_RUNTIME_DIR/orbelin/<name>; none when XDG_RUNTIME_DIR is not an absolute path.
    static std::optional<std::filesystem::path> runtimePath(std::string_view name);

    // Listens at `path` (its folder made or checked as above); none, with the reason in `why`, when
    // it cannot.
    static std::unique_ptr<LocalSocketServer> listen(const std::filesystem::path& path, Handlers handlers,
                                                     std::string* why = nullptr);
    static std::unique_ptr<LocalSocketServer> listen(const std::filesystem::path& path, Handlers handlers,
                                                     std::string* why, Limits limits);

    // A connected, blocking client socket (close-on-exec) to the server at `path`, whose user must
    // be ours; -1, with the reason in `why` and errno (ENOENT or ECONNREFUSED when nothing listens
    // there, EACCES for a server of another user), when there is none.
    static int connect(const std::filesystem::path& path, std::string* why = nullptr);

    // While alive, the servers take `user` for ours when they check a peer, so that a test sees a
    // client of another user refused without a second account. One at a time.
    class ScopedPeerUserForTesting {
    public:
        explicit ScopedPeerUserForTesting(unsigned user);
        ~ScopedPeerUserForTesting();
        ScopedPeerUserForTesting(const ScopedPeerUserForTesting&) = delete;
        ScopedPeerUserForTesting& operator=(const ScopedPeerUserForTesting&) = delete;
    };

    ~LocalSocketServer();
    LocalSocketServer(const LocalSocketServer&) = delete;
    LocalSocketServer& operator=(const LocalSocketServer&) = delete;

    // Queues `line` and its end for one peer, or for every peer; nothing for a peer that is gone.
    void send(ConnectionId peer, std::string_view line);
    void broadcast(std::string_view line);
    // Queues `firstLine` (when not empty) for a peer and lets broadcasts reach it from then on.
    void admit(ConnectionId peer, std::string_view firstLine = {});

    const std::filesystem::path& path() const { return path_; }

private:
    struct State;
    LocalSocketServer(std::filesystem::path path, std::unique_ptr<State> state);

    std::filesystem::path path_;
    std::unique_ptr<State> state_;
};

}  // namespace platform
