#include "tests/support/TestServer.h"

// The only file that includes cpp-httplib: the header is large, and keeping it
// here keeps its macros and its <regex> away from every test.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <list>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/runloop/RunLoop.h"
#include "tests/support/TestCertificate.h"
#include "tests/support/Wait.h"

namespace zkxtest {
namespace {

using namespace std::chrono_literals;

// cpp-httplib's pool has a fixed number of threads, and a stalled answer holds
// one until the server stops; a thread per connection never runs out.
class ConnectionThreads final : public httplib::TaskQueue {
public:
    ~ConnectionThreads() override { shutdown(); }

    void enqueue(std::function<void()> work) override {
        std::lock_guard lock(mutex_);
        joinFinishedLocked();
        auto finished = std::make_shared<std::atomic<bool>>(false);
        threads_.push_back(Connection{std::thread([work = std::move(work), finished]() noexcept {
                                          try {
                                              work();
                                          } catch (...) {
                                              // The connection is lost; the client sees it closed.
                                          }
                                          *finished = true;
                                      }),
                                      finished});
    }

    void shutdown() override {
        std::list<Connection> threads;
        {
            std::lock_guard lock(mutex_);
            threads.swap(threads_);
        }
        for (Connection& connection : threads) connection.thread.join();
    }

private:
    struct Connection {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    void joinFinishedLocked() {
        for (auto it = threads_.begin(); it != threads_.end();) {
            if (*it->finished) {
                it->thread.join();
                it = threads_.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::mutex mutex_;
    std::list<Connection> threads_;
};

std::string gzipped(const std::string& data) {
    z_stream stream{};
    // 15 window bits plus 16 asks zlib for a gzip wrapper instead of a zlib one.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

void ignoreSigpipeOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            std::signal(SIGPIPE, SIG_IGN);
        }
    });
}

// Sends `request` to 127.0.0.1:`port` and reads the answer to its end; throws when it cannot (no
// connection, or no end within the time-out).
void exchangeOnce(int port, std::string_view request) {
    const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client < 0) throw std::system_error(errno, std::generic_category(), "socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto timeout = platform::RunLoop::scaledTimeout(10s).count();
    const timeval recvTimeout{.tv_sec = timeout / 1000, .tv_usec = timeout % 1000 * 1000};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &recvTimeout, sizeof recvTimeout);
    std::size_t received = 0;
    ssize_t got = -1;
    if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        send(client, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[512];
        while ((got = recv(client, buffer, sizeof buffer, 0)) > 0) received += static_cast<std::size_t>(got);
    }
    const int error = errno;
    close(client);
    if (got != 0 || received == 0)
        throw std::system_error(error, std::generic_category(), "no whole answer from 127.0.0.1");
}

// cpp-httplib comes compiled without ThreadSanitizer, and it builds some
// function-local statics (the set of known methods, the Range pattern, the
// chunked body's end marks) on the first request that needs them. Its
// connection threads then read them with nothing TSan can see ordering the
// reads after that first write, so it reports a race that is none. Requests
// served and joined before any other server starts (a ranged one, and a chunked
// answer to its end) build them on a thread every later connection thread is
// ordered after (thread joins and the once flag are edges TSan knows).
void buildHttplibStaticsOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        httplib::Server server;
        server.new_task_queue = [] { return new ConnectionThreads; };
        server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& request,
                                                                         httplib::Response& response) {
            if (request.path != "/chunked") return httplib::Server::HandlerResponse::Unhandled;
            response.status = 200;
            response.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                if (offset == 0) return sink.write("x", 1);
                sink.done();
                return true;
            });
            return httplib::Server::HandlerResponse::Handled;
        }));
        const int port = server.bind_to_any_port("127.0.0.1");
        if (port <= 0) throw std::runtime_error("test server: cannot bind 127.0.0.1");
        std::atomic<bool> listenReturned{false};
        std::thread listener([&] {
            server.listen_after_bind();
            listenReturned = true;
        });
        // The socket listens already; the replies come once the accept loop runs.
        for (const char* request :
             {"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: bytes=0-0\r\nConnection: close\r\n\r\n",
              "GET /chunked HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"}) {
            waitUntil("a whole answer of cpp-httplib to a first request", 60s, [&] {
                exchangeOnce(port, request);
                return true;
            });
        }
        while (!server.is_running() && !listenReturned) std::this_thread::sleep_for(1ms);
        server.stop();
        listener.join();
    });
}

RecordedRequest record(const httplib::Request& request) {
    RecordedRequest recorded;
    recorded.method = request.method;
    recorded.path = request.path;
    recorded.target = request.target;
    if (const auto mark = request.target.find('?'); mark != std::string::npos) {
        recorded.query = request.target.substr(mark + 1);
        httplib::detail::parse_query_text(recorded.query, recorded.params);
    }
    for (const auto& [name, value] : request.headers) {
        // cpp-httplib adds the socket's addresses as pseudo headers.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") {
            continue;
        }
        recorded.headers.emplace_back(name, value);
    }
    recorded.body = request.body;
    return recorded;
}

}  // namespace

std::string RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (sameText(key, name)) return value;
    }
    return {};
}

std::string RecordedRequest::param(std::string_view name) const {
    const auto it = params.find(std::string(name));
    return it == params.end() ? std::string() : it->second;
}

Answer Answer::json(std::string body, int status) {
    return Answer{.status = status, .contentType = "application/json", .body = std::move(body)};
}

Answer Answer::text(std::string body, int status) {
    return Answer{.status = status, .body = std::move(body)};
}

Answer Answer::redirect(std::string location, int status) {
    return Answer{.status = status, .headers = {{"Location", std::move(location)}}};
}

Answer Answer::stalled() {
    return Answer{.stall = true};
}

class TestServer::Impl {
public:
    explicit Impl(Scheme scheme) : scheme_(scheme) {
        ignoreSigpipeOnce();
        buildHttplibStaticsOnce();
        if (scheme == Scheme::Https) {
            const TestCertificate& certificate = TestCertificate::shared();
            server_ = std::make_unique<httplib::SSLServer>(certificate.certificateFile().c_str(),
                                                           certificate.keyFile().c_str());
        } else {
            server_ = std::make_unique<httplib::Server>();
        }
        if (!server_->is_valid()) throw std::runtime_error("test server: cpp-httplib server is not valid");
        // cpp-httplib asks for its task queue once its accept loop runs (is_running() is then
        // true): that is the moment the server is ready, and stop() takes effect from then on.
        server_->new_task_queue = [this] {
            auto* threads = new ConnectionThreads;
            {
                std::lock_guard lock(mutex_);
                acceptLoopStarted_ = true;
            }
            changed_.notify_all();
            return threads;
        };
        // An idle keep-alive connection holds its thread this long, and so delays shutdown.
        server_->set_keep_alive_timeout(1);
        // Answers are made where cpp-httplib reports "no route": by then it has read the
        // body, and registering routes would run std::regex over every request path.
        // The handler uses `this`; the destructor joins every connection thread first.
        server_->set_error_handler(httplib::Server::HandlerWithResponse(
            [this](const httplib::Request& request, httplib::Response& response) {
                return handle(request, response);
            }));
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("test server: cannot bind 127.0.0.1");
        thread_ = std::thread([this] {
            server_->listen_after_bind();
            {
                std::lock_guard lock(mutex_);
                listenReturned_ = true;
            }
            changed_.notify_all();
        });
        // stop() does nothing before the accept loop runs; wait for it so that the
        // destructor cannot miss it.
        bool started;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return acceptLoopStarted_ || listenReturned_; });
            started = acceptLoopStarted_ && !listenReturned_;
        }
        if (!started) {
            shutDown();
            throw std::runtime_error("test server: cpp-httplib did not start listening");
        }
    }

    ~Impl() { shutDown(); }

    int port() const { return port_; }

    std::string baseUrl() const {
        return std::string(scheme_ == Scheme::Https ? "https" : "http") +
               "://127.0.0.1:" + std::to_string(port_);
    }

    void on(std::string method, std::string path, Responder responder) {
        std::lock_guard lock(mutex_);
        routes_[{std::move(method), std::move(path)}] = std::move(responder);
    }

    std::vector<RecordedRequest> requests() const {
        std::lock_guard lock(mutex_);
        return journal_;
    }

    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, platform::RunLoop::scaledTimeout(timeout),
                                 [&] { return journal_.size() >= count; });
    }

    bool waitForSilentAnswers(std::size_t count, std::chrono::milliseconds timeout) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, platform::RunLoop::scaledTimeout(timeout),
                                 [&] { return silentAnswers_ >= count; });
    }

    void clearRequests() {
        std::lock_guard lock(mutex_);
        journal_.clear();
    }

private:
    httplib::Server::HandlerResponse handle(const httplib::Request& request, httplib::Response& response) {
        RecordedRequest recorded = record(request);
        Responder responder;
        {
            std::lock_guard lock(mutex_);
            journal_.push_back(recorded);
            responder = findLocked(recorded.method, recorded.path);
        }
        changed_.notify_all();
        // Anything but "no route" is cpp-httplib's own verdict on a malformed
        // request (bad request line, unknown method, bad range): let it answer.
        if (response.status != 404) return httplib::Server::HandlerResponse::Unhandled;

        Answer answer;
        try {
            answer = responder ? responder(recorded)
                               : Answer::text(
                                     "no answer scripted for " + recorded.method + " " + recorded.path, 404);
        } catch (const std::exception& error) {
            answer = Answer::text(std::string("responder threw: ") + error.what(), 500);
        } catch (...) {
            answer = Answer::text("responder threw", 500);
        }
        response.headers.clear();
        if (answer.stall) {
            goSilent();
            response.status = 503;
            response.set_header("Connection", "close");
            return httplib::Server::HandlerResponse::Handled;
        }
        serve(std::move(answer), response);
        return httplib::Server::HandlerResponse::Handled;
    }

    Responder findLocked(const std::string& method, const std::string& path) const {
        auto it = routes_.find({method, path});
        if (it == routes_.end() && method == "HEAD") it = routes_.find({"GET", path});
        return it == routes_.end() ? Responder() : it->second;
    }

    void serve(Answer answer, httplib::Response& response) {
        response.status = answer.status;
        for (auto& [name, value] : answer.headers) response.set_header(name, value);
        if (answer.gzip) {
            answer.body = gzipped(answer.body);
            response.set_header("Content-Encoding", "gzip");
        }
        const std::size_t length = answer.contentLength.value_or(answer.body.size());
        if (length == 0) {
            const bool bodiless = answer.status < 200 || answer.status == 204 || answer.status == 304;
            if (!bodiless) response.set_header("Content-Type", answer.contentType);
            return;
        }
        auto delivery = std::make_shared<Answer>(std::move(answer));
        if (delivery->streamed) {
            response.set_chunked_content_provider(
                delivery->contentType, [this, delivery](size_t offset, httplib::DataSink& sink) {
                    if (!delivery->stallAfter && offset >= delivery->body.size()) {
                        sink.done();
                        return true;
                    }
                    return deliver(*delivery, offset, sink);
                });
            return;
        }
        // A provider of known length is sent exactly as given: cpp-httplib
        // compresses only plain bodies and chunked providers on its own.
        response.set_content_provider(length, delivery->contentType,
                                      [this, delivery](size_t offset, size_t, httplib::DataSink& sink) {
                                          return deliver(*delivery, offset, sink);
                                      });
    }

    // Writes the next piece of an answer's body; false closes the connection.
    bool deliver(const Answer& answer, std::size_t offset, httplib::DataSink& sink) {
        std::size_t end = answer.body.size();
        if (answer.stallAfter) {
            if (offset >= *answer.stallAfter) {
                goSilent();
                return false;
            }
            end = std::min(end, *answer.stallAfter);
        }
        // Past the real body of a broken answer.
        if (offset >= end) return false;
        std::size_t piece = end - offset;
        if (answer.trickleBytes > 0) {
            piece = std::min(piece, answer.trickleBytes);
            if (offset > 0 && waitUntilStopping(std::chrono::steady_clock::now() + answer.trickleInterval)) {
                return false;
            }
        }
        return sink.write(answer.body.data() + offset, piece);
    }

    // Counts the answer as silent, then holds it until the server stops.
    void goSilent() {
        std::unique_lock lock(mutex_);
        ++silentAnswers_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return stopping_; });
    }

    // True when the server is stopping, false when `deadline` came first.
    bool waitUntilStopping(std::chrono::steady_clock::time_point deadline) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_until(lock, deadline, [this] { return stopping_; });
    }

    void shutDown() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        server_->stop();
        if (thread_.joinable()) thread_.join();
    }

    const Scheme scheme_;
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    std::thread thread_;

    mutable std::mutex mutex_;
    // Any of the fields below changed.
    mutable std::condition_variable changed_;
    std::map<std::pair<std::string, std::string>, Responder> routes_;
    std::vector<RecordedRequest> journal_;
    std::size_t silentAnswers_ = 0;
    bool acceptLoopStarted_ = false;
    bool listenReturned_ = false;
    bool stopping_ = false;
};

TestServer::TestServer(Scheme scheme) : impl_(std::make_unique<Impl>(scheme)) {}

TestServer::~TestServer() = default;

int TestServer::port() const {
    return impl_->port();
}

std::string TestServer::baseUrl() const {
    return impl_->baseUrl();
}

std::string TestServer::url(std::string_view pathAndQuery) const {
    return impl_->baseUrl() + std::string(pathAndQuery);
}

std::string TestServer::certificateFile() {
    return TestCertificate::shared().certificateFile().string();
}

void TestServer::on(std::string method, std::string path, Answer answer) {
    impl_->on(std::move(method), std::move(path),
              [answer = std::move(answer)](const RecordedRequest&) { return answer; });
}

void TestServer::on(std::string method, std::string path, Responder responder) {
    impl_->on(std::move(method), std::move(path), std::move(responder));
}

std::vector<RecordedRequest> TestServer::requests() const {
    return impl_->requests();
}

std::vector<RecordedRequest> TestServer::requestsTo(std::string_view path) const {
    std::vector<RecordedRequest> matching;
    for (RecordedRequest& request : impl_->requests()) {
        if (request.path == path) matching.push_back(std::move(request));
    }
    return matching;
}

bool TestServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    return impl_->waitForRequests(count, timeout);
}

bool TestServer::waitForSilentAnswers(std::size_t count, std::chrono::milliseconds timeout) const {
    return impl_->waitForSilentAnswers(count, timeout);
}

void TestServer::clearRequests() {
    impl_->clearRequests();
}

}  // namespace zkxtest
