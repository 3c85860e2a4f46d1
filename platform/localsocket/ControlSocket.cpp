/*
 * Carries one-line JSON requests from a second process to the running instance and the answers
 * back. On the listening side a line arrives on the server's thread, is parsed there, and only a
 * valid request goes on to the handler on the main queue; a refused one is answered at once. On
 * the sending side send() repeats sendOnce() under a single deadline while the instance drops the
 * connection. Both sides share the member names and the JSON writing rules, and a counter guarded
 * by the mutex lets a waiter learn that requests have come in.
 */
#include "platform/localsocket/ControlSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/Log.h"
#include "platform/localsocket/LineBuffer.h"
#include "platform/runloop/Queue.h"
#include "platform/text/BoundedJson.h"

namespace platform {

namespace {

constexpr const char* kOpen = "open";
constexpr const char* kShortcut = "shortcut";
// An answer is a short line; anything longer is no answer of ours.
constexpr std::size_t kMaximumAnswer = 2 * ControlSocket::kMaximumText;

// The constant false lets a check set the reason and return in one statement.
bool refuse(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return false;
}

bool acceptableText(const std::string& text, std::string* why) {
    if (text.empty()) return refuse(why, "the text is empty");
    if (text.size() > ControlSocket::kMaximumText)
        return refuse(why,
                      "the text is longer than " + std::to_string(ControlSocket::kMaximumText) + " bytes");
    // The two comparisons cover both signednesses of char: the byte 0xC3 is -61 where char is
    // signed and fails the first, or 195 where it is unsigned and fails the second. DEL (0x7F)
    // lies just above '~'.
    for (const char c : text)
        if (c <= ' ' || c > '~')
            return refuse(why, "the text holds a blank, a control or a non-ASCII character");
    return true;
}

std::string answerLine(const ControlSocket::Answer& answer) {
    nlohmann::json line = {{"handled", answer.handled}};
    if (!answer.error.empty()) line["error"] = answer.error;
    // Without indentation, and with control characters escaped, the dump has no raw line break
    // that would cut the answer in two. Invalid UTF-8 in the error is replaced, where the default
    // error handler would throw.
    return line.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

// Writes all of `bytes`; false when the peer is gone (no SIGPIPE then, whatever the process does with it).
bool sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // A stream socket may take only part of the bytes; the loop goes on with the rest.
        const auto written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

std::optional<std::filesystem::path> ControlSocket::defaultPath() {
    return LocalSocketServer::runtimePath("control.sock");
}

std::optional<ControlSocket::Request> ControlSocket::parseRequest(std::string_view line, std::string* why) {
    // The 64 spare bytes hold the JSON around the text: {"shortcut":""} takes 15, so a text of
    // 4096 bytes without escapes makes a line of 4111, below the limit of 4160.
    if (line.size() > kMaximumText + 64) {
        refuse(why, "the request is too long");
        return std::nullopt;
    }
    // A line that yields no JSON value becomes null, which is not an object, and so gets the same
    // refusal as a wrong shape.
    const auto json = parseBoundedJson(line).value_or(nullptr);
    if (!json.is_object() || json.size() != 1) {
        refuse(why, "a request is an object with one member, \"open\" or \"shortcut\"");
        return std::nullopt;
    }
    // The size check above guarantees that there is a first member to read.
    const auto member = json.begin();
    const std::string key = member.key();
    const auto& value = member.value();
    if ((key != kOpen && key != kShortcut) || !value.is_string()) {
        refuse(why,
               "a request is an object with one member, \"open\" or \"shortcut\", whose value is a text");
        return std::nullopt;
    }
    Request request{key == kOpen ? Request::Kind::Open : Request::Kind::Shortcut, value.get<std::string>()};
    std::string problem;
    if (!acceptableText(request.value, &problem)) {
        refuse(why, std::string(key == kOpen ? "the link" : "the shortcut type") + ": " + problem);
        return std::nullopt;
    }
    return request;
}

// Does not check the value; the receiving side does that in parseRequest(). The line end is left
// to the caller.
std::string ControlSocket::requestLine(const Request& request) {
    return nlohmann::json{{request.kind == Request::Kind::Open ? kOpen : kShortcut, request.value}}.dump(
        -1, ' ', true, nlohmann::json::error_handler_t::replace);
}

std::shared_ptr<ControlSocket> ControlSocket::listen(const std::filesystem::path& path, Handler handler,
                                                     std::string* why) {
    // The object must be owned by a shared_ptr for weak_from_this() in receivedLine() to work; the
    // constructor is private, which rules out std::make_shared.
    std::shared_ptr<ControlSocket> control(new ControlSocket(std::move(handler)));
    LocalSocketServer::Handlers handlers;
    // The server's thread ends (in its destructor) before the object does.
    handlers.received = [raw = control.get()](LocalSocketServer::ConnectionId peer, std::string line) {
        raw->receivedLine(peer, line);
    };
    control->server_ = LocalSocketServer::listen(path, std::move(handlers), why);
    if (!control->server_) return nullptr;
    return control;
}

void ControlSocket::receivedLine(LocalSocketServer::ConnectionId peer, const std::string& line) {
    // On the server's thread.
    std::string why;
    auto request = parseRequest(line, &why);
    if (!request) {
        platform::log("ControlSocket: refused a request: %s", why.c_str());
        server_->send(peer, answerLine({false, why}));
        countReceived();
        return;
    }
    // Holds only a weak reference, so that a queued request does not keep the object alive; once
    // the object is gone, the request is dropped without calling the handler.
    Queue::main().async([weak = weak_from_this(), peer, request = std::move(*request)] {
        const auto self = weak.lock();
        if (!self) return;
        const auto answer =
            self->handler_ ? self->handler_(request) : Answer{false, "nothing handles requests"};
        // The peer may have left in the meantime; the server looks its id up and then sends
        // nothing.
        self->server_->send(peer, answerLine(answer));
    });
    // Counted only after the request is queued, so that a waiter woken by the count finds it on
    // the main queue.
    countReceived();
}

void ControlSocket::countReceived() {
    {
        std::lock_guard lock(mutex_);
        ++received_;
    }
    changed_.notify_all();
}

std::size_t ControlSocket::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

bool ControlSocket::waitUntilReceivedMoreThan(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The predicate is checked before the first wait too, so a request counted earlier is not
    // missed; on a time-out the result is its last value.
    return changed_.wait_for(lock, timeout, [&] { return received_ > count; });
}

// Connects and hangs up without sending a line, so the probe does not raise the instance's
// received().
bool ControlSocket::instanceListens(const std::filesystem::path& path) {
    const int fd = LocalSocketServer::connect(path);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

namespace {

// One try: connects, sends the request and reads the answer until `deadline`. `dropped` tells that the
// instance closed the connection before an answer came: it had no room for this peer then, and a new
// try may find some.
ControlSocket::Outcome sendOnce(const std::filesystem::path& path, const ControlSocket::Request& request,
                                std::chrono::steady_clock::time_point deadline, bool& dropped) {
    using Outcome = ControlSocket::Outcome;
    Outcome outcome;
    dropped = false;
    std::string why;
    const int fd = LocalSocketServer::connect(path, &why);
    if (fd < 0) {
        // ENOENT means that there is no socket file, ECONNREFUSED that a file is there but nobody
        // listens on it. LocalSocketServer::connect() restores errno after its own clean-up, so
        // the failed connect's code is still readable here.
        const bool nobody = errno == ENOENT || errno == ECONNREFUSED;
        outcome.status = nobody ? Outcome::Status::NoInstance : Outcome::Status::Failed;
        outcome.why = why;
        return outcome;
    }
    // From here on each way out closes the descriptor once: through this lambda, or directly when
    // a line has come.
    const auto fail = [&](std::string reason) {
        ::close(fd);
        outcome.status = Outcome::Status::Failed;
        outcome.why = std::move(reason);
        return outcome;
    };
    const auto droppedHere = [&](std::string reason) {
        dropped = true;
        return fail(std::move(reason));
    };
    if (!sendAll(fd, ControlSocket::requestLine(request) + '\n'))
        return droppedHere("the running instance closed the connection");

    LineBuffer lines(kMaximumAnswer);
    for (;;) {
        // Lines already buffered are taken before waiting for more bytes.
        if (auto line = lines.next()) {
            ::close(fd);
            const auto json = parseBoundedJson(*line).value_or(nullptr);
            if (!json.is_object() || !json.contains("handled") || !json["handled"].is_boolean()) {
                // The status keeps its initial Failed, and `dropped` stays false, so send() does
                // not try again.
                outcome.why = "the running instance gave an answer that is not one";
                return outcome;
            }
            outcome.status = Outcome::Status::Answered;
            outcome.answer.handled = json["handled"].get<bool>();
            if (json.contains("error") && json["error"].is_string()) outcome.answer.error = json["error"];
            return outcome;
        }
        // Computed anew on each turn, so interruptions and partial answers do not extend the wait.
        // The cast cuts fractions off: 0.6 ms left counts as 0 and ends the try.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return fail("the running instance did not answer in time");
        pollfd polled{fd, POLLIN, 0};
        const int ready = ::poll(&polled, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        // After a time-out the next turn finds no time left and reports it.
        if (ready <= 0) continue;
        char buffer[4096];
        const auto count = ::read(fd, buffer, sizeof(buffer));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return droppedHere("the running instance closed the connection without answering");
        if (!lines.append({buffer, static_cast<std::size_t>(count)}))
            return fail("the running instance's answer is too long");
    }
}

}  // namespace

ControlSocket::Outcome ControlSocket::send(const std::filesystem::path& path, const Request& request,
                                           std::chrono::milliseconds timeout) {
    // One deadline for all tries together, not one for each.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // A busy instance refuses a newcomer while all its places are taken: the request goes again, a
    // little later each time, until the deadline.
    auto pause = std::chrono::milliseconds(20);
    for (;;) {
        bool dropped = false;
        auto outcome = sendOnce(path, request, deadline, dropped);
        // Gives up when the pause would reach the deadline, returning the last failure. With a
        // timeout of 100 ms and immediate drops, tries start at about 0, 20 and 60 ms; the next
        // would start at 140 ms and is not made.
        if (!dropped || std::chrono::steady_clock::now() + pause >= deadline) return outcome;
        std::this_thread::sleep_for(pause);
        // Doubles up to the cap: 20, 40, 80, 160, 320, then 500 ms each time.
        pause = std::min<std::chrono::milliseconds>(pause * 2, std::chrono::milliseconds(500));
    }
}

}  // namespace platform
