#pragma once
// A scripted HTTP or HTTPS server on 127.0.0.1 for tests of code that talks to
// web services, playlists and streams.
//
// Each answer is scripted per method and path (the path without its query);
// an unscripted request gets 404. HEAD uses the GET answer when it has none of
// its own. Every request, scripted or not, goes into a journal first. Answers
// can also misbehave on purpose: never answer (stall), answer slowly
// (trickle), stop in the middle (stallAfter), claim more bytes than they send
// (contentLength), gzip their body, or come without a length, as a live stream
// does (streamed).
//
//   zkxtest::TestServer server(zkxtest::TestServer::Scheme::Https);
//   server.on("GET", "/v1/stations", zkxtest::Answer::json(R"({"stations":[]})"));
//   server.on("GET", "/old", zkxtest::Answer::redirect(server.url("/v1/stations"), 301));
//   ... client fetches server.url("/old"), trusting TestServer::certificateFile() ...
//   EXPECT_EQ(server.requestsTo("/v1/stations").at(0).param("lang"), "de");
//
// HTTPS uses TestCertificate (valid for 127.0.0.1 and localhost). The server
// listens from construction until destruction; the destructor releases stalled
// and trickling answers and joins every thread of the server, within about a
// second even when a client still holds an idle connection.
//
// Thread-safety: every member may be called from any thread, also while
// requests are being served. Responders run on the server's connection threads.
// The first server of a process ignores SIGPIPE process-wide (if nothing handles
// it yet), since writing to a client that has hung up must not kill the test.
//
// A request with a Range header is cut down by cpp-httplib to that range;
// script status 206 for it.

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zkxtest {

struct RecordedRequest {
    std::string method;
    std::string path;    // percent-decoded, without the query
    std::string target;  // as sent: path and query, still percent-encoded
    std::string query;   // what follows '?', still percent-encoded; "" when there is none
    std::multimap<std::string, std::string> params;  // the query's parameters, decoded
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first value of a header, matched without regard to case; "" when absent.
    std::string header(std::string_view name) const;
    // The first value of a query parameter; "" when absent.
    std::string param(std::string_view name) const;
};

// What the server sends back. Plain fields, so designated initializers read well:
//   Answer{.status = 503, .body = "busy"}
//   Answer{.body = big, .trickleBytes = 512, .trickleInterval = std::chrono::milliseconds(100)}
struct Answer {
    int status = 200;
    std::string contentType = "text/plain";
    std::string body;
    // More response headers, sent as given (Location, Cache-Control, icy-*, ...).
    std::vector<std::pair<std::string, std::string>> headers;
    // Sends the body gzip-compressed with "Content-Encoding: gzip".
    bool gzip = false;
    // Content-Length to claim instead of the size of the (possibly compressed)
    // body. When larger, the body is sent and then the connection is closed:
    // a broken body.
    std::optional<std::size_t> contentLength;
    // When not 0, the body goes out in pieces of this many bytes with a pause of
    // trickleInterval before each piece after the first.
    std::size_t trickleBytes = 0;
    std::chrono::milliseconds trickleInterval{100};
    // Accepts the request and never answers. When the server shuts down, the
    // request gets 503 and its connection is closed.
    bool stall = false;
    // Sends the headers and this many bytes of the body, then goes silent until
    // the server shuts down (and closes the connection then).
    std::optional<std::size_t> stallAfter;
    // Sends the body without a length (chunked), as a live stream whose end is
    // not known in advance; a Range in the request is not honoured.
    bool streamed = false;

    static Answer json(std::string body, int status = 200);
    static Answer text(std::string body, int status = 200);
    // 301, 302, 303, 307 or 308 with a Location header.
    static Answer redirect(std::string location, int status = 302);
    static Answer stalled();
};

// Computes an answer per request (an answer that changes over time, that counts
// calls, that echoes the request). Runs on a connection thread; what it throws
// becomes a 500 answer.
using Responder = std::function<Answer(const RecordedRequest&)>;

class TestServer {
public:
    enum class Scheme { Http, Https };

    // Listens on 127.0.0.1 at a port of its own. Throws std::runtime_error when
    // the server cannot start.
    explicit TestServer(Scheme scheme = Scheme::Http);
    ~TestServer();

    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int port() const;
    // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT", without a final '/'.
    std::string baseUrl() const;
    // baseUrl() + pathAndQuery, which starts with '/'.
    std::string url(std::string_view pathAndQuery) const;
    // The PEM file HTTPS clients trust as their CA file.
    static std::string certificateFile();

    // Scripts the answer to `method` (upper case) on `path` (without query),
    // replacing an earlier one.
    void on(std::string method, std::string path, Answer answer);
    void on(std::string method, std::string path, Responder responder);

    // Copies of the journal, in arrival order.
    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(std::string_view path) const;
    // Waits until the journal holds at least `count` requests; false after `timeout`.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    // Waits until at least `count` answers have gone silent since the server started: a
    // stalled answer holding its request, or a stallAfter answer at its stall point. The
    // moment a test on virtual time moves the clock past a client's time-out. False after
    // `timeout`.
    bool waitForSilentAnswers(std::size_t count, std::chrono::milliseconds timeout) const;
    void clearRequests();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zkxtest
