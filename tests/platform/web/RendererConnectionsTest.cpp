// The page server against local processes that hold connections without ever making a request
// with the token: many idle connections, or clients that send their request headers a byte at a
// time. The page still answers, and a slow client is cut off once its request's time is up.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/runloop/RunLoop.h"
#include "platform/web/Renderer.h"
#include "tests/support/Fetch.h"
#include "tests/support/Wait.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A connection to the server on 127.0.0.1:`port`; -1 when none could be made.
int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

// Whether the server closed `fd` (or answered and closed it) before `deadline`.
bool closedByServer(int fd, Clock::time_point deadline) {
    char buffer[256];
    while (Clock::now() < deadline) {
        pollfd entry{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
        const auto got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) return true;
    }
    return false;
}

// Sends one more header byte on each connection every 200 ms until it is destroyed, as a client
// that makes its request last as long as it likes.
class SlowHeaders {
public:
    explicit SlowHeaders(std::vector<int> fds) : fds_(std::move(fds)) {
        constexpr std::string_view kStart = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
        for (const int fd : fds_) ::send(fd, kStart.data(), kStart.size(), MSG_NOSIGNAL);
        thread_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            while (!stop_.wait_for(lock, 200ms, [this] { return stopping_; }))
                for (const int fd : fds_) ::send(fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        });
    }
    ~SlowHeaders() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        stop_.notify_all();
        thread_.join();
    }

private:
    std::vector<int> fds_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread thread_;
};

TEST(RendererConnections, ThePageAnswersWhileOthersHoldConnectionsWithoutTheToken) {
    struct Case {
        const char* name;
        int clients;
        bool slowHeaders;  // else idle: connected, nothing sent
    };
    const Case cases[] = {
        {"300 idle connections", 300, false},
        {"ten clients sending their headers a byte at a time", 10, true},
    };
    web::Renderer renderer;
    renderer.start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> fds;
        for (int i = 0; i < c.clients; ++i)
            if (const int fd = connectTo(renderer.port()); fd >= 0) fds.push_back(fd);
        EXPECT_EQ(fds.size(), static_cast<std::size_t>(c.clients));
        std::optional<SlowHeaders> slow;
        if (c.slowHeaders) slow.emplace(fds);

        // The page: a connection refused for want of room is asked again until the deadline.
        EXPECT_NO_THROW(zkxtest::waitUntil("the page", 10s, [&](std::string& seen) {
            const auto answer = zkxtest::fetch(renderer.url(), {.timeout = 2s});
            seen = answer.ok() ? "HTTP " + std::to_string(answer.status) : answer.error;
            return answer.status == 200;
        }));

        // A request gets 5 s to arrive whole, however slowly its bytes come.
        if (c.slowHeaders) {
            const auto cutOff = Clock::now() + platform::RunLoop::scaledTimeout(10s);
            for (const int fd : fds) EXPECT_TRUE(closedByServer(fd, cutOff)) << "a slow client was kept";
        }
        slow.reset();
        for (const int fd : fds) ::close(fd);
    }
    renderer.stop();
}

}  // namespace
