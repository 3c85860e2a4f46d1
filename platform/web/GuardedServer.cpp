#include "platform/web/GuardedServer.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Log.h"
#include "platform/web/RequestRules.h"
#include "platform/web/Token.h"

namespace web {

namespace {

using Clock = std::chrono::steady_clock;

// The longest method a request line may start with ("OPTIONS" is 7).
constexpr std::size_t kLongestMethod = 16;

// What the thread serving a request learns of it while cpp-httplib has it.
struct Exchange {
    // Its line and headers were read whole (not so when the server answered 400 or 414 itself).
    bool headRead = false;
    // Its answer closes the connection: the connection must not go back to the gate.
    bool closesConnection = false;
};
thread_local Exchange exchange;

// Whether `request` was read whole, its body included: only then is what follows it on the
// connection the next request. A body goes unread when its request is refused before it, or when
// its method takes none (a GET's); one sent in chunks counts as unread, as the page sends none.
bool readWhole(const httplib::Request& request) {
    if (!exchange.headRead || request.has_header("Transfer-Encoding")) return false;
    if (!request.has_header("Content-Length")) return true;
    const auto length = declaredLength(request.get_header_value("Content-Length"));
    return length && *length == request.body.size();
}

// Waits until `socket` is ready for `events` before `until`; false once it has passed (also when
// bytes keep coming: a client sending its request a byte at a time gets no more time for it), or on
// an error.
bool waitFor(int socket, short events, Clock::time_point until) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) return false;
        pollfd entry{socket, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(std::min<long long>(left, 60000)));
        if (ready > 0) return (entry.revents & (events | POLLHUP | POLLERR)) != 0;
        if (ready < 0 && errno != EINTR) return false;
    }
}

std::string addressText(const sockaddr_storage& address, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
        port = ntohs(in.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
        port = ntohs(in6.sin6_port);
    }
    return text;
}

// A connection whose reads must all be done by the deadline of the request being read. The bytes
// the gate read of the request come first.
class DeadlineStream final : public httplib::Stream {
public:
    DeadlineStream(int socket, std::string head, Clock::time_point readDeadline,
                   std::chrono::milliseconds writeTime)
        : socket_(socket), readDeadline_(readDeadline), writeTime_(writeTime), buffer_(std::move(head)) {}

    // Whether a read failed because the request's time was up: the server may have answered it
    // 400 and would otherwise read on.
    bool ranOutOfTime() const { return ranOutOfTime_; }

    // What was received past the request read: the start of the connection's next request, sent
    // before this one was answered.
    std::string unread() && {
        buffer_.erase(0, begin_);
        return std::move(buffer_);
    }

    bool is_readable() const override {
        return hasBufferedBytes() || waitFor(socket_, POLLIN, readDeadline_);
    }
    bool is_writable() const override { return waitFor(socket_, POLLOUT, Clock::now() + writeTime_); }

    ssize_t read(char* bytes, size_t size) override {
        if (!hasBufferedBytes()) {
            if (!waitFor(socket_, POLLIN, readDeadline_)) {
                ranOutOfTime_ = Clock::now() >= readDeadline_;
                return -1;
            }
            buffer_.resize(kReadSize);
            begin_ = 0;
            ssize_t got;
            do {
                got = ::recv(socket_, buffer_.data(), buffer_.size(), 0);
            } while (got < 0 && errno == EINTR);
            buffer_.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
            if (got <= 0) return got;
        }
        const std::size_t taken = std::min(size, buffer_.size() - begin_);
        std::copy_n(buffer_.data() + begin_, taken, bytes);
        begin_ += taken;
        return static_cast<ssize_t>(taken);
    }

    ssize_t write(const char* bytes, size_t size) override {
        if (!is_writable()) return -1;
        ssize_t sent;
        do {
            sent = ::send(socket_, bytes, size, MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        return sent;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            ip = addressText(address, port);
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            ip = addressText(address, port);
    }

    socket_t socket() const override { return socket_; }

private:
    static constexpr std::size_t kReadSize = 4096;

    bool hasBufferedBytes() const { return begin_ < buffer_.size(); }

    int socket_;
    Clock::time_point readDeadline_;
    std::chrono::milliseconds writeTime_;
    bool ranOutOfTime_ = false;
    // Received, read from begin_ on.
    std::string buffer_;
    std::size_t begin_ = 0;
};

void closeSocket(int socket) {
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

// Answers without a body and closes, never waiting for the client.
void answerAndClose(int socket, std::string_view answer) {
    ::send(socket, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    closeSocket(socket);
}

// An answer without a body that closes its connection.
std::string emptyAnswer(std::string_view statusLine, const httplib::Headers& headers) {
    std::string answer = "HTTP/1.1 " + std::string(statusLine) + "\r\n";
    for (const auto& [name, value] : headers) answer += name + ": " + value + "\r\n";
    return answer + "Connection: close\r\nContent-Length: 0\r\n\r\n";
}

enum class Verdict { Pending, Refuse, Serve };

// What the start of a request, `head`, says of its path: whether it starts with `prefix`, or
// whether that is not known yet. Only what tells nothing of the prefix refuses early (a method of
// other than capital letters, a path shorter than the prefix); the prefix itself is compared once
// all of its bytes are there, in constant time.
Verdict requestLineVerdict(std::string_view head, std::string_view prefix) {
    const auto space = head.find(' ');
    const std::string_view method = head.substr(0, space);
    if (method.size() > kLongestMethod || (space == 0) ||
        !std::all_of(method.begin(), method.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        return Verdict::Refuse;
    if (space == std::string_view::npos) return Verdict::Pending;
    const std::string_view path = head.substr(space + 1);
    const auto end = path.find_first_of(" \r\n");
    if (end != std::string_view::npos && end < prefix.size()) return Verdict::Refuse;
    if (path.size() < prefix.size()) return Verdict::Pending;
    return sameSecret(path.substr(0, prefix.size()), prefix) ? Verdict::Serve : Verdict::Refuse;
}

}  // namespace

// A connection waiting for (the rest of) its next request line.
struct GuardedServer::Waiting {
    int socket = -1;
    // What has come of the request so far.
    std::string head;
    // Requests the connection may still make, this one included.
    std::size_t requestsLeft = 1;
    // Closed when its request line has not passed by then (set by the gate).
    Clock::time_point until{};
};

// The gate's thread and the threads that serve requests: the server's task queue, made anew for
// each listen.
class GuardedServer::Connections final : public httplib::TaskQueue {
public:
    explicit Connections(GuardedServer& server)
        : server_(server), wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        for (std::size_t i = 0; i < server.limits_.connections; ++i)
            workers_.emplace_back([this] { work(); });
        gate_ = std::thread([this] { watch(); });
    }

    ~Connections() override {
        shutdown();
        if (wakeFd_ >= 0) ::close(wakeFd_);
    }

    // The accept loop's job for a new connection: run at once, on its thread, with `arriving` set,
    // so that process_and_close_socket hands the connection to the gate.
    void enqueue(std::function<void()> job) override {
        arriving = this;
        job();
        arriving = nullptr;
    }

    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            stopping_ = true;
        }
        wakeGate();
        jobsReady_.notify_all();
        gate_.join();
        for (auto& worker : workers_) worker.join();
        for (const auto& waiting : arrived_) closeSocket(waiting.socket);
        arrived_.clear();
    }

    // Hands a connection to the gate, to wait for its next request line.
    void wait(Waiting waiting) {
        const int socket = waiting.socket;
        bool taken = false;
        {
            std::lock_guard lock(mutex_);
            if (!stopping_) {
                arrived_.push_back(std::move(waiting));
                taken = true;
            }
        }
        if (taken) {
            wakeGate();
        } else {
            closeSocket(socket);
        }
    }

    // Set on the accept loop's thread while it hands over a connection.
    static thread_local Connections* arriving;

private:
    void wakeGate() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
    }

    // The gate's thread: watches the waiting connections until each has shown its request line, gone
    // or passed its time.
    void watch() {
        std::vector<Waiting> watched;
        std::vector<pollfd> polled;
        for (;;) {
            std::deque<Waiting> arrived;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) break;
                arrived.swap(arrived_);
            }
            const auto now = Clock::now();
            for (auto& waiting : arrived) {
                // A connection back from a request may have sent its next one already.
                if (!waiting.head.empty() && !judge(waiting)) continue;
                if (watched.size() >= server_.limits_.waiting) {
                    platform::logDebug(
                        "web renderer: closed the connection waiting the longest to make room");
                    closeSocket(watched.front().socket);
                    watched.erase(watched.begin());
                }
                waiting.until = now + server_.limits_.idle;
                watched.push_back(std::move(waiting));
            }
            auto next = Clock::time_point::max();
            std::erase_if(watched, [&](const Waiting& waiting) {
                if (waiting.until > now) {
                    next = std::min(next, waiting.until);
                    return false;
                }
                closeSocket(waiting.socket);
                return true;
            });
            polled.assign(1, {wakeFd_, POLLIN, 0});
            for (const auto& waiting : watched) polled.push_back({waiting.socket, POLLIN, 0});
            const int timeout =
                next == Clock::time_point::max()
                    ? -1
                    : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
            if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR) {
                platform::log("web renderer: waiting for requests failed: %s", std::strerror(errno));
                break;
            }
            if (polled[0].revents) {
                std::uint64_t count = 0;
                [[maybe_unused]] const auto read = ::read(wakeFd_, &count, sizeof count);
            }
            // The polled entries follow `watched` one to one.
            std::vector<Waiting> kept;
            for (std::size_t i = 0; i < watched.size(); ++i) {
                if (!polled[i + 1].revents || look(watched[i])) kept.push_back(std::move(watched[i]));
            }
            watched.swap(kept);
        }
        for (const auto& waiting : watched) closeSocket(waiting.socket);
    }

    // Reads what came of a readable connection's request line, no further than the prefix could
    // reach, and judges it; false once the connection has left the gate: served, refused or gone.
    bool look(Waiting& waiting) {
        const std::size_t needed = kLongestMethod + 1 + server_.pathPrefix_.size();
        std::array<char, 256> bytes{};
        const std::size_t wanted = std::min(bytes.size(), needed - std::min(needed, waiting.head.size()));
        ssize_t got;
        do {
            got = ::recv(waiting.socket, bytes.data(), std::max<std::size_t>(wanted, 1), MSG_DONTWAIT);
        } while (got < 0 && errno == EINTR);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
            closeSocket(waiting.socket);
            return false;
        }
        if (got > 0) waiting.head.append(bytes.data(), static_cast<std::size_t>(got));
        return judge(waiting);
    }

    // Acts on what came of a connection's request line; false once the connection has left the
    // gate: served or refused.
    bool judge(Waiting& waiting) {
        switch (requestLineVerdict(waiting.head, server_.pathPrefix_)) {
            case Verdict::Pending:
                return true;
            case Verdict::Refuse:
                answerAndClose(waiting.socket, server_.notFound_);
                return false;
            case Verdict::Serve:
                break;
        }
        std::unique_lock lock(mutex_);
        // Never waits for a free thread: there are as many threads as requests may be taken.
        if (stopping_ || taken_ >= workers_.size()) {
            lock.unlock();
            answerAndClose(waiting.socket, server_.busy_);
            return false;
        }
        ++taken_;
        jobs_.push_back(std::move(waiting));
        lock.unlock();
        jobsReady_.notify_one();
        return false;
    }

    void work() {
        for (;;) {
            Waiting job;
            {
                std::unique_lock lock(mutex_);
                jobsReady_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            server_.serve(*this, std::move(job));
            std::lock_guard lock(mutex_);
            --taken_;
        }
    }

    GuardedServer& server_;
    const int wakeFd_;
    std::mutex mutex_;
    std::condition_variable jobsReady_;
    std::deque<Waiting> arrived_;  // guarded by mutex_: handed to the gate, not yet watched
    std::deque<Waiting> jobs_;     // guarded by mutex_: passed the gate, for a free thread
    std::size_t taken_ = 0;        // guarded by mutex_: requests given to a thread
    bool stopping_ = false;        // guarded by mutex_
    std::vector<std::thread> workers_;
    std::thread gate_;
};

thread_local GuardedServer::Connections* GuardedServer::Connections::arriving = nullptr;

GuardedServer::GuardedServer(Limits limits, std::string pathPrefix)
    : limits_(limits), pathPrefix_(std::move(pathPrefix)) {
    new_task_queue = [this] { return new Connections(*this); };
    set_default_headers({});
    set_post_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        if (!readWhole(request) && response.get_header_value("Connection") != "close")
            response.set_header("Connection", "close");
        exchange.closesConnection = response.get_header_value("Connection") == "close";
    });
}

GuardedServer& GuardedServer::set_default_headers(httplib::Headers headers) {
    notFound_ = emptyAnswer("404 Not Found", headers);
    busy_ = emptyAnswer("503 Service Unavailable", headers);
    httplib::Server::set_default_headers(std::move(headers));
    return *this;
}

int GuardedServer::bindListening(const std::string& host, int port) {
    const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
    // Listening again on a listening socket changes its backlog only.
    if (bound > 0) ::listen(svr_sock_, SOMAXCONN);
    return bound;
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
    auto* connections = Connections::arriving;
    if (!connections) {
        closeSocket(sock);
        return false;
    }
    connections->wait(
        {.socket = sock, .head = {}, .requestsLeft = std::max<std::size_t>(keep_alive_max_count_, 1)});
    return true;
}

void GuardedServer::serve(Connections& connections, Waiting waiting) {
    if (svr_sock_ == INVALID_SOCKET) {
        closeSocket(waiting.socket);
        return;
    }
    // A stream per request, which hands what came after the request to the next one.
    DeadlineStream stream(waiting.socket, std::move(waiting.head), Clock::now() + limits_.request,
                          limits_.request);
    bool closed = false;
    const bool last = waiting.requestsLeft <= 1;
    exchange = {};
    const bool served =
        process_request(stream, last, closed, [](httplib::Request&) { exchange.headRead = true; });
    if (!served || closed || last || exchange.closesConnection || stream.ranOutOfTime() ||
        svr_sock_ == INVALID_SOCKET) {
        closeSocket(waiting.socket);
        return;
    }
    connections.wait({.socket = waiting.socket,
                      .head = std::move(stream).unread(),
                      .requestsLeft = waiting.requestsLeft - 1});
}

}  // namespace web
