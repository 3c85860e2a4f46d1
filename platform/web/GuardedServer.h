#pragma once
// The page server's HTTP server: cpp-httplib's, with its connections bounded so that no local
// process can make it unresponsive without the page's token.
//
// A connection takes no thread of its own until its request line shows the token: a thread of the
// server's (the gate) watches every connection waiting for its next request, at most `waiting` of
// them (one more takes the place of the one waiting the longest), and reads each request line as it
// comes. A connection whose line cannot carry `pathPrefix` ("GET /<token>/..."), or does not, is
// answered 404 and closed at once; the prefix is compared whole, in a time that does not depend on
// where it differs, and only once all of its bytes are there, so a wrong guess never learns how far
// it got. A connection idle for `idle` before its request line came whole is closed.
//
// A request that passed is served on a thread of its own, at most `connections` at a time; one more
// is answered 503 and closed at once instead of waiting for a free thread. The rest of the request,
// headers and body, must then arrive within `request` however slowly its bytes come; writes time
// out after `request` too. A connection kept alive goes back to the gate for its next request,
// with what it sent of it already: requests sent without waiting for their answers are answered
// one after the other, in order.
//
// Configure and run it as an httplib::Server (handlers, bind, listen_after_bind, stop); the
// server's own keep-alive and read time-outs are replaced by these. An answer with "Connection:
// close" closes its connection, and so does every answer to a request that was not read whole
// (a body refused before it was read, a GET's body, any chunked body, a head the server could not
// take): what is left of it is never taken for a request. The post-routing handler is the
// server's own. Thread-safety as httplib::Server's.

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <string>

namespace web {

class GuardedServer : public httplib::Server {
public:
    struct Limits {
        std::size_t connections = 16;
        std::size_t waiting = 64;
        std::chrono::milliseconds idle{2000};
        std::chrono::milliseconds request{5000};
    };

    GuardedServer(Limits limits, std::string pathPrefix);

    // Binds to `host` at `port` (0: a free one) and answers the port, -1 when it cannot. Room is
    // made for many connections waiting to be accepted: cpp-httplib asks for 5, and past them the
    // kernel lets each new connection wait a second or more for its handshake to be retried.
    int bindListening(const std::string& host, int port);

    // As httplib::Server's, and the headers go on the server's own 404 and 503 answers too. Before
    // listening.
    GuardedServer& set_default_headers(httplib::Headers headers);

private:
    class Connections;
    struct Waiting;

    // Called by the server's accept loop for each connection: hands it to the gate.
    bool process_and_close_socket(socket_t sock) override;
    // Serves one request of a connection whose request line passed the gate, on a thread of
    // Connections; a connection kept alive goes back to the gate.
    void serve(Connections& connections, Waiting waiting);

    const Limits limits_;
    const std::string pathPrefix_;
    // The server's own answers, whole.
    std::string notFound_;
    std::string busy_;
};

}  // namespace web
