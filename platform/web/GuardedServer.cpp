#include "platform/web/GuardedServer.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace web {

namespace {

using Clock = std::chrono::steady_clock;

// Set while the accept loop's thread serves a connection there is no room for.
thread_local bool refusing = false;

// A thread per connection, at most `limit` at a time; a connection beyond them is handed to
// process_and_close_socket on the accept loop's thread with `refusing` set, to be closed at once.
class ConnectionThreads : public httplib::TaskQueue {
public:
    explicit ConnectionThreads(std::size_t limit) {
        for (std::size_t i = 0; i < limit; ++i) threads_.emplace_back([this] { work(); });
    }

    ~ConnectionThreads() override { shutdown(); }

    void enqueue(std::function<void()> job) override {
        {
            std::lock_guard lock(mutex_);
            // Jobs never wait: there are as many threads as jobs may be taken.
            if (taken_ < threads_.size()) {
                ++taken_;
                jobs_.push_back(std::move(job));
                wake_.notify_one();
                return;
            }
        }
        refusing = true;
        job();
        refusing = false;
    }

    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& thread : threads_) thread.join();
    }

private:
    void work() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
            std::lock_guard lock(mutex_);
            --taken_;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::size_t taken_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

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

// A connection whose reads must all be done by the deadline of the request being read.
class DeadlineStream final : public httplib::Stream {
public:
    DeadlineStream(int socket, Clock::time_point readDeadline, std::chrono::milliseconds writeTime)
        : socket_(socket), readDeadline_(readDeadline), writeTime_(writeTime) {}

    // Whether a read failed because the request's time was up: the server may have answered it
    // 400 and would otherwise read on.
    bool ranOutOfTime() const { return ranOutOfTime_; }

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
            ssize_t got;
            do {
                got = ::recv(socket_, buffer_.data(), buffer_.size(), 0);
            } while (got < 0 && errno == EINTR);
            if (got <= 0) return got;
            begin_ = 0;
            end_ = static_cast<std::size_t>(got);
        }
        const std::size_t taken = std::min(size, end_ - begin_);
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
    bool hasBufferedBytes() const { return begin_ < end_; }

    int socket_;
    Clock::time_point readDeadline_;
    std::chrono::milliseconds writeTime_;
    bool ranOutOfTime_ = false;
    std::array<char, 4096> buffer_{};
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

void closeSocket(int socket) {
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

}  // namespace

GuardedServer::GuardedServer(Limits limits) : limits_(limits) {
    new_task_queue = [connections = limits.connections] { return new ConnectionThreads(connections); };
}

int GuardedServer::bindListening(const std::string& host, int port) {
    const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
    // Listening again on a listening socket changes its backlog only.
    if (bound > 0) ::listen(svr_sock_, SOMAXCONN);
    return bound;
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
    if (refusing) {
        // Never waits: the accept loop goes on at once.
        constexpr std::string_view kBusy =
            "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
        ::send(sock, kBusy.data(), kBusy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        closeSocket(sock);
        return false;
    }
    bool served = false;
    for (std::size_t left = keep_alive_max_count_; left > 0; --left) {
        // Waits for the request in slices, so that a stopping server is noticed.
        const auto idleUntil = Clock::now() + limits_.idle;
        bool arrived = false;
        while (!arrived && svr_sock_ != INVALID_SOCKET && Clock::now() < idleUntil)
            arrived =
                waitFor(sock, POLLIN, std::min(idleUntil, Clock::now() + std::chrono::milliseconds(50)));
        if (!arrived || svr_sock_ == INVALID_SOCKET) break;
        // A stream per request, as cpp-httplib's own: what a request left unread (a refused body)
        // is dropped with it.
        DeadlineStream stream(sock, Clock::now() + limits_.request, limits_.request);
        bool closed = false;
        served = process_request(stream, left == 1, closed, nullptr);
        if (!served || closed || stream.ranOutOfTime()) break;
    }
    closeSocket(sock);
    return served;
}

}  // namespace web
