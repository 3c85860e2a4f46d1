#pragma once
// How a second start of the program reaches the running instance: `orbelin --open URL` and
// `orbelin --shortcut TYPE` over $XDG_RUNTIME_DIR/orbelin/control.sock (LocalSocketServer.h: mode
// 0600 in a 0700 folder, peers of our own user only). One request a line, one answer a line:
//
//   {"open":"URL"}             ->  {"handled":true|false}
//   {"shortcut":"TYPE"}        ->  {"handled":false,"error":"why"}  (also for a request refused)
//
// The request is outside input and is checked before anything sees it: a JSON object with exactly
// one of the two members, a text of 1 to kMaximumText bytes, printable ASCII without blanks (a link's
// own escapes stay as they are). The handler runs on the main queue; the answer goes back from there.
//
//   auto control = ControlSocket::listen(path, [](const ControlSocket::Request& r) { ... return answer; });
//   auto outcome = ControlSocket::send(path, {ControlSocket::Request::Kind::Open, url});
//
// listen() and the object's operations: main thread; send(): any thread, blocking at most the time it
// is given. Nothing throws but std::bad_alloc and std::system_error when the server's thread cannot
// start.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/localsocket/LocalSocketServer.h"

namespace platform {

class ControlSocket : public std::enable_shared_from_this<ControlSocket> {
public:
    static constexpr std::size_t kMaximumText = 4096;

    struct Request {
        enum class Kind { Open, Shortcut };
        Kind kind = Kind::Open;
        std::string value;
    };
    struct Answer {
        bool handled = false;
        // Why the request was refused or failed; empty otherwise.
        std::string error;
    };
    using Handler = std::function<Answer(const Request& request)>;

    // $XDG_RUNTIME_DIR/orbelin/control.sock; none without a runtime folder.
    static std::optional<std::filesystem::path> defaultPath();

    // The request a line holds; none, with the reason in `why`, when it breaks the rules above.
    static std::optional<Request> parseRequest(std::string_view line, std::string* why = nullptr);
    static std::string requestLine(const Request& request);

    // Listens at `path`; none, with the reason in `why`, when it cannot (another instance listens).
    static std::shared_ptr<ControlSocket> listen(const std::filesystem::path& path, Handler handler,
                                                 std::string* why = nullptr);

    // The requests received so far (handed to the main queue or answered as refused).
    std::size_t received() const;
    // Blocks until more than `count` requests were received, at most `timeout`; whether they were.
    // The main queue must then run for the handler to see them.
    bool waitUntilReceivedMoreThan(std::size_t count, std::chrono::milliseconds timeout) const;

    struct Outcome {
        enum class Status { Answered, NoInstance, Failed };
        Status status = Status::Failed;
        Answer answer;
        // Why there was no answer.
        std::string why;
    };
    // Whether an instance of our user listens at `path`.
    static bool instanceListens(const std::filesystem::path& path);
    // Sends one request to the instance at `path` and waits at most `timeout` for its answer.
    static Outcome send(const std::filesystem::path& path, const Request& request,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    explicit ControlSocket(Handler handler) : handler_(std::move(handler)) {}
    void receivedLine(LocalSocketServer::ConnectionId peer, const std::string& line);
    void countReceived();

    Handler handler_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::size_t received_ = 0;  // guarded by mutex_
    // Last, so that its thread, which counts what it receives, ends first.
    std::unique_ptr<LocalSocketServer> server_;
};

}  // namespace platform
