// The page server against local processes that hold connections without ever making a request
// with the token: many idle connections, clients that send their request headers a byte at a time,
// clients that guess at the token a byte at a time and connect again when closed. The page still
// answers every request, a slow client is cut off, and a request line without the token is
// answered 404 and closed as soon as it shows it. And a kept connection's bytes: each request sent
// on it is answered, in order, and nothing of a request (a body not read) is taken for the next.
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
#include <sstream>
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

enum class Got { Bytes, Closed, Late };

// Waits for bytes from the server on `fd` and appends them to `into`, until `deadline`.
Got receive(int fd, std::string& into, Clock::time_point deadline) {
    char buffer[4096];
    while (Clock::now() < deadline) {
        pollfd entry{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
        const auto got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            into.append(buffer, static_cast<std::size_t>(got));
            return Got::Bytes;
        }
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) return Got::Closed;
    }
    return Got::Late;
}

// Whether the server closed `fd` (or answered and closed it) before `deadline`.
bool closedByServer(int fd, Clock::time_point deadline) {
    std::string dropped;
    Got got;
    while ((got = receive(fd, dropped, deadline)) == Got::Bytes) dropped.clear();
    return got == Got::Closed;
}

// A scaled deadline for what the server does at once.
Clock::time_point soon() {
    return Clock::now() + platform::RunLoop::scaledTimeout(10s);
}

// An answer's status (0: none came whole) and the headers the tests look at.
struct Answer {
    int status = 0;
    std::string type;
    std::string connection;
};

// The value of header `name` in an answer's `head`, as the server writes it.
std::string headerValue(std::string_view head, std::string_view name) {
    const auto at = head.find("\r\n" + std::string(name) + ": ");
    if (at == std::string_view::npos) return {};
    const auto start = at + name.size() + 4;
    return std::string(head.substr(start, head.find("\r\n", start) - start));
}

// A connection to the server whose answers are read one at a time: bytes of the next one that come
// with an answer are kept for it.
class Client {
public:
    explicit Client(int port) : fd_(connectTo(port)) {}
    ~Client() {
        if (fd_ >= 0) ::close(fd_);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return fd_ >= 0; }
    void send(std::string_view bytes) const { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    // The next answer, once its head and the body its Content-Length announces came whole; none
    // when the connection closed or the deadline passed first.
    Answer next(Clock::time_point deadline) {
        for (;;) {
            const auto end = received_.find("\r\n\r\n");
            if (end != std::string::npos) {
                const std::string_view head(received_.data(), end + 2);
                const std::string length = headerValue(head, "Content-Length");
                const std::size_t size = end + 4 + (length.empty() ? 0 : std::stoul(length));
                if (received_.size() >= size) {
                    Answer answer{std::stoi(received_.substr(received_.find(' ') + 1)),
                                  headerValue(head, "Content-Type"), headerValue(head, "Connection")};
                    received_.erase(0, size);
                    return answer;
                }
            }
            if (receive(fd_, received_, deadline) != Got::Bytes) return {};
        }
    }

    // Whether the server closed the connection before the deadline and sent nothing more. Unread
    // bytes of a request may make the close a reset.
    bool closesWithNothingMore(Clock::time_point deadline) {
        const Got got = receive(fd_, received_, deadline);
        return got == Got::Closed && received_.empty();
    }

private:
    int fd_;
    std::string received_;
};

// Requests to a renderer's page, as a browser writes them.
struct PageRequests {
    explicit PageRequests(const web::Renderer& renderer)
        : host("127.0.0.1:" + std::to_string(renderer.port())) {
        const std::string url = renderer.url();
        prefix = url.substr(url.find('/', std::string_view("http://").size()));
    }

    // `path` is under the token unless it starts with "/".
    std::string get(std::string_view path, std::string_view headers = {}) const {
        return "GET " + target(path) + " HTTP/1.1\r\nHost: " + host + "\r\n" + std::string(headers) + "\r\n";
    }
    // An input of the page's own, its body whole with a Content-Length.
    std::string input(std::string_view body) const {
        return "POST " + prefix + "input HTTP/1.1\r\nHost: " + host +
               "\r\nContent-Type: application/json\r\nOrigin: http://" + host +
               "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
    }
    std::string target(std::string_view path) const {
        return path.starts_with('/') ? std::string(path) : prefix + std::string(path);
    }

    std::string host;
    std::string prefix;  // "/<token>/"
};

constexpr std::string_view kTouch = R"({"k":"touch","ph":"cancel"})";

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
    const PageRequests requests(renderer);
    Client client(renderer.port());
    ASSERT_TRUE(client.connected());
    const auto ask = [&](const std::string& path) {
        client.send(requests.get(path));
        return client.next(soon()).status;
    };
    // A page's requests come one after the other on the connection it keeps.
    EXPECT_EQ(ask("app.css"), 200);
    EXPECT_EQ(ask("app.js"), 200);
    // Its next request line is checked as the first one was.
    EXPECT_EQ(ask("/favicon.ico"), 404);
    EXPECT_TRUE(client.closesWithNothingMore(soon()));

    // A request refused before its body was read closes its connection with its answer: the body
    // is never taken for a request of its own.
    Client refused(renderer.port());
    ASSERT_TRUE(refused.connected());
    // More than the server reads with the headers, and than a request line the gate waits for.
    const std::string body = std::string(kTouch) + std::string(16 * 1024, ' ');
    const std::string post = "POST " + requests.prefix + "input HTTP/1.1\r\nHost: " + requests.host +
                             "\r\nContent-Type: application/json\r\nOrigin: http://evil.test\r\n"
                             "Content-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body;
    refused.send(post);
    EXPECT_EQ(refused.next(soon()).status, 403);
    EXPECT_TRUE(refused.closesWithNothingMore(soon())) << "an answer came after the refusal, or none";
    renderer.stop();
}

// A client may send its next requests before the answer to the first (as one write, here): each is
// answered, in order, whatever the server read of the next ones with the first.
TEST(RendererConnections, RequestsSentTogetherAreAnsweredInOrder) {
    web::Renderer renderer;
    renderer.start();
    const PageRequests requests(renderer);
    struct Expected {
        int status;
        std::string_view type;
    };
    struct Case {
        const char* name;
        std::vector<std::string> requests;
        std::vector<Expected> answers;
        bool closes;  // after the last answer
    };
    // Longer than what the server reads at a time, so that the next request comes in pieces.
    const std::string longInput = std::string(kTouch) + std::string(6000, ' ');
    const Case cases[] = {
        {"the page, its style and its script",
         {requests.get(""), requests.get("app.css"), requests.get("app.js")},
         {{200, "text/html; charset=utf-8"},
          {200, "text/css; charset=utf-8"},
          {200, "text/javascript; charset=utf-8"}},
         false},
        {"an input, then the style",
         {requests.input(kTouch), requests.get("app.css")},
         {{204, ""}, {200, "text/css; charset=utf-8"}},
         false},
        {"a long input between two requests",
         {requests.get("app.css"), requests.input(longInput), requests.get("app.js")},
         {{200, "text/css; charset=utf-8"}, {204, ""}, {200, "text/javascript; charset=utf-8"}},
         false},
        {"a request, then one without the token",
         {requests.get("app.css"), requests.get("/favicon.ico")},
         {{200, "text/css; charset=utf-8"}, {404, ""}},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Client client(renderer.port());
        ASSERT_TRUE(client.connected());
        std::string together;
        for (const auto& request : c.requests) together += request;
        client.send(together);
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            const Answer answer = client.next(soon());
            EXPECT_EQ(answer.status, c.answers[i].status) << "answer " << i + 1;
            EXPECT_EQ(answer.type, c.answers[i].type) << "answer " << i + 1;
        }
        if (c.closes) {
            EXPECT_TRUE(client.closesWithNothingMore(soon()));
        } else {
            // The connection is still the page's.
            client.send(requests.get("app.css"));
            EXPECT_EQ(client.next(soon()).status, 200);
        }
    }
    renderer.stop();
}

// What the server did not read of a request (its body, or what followed a head it could not take)
// is no request: the answer closes the connection, whether the rest came with the request or after
// its answer, and whatever the method and status. A body that was read, or none, keeps it.
TEST(RendererConnections, AnAnswerToARequestNotReadWholeClosesItsConnection) {
    web::Renderer renderer;
    renderer.start();
    const PageRequests requests(renderer);
    // Each refused body is a request with the token: served, it would be answered 200.
    const std::string smuggled = requests.get("app.js");
    const std::string sized = "Content-Length: " + std::to_string(smuggled.size()) + "\r\n";
    const std::string json = "Content-Type: application/json\r\nOrigin: http://" + requests.host + "\r\n";
    const auto post = [&](std::string_view host, std::string_view headers) {
        return "POST " + requests.prefix + "input HTTP/1.1\r\nHost: " + std::string(host) + "\r\n" +
               std::string(headers) + "\r\n";
    };
    std::ostringstream chunk;
    chunk << std::hex << smuggled.size() << "\r\n" << smuggled << "\r\n0\r\n\r\n";
    struct Case {
        const char* name;
        std::string head;
        std::string body;
        int status;
        bool keeps;  // the body is read: the connection serves the next request
    };
    const Case cases[] = {
        {"an input with a foreign Host", post("evil.test:" + std::to_string(renderer.port()), json + sized),
         smuggled, 421, false},
        {"an input from a foreign origin",
         post(requests.host, "Content-Type: application/json\r\nOrigin: http://evil.test\r\n" + sized),
         smuggled, 403, false},
        {"an input over 64 KB", post(requests.host, json + "Content-Length: 70000\r\n"), smuggled, 413,
         false},
        {"an input in chunks", post(requests.host, json + "Transfer-Encoding: chunked\r\n"), chunk.str(), 411,
         false},
        {"a GET with a body", requests.get("app.css", sized), smuggled, 200, false},
        {"a GET with a body and a foreign Host",
         "GET " + requests.prefix + "app.css HTTP/1.1\r\nHost: evil.test\r\n" + sized + "\r\n", smuggled, 421,
         false},
        {"a GET with a body of no page", requests.get("nothing", sized), smuggled, 404, false},
        {"the page's input",
         post(requests.host, json + "Content-Length: " + std::to_string(kTouch.size()) + "\r\n"),
         std::string(kTouch), 204, true},
        {"a request of an unknown HTTP version",
         "GET " + requests.prefix + "app.css HTTP/7.1\r\nHost: " + requests.host + "\r\n" + sized + "\r\n",
         smuggled, 400, false},
        {"a request line over 8 KB", requests.get("app.css?" + std::string(9000, 'a'), sized), smuggled, 414,
         false},
        {"a GET with an empty body", requests.get("app.css", "Content-Length: 0\r\n"), "", 200, true},
    };
    for (const auto& c : cases) {
        // A body that is read comes with its request: the answer waits for it.
        for (const bool bodyAfterAnswer : {false, true}) {
            if (bodyAfterAnswer && c.keeps) continue;
            SCOPED_TRACE(std::string(c.name) + (bodyAfterAnswer ? ", its body after the answer" : ""));
            Client client(renderer.port());
            ASSERT_TRUE(client.connected());
            client.send(bodyAfterAnswer ? c.head : c.head + c.body);
            const Answer answer = client.next(soon());
            EXPECT_EQ(answer.status, c.status);
            EXPECT_EQ(answer.connection == "close", !c.keeps);
            if (bodyAfterAnswer) client.send(c.body);
            if (c.keeps) {
                client.send(requests.get("app.css"));
                EXPECT_EQ(client.next(soon()).status, 200);
            } else {
                EXPECT_TRUE(client.closesWithNothingMore(soon()))
                    << "an answer came after the refusal, or none";
            }
        }
    }
    renderer.stop();
}

}  // namespace
