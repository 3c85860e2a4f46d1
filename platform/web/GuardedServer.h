#pragma once
// The page server's HTTP server: cpp-httplib's, with its connections bounded so that no local
// process can make it unresponsive without the page's token. Each connection is served on a thread
// of its own, at most `connections` at a time; one more is answered 503 and closed at once instead
// of waiting for a free thread. A connection may stay idle (before its first request, and between
// requests) for `idle`; each request must then arrive whole, headers and body, within `request`
// however slowly its bytes come. Writes time out after `request` too.
//
// Configure and run it as an httplib::Server (handlers, bind, listen_after_bind, stop); the
// server's own keep-alive and read time-outs are replaced by these. Thread-safety as
// httplib::Server's.

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <string>

namespace web {

class GuardedServer : public httplib::Server {
public:
    struct Limits {
        std::size_t connections = 16;
        std::chrono::milliseconds idle{2000};
        std::chrono::milliseconds request{5000};
    };

    explicit GuardedServer(Limits limits);

    // Binds to `host` at `port` (0: a free one) and answers the port, -1 when it cannot. Room is
    // made for many connections waiting to be accepted: cpp-httplib asks for 5, and past them the
    // kernel lets each new connection wait a second or more for its handshake to be retried.
    int bindListening(const std::string& host, int port);

private:
    // Called by the server's accept loop for each connection, on the thread its task queue picks.
    bool process_and_close_socket(socket_t sock) override;

    const Limits limits_;
};

}  // namespace web
