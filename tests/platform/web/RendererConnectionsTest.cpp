// The page server against local processes that hold connections without ever making a request
// with the token: many idle connections, clients that send their request headers a byte at a time,
// clients that guess at the token a byte at a time and connect again when closed. The page still
// answers every request, a slow client is cut off, and a request line without the token is
// answered 404 and closed as soon as it shows it.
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

// Reads one answer from `fd`: its status, once its headers and the body its Content-Length
// announces came whole; 0 when the connection closed or the deadline passed first.
int readAnswer(int fd, Clock::time_point deadline) {
    std::string got;
    std::size_t wanted = std::string::npos;
    char buffer[4096];
    while (Clock::now() < deadline) {
        const auto end = got.find("\r\n\r\n");
        if (end != std::string::npos && wanted == std::string::npos) {
            const auto length = got.find("Content-Length: ");
            wanted = end + 4 + (length < end ? std::stoul(got.substr(length + 16)) : 0);
        }
        if (got.size() >= wanted) return std::stoi(got.substr(got.find(' ') + 1));
        pollfd entry{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
        const auto n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return 0;
        if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
    }
    return 0;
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

// Keeps `count` connections that send one more byte of a request line with a wrong token every
// 300 ms, each connecting again as soon as the server closes it, until destroyed.
class TokenGuessers {
public:
    TokenGuessers(int port, int count) : port_(port), fds_(static_cast<std::size_t>(count), -1) {
        thread_ = std::thread([this] {
            const std::string line = "GET /" + std::string(200, 'A') + " HTTP/1.1\r\n";
            std::vector<std::size_t> sent(fds_.size(), 0);
            std::unique_lock lock(mutex_);
            do {
                for (std::size_t i = 0; i < fds_.size(); ++i) {
                    char byte;
                    if (fds_[i] >= 0 && ::recv(fds_[i], &byte, 1, MSG_DONTWAIT) == 0) {
                        ::close(fds_[i]);
                        fds_[i] = -1;
                        ++reconnections_;
                    }
                    if (fds_[i] < 0) {
                        fds_[i] = connectTo(port_);
                        sent[i] = 0;
                    }
                    if (fds_[i] >= 0 && sent[i] < line.size())
                        ::send(fds_[i], line.data() + sent[i]++, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                }
            } while (!stop_.wait_for(lock, 300ms, [this] { return stopping_; }));
            for (const int fd : fds_)
                if (fd >= 0) ::close(fd);
        });
    }
    ~TokenGuessers() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        stop_.notify_all();
        thread_.join();
    }
    // How often a guesser found its connection closed.
    int reconnections() const { return reconnections_; }

private:
    int port_;
    std::vector<int> fds_;
    std::atomic<int> reconnections_{0};
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread thread_;
};

TEST(RendererConnections, EveryPageRequestIsAnsweredWhileClientsGuessAtTheTokenAByteAtATime) {
    web::Renderer renderer;
    renderer.start();
    TokenGuessers guessers(renderer.port(), 32);
    // Requests until every guesser has been closed twice on average (the idle limit is 2 s).
    const auto deadline = Clock::now() + platform::RunLoop::scaledTimeout(30s);
    int requests = 0;
    int answered = 0;
    while ((guessers.reconnections() < 64 || requests < 40) && Clock::now() < deadline) {
        ++requests;
        const auto page = zkxtest::fetch(renderer.url(), {.timeout = 5s});
        if (page.status == 200) {
            ++answered;
        } else {
            ADD_FAILURE() << "request " << requests << ": " << page.status << " " << page.error;
        }
    }
    EXPECT_GE(guessers.reconnections(), 64);
    EXPECT_EQ(answered, requests);
    renderer.stop();
}

TEST(RendererConnections, ARequestLineWithoutTheTokenIsAnswered404AndClosed) {
    web::Renderer renderer;
    renderer.start();
    const std::string url = renderer.url();
    const std::string base = url.substr(0, url.find('/', std::string_view("http://").size()));
    const std::string token = url.substr(base.size() + 1, url.size() - base.size() - 2);
    struct Case {
        std::string path;
        const char* method;
        long status;
    };
    const Case cases[] = {
        {"/" + token + "/", "GET", 200},
        {"/" + token + "/app.css", "GET", 200},
        {"/", "GET", 404},
        {"/favicon.ico", "GET", 404},
        {"/" + std::string(token.size(), 'A') + "/", "GET", 404},
        {"/" + token, "GET", 404},
        {"/" + token + "/", "get", 404},
        {"/" + token + "/nothing", "GET", 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " " + c.method);
        const auto answer = zkxtest::fetch(base + c.path, {.method = c.method});
        EXPECT_EQ(answer.status, c.status) << answer.error;
    }
    renderer.stop();
}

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

TEST(RendererConnections, AConnectionKeptAliveServesItsNextRequestOnlyWithTheToken) {
    web::Renderer renderer;
    renderer.start();
    const std::string url = renderer.url();
    const std::string path = url.substr(url.find('/', std::string_view("http://").size()));
    const int fd = connectTo(renderer.port());
    ASSERT_GE(fd, 0);
    const auto ask = [&](const std::string& target) {
        const std::string request =
            "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(renderer.port()) + "\r\n\r\n";
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        return readAnswer(fd, Clock::now() + platform::RunLoop::scaledTimeout(10s));
    };
    // A page's requests come one after the other on the connection it keeps.
    EXPECT_EQ(ask(path + "app.css"), 200);
    EXPECT_EQ(ask(path + "app.js"), 200);
    // Its next request line is checked as the first one was.
    EXPECT_EQ(ask("/favicon.ico"), 404);
    EXPECT_TRUE(closedByServer(fd, Clock::now() + platform::RunLoop::scaledTimeout(10s)));
    ::close(fd);

    // A request refused before its body was read closes its connection with its answer: the body
    // is never taken for a request of its own.
    const int refused = connectTo(renderer.port());
    ASSERT_GE(refused, 0);
    // More than the server reads with the headers, and than a request line the gate waits for.
    const std::string body = R"({"k":"touch","ph":"cancel"})" + std::string(16 * 1024, ' ');
    const std::string post = "POST " + path +
                             "input HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(renderer.port()) +
                             "\r\nContent-Type: application/json\r\nOrigin: http://evil.test\r\n"
                             "Content-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body;
    ::send(refused, post.data(), post.size(), MSG_NOSIGNAL);
    EXPECT_EQ(readAnswer(refused, Clock::now() + platform::RunLoop::scaledTimeout(10s)), 403);
    // Closed with nothing more; unread bytes of the body may make the close a reset.
    char more = 0;
    pollfd entry{refused, POLLIN, 0};
    ::poll(&entry, 1, static_cast<int>(platform::RunLoop::scaledTimeout(10s).count()));
    const auto got = ::recv(refused, &more, 1, MSG_DONTWAIT);
    EXPECT_TRUE(got == 0 || (got < 0 && errno == ECONNRESET))
        << (got > 0 ? "an answer came after the refusal" : "the connection stayed open");
    ::close(refused);
    renderer.stop();
}

}  // namespace
