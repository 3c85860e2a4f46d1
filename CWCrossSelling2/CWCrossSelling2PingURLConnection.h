#pragma once
// One delivery attempt of a ping: a GET of its address (no body, no extra header fields, nothing
// cached), with 30 seconds to connect, 30 seconds for each next part of the answer and, however
// slowly the answer comes, 60 seconds in all as a request to the web service
// (platform::curl::kRequestDeadline, on the process clock). TLS peers and host names are verified,
// against the system's authorities or the given CA file. The address carries the device
// identifier, the push token and the cookie text, so it is fetched over https only, or plain http
// to this machine written literally (a test server; CurlUrl::keepsTrafficPrivate); any other
// address is not sent, and a redirect from https leads to https only. An answer above
// kMaximumAnswerSize, as it arrives or decoded, ends the transfer.
//
// The connection belongs to the bridge, which reads and sets `executing` on the library's queue;
// perform() runs the transfer on the calling thread (the bridge's connection queue). Two
// connections are the same when they carry the same ping object. Throws std::bad_alloc.

#include <cstddef>
#include <memory>
#include <string>

class CWCrossSelling2Ping;

class CWCrossSelling2PingURLConnection {
public:
    static constexpr std::size_t kMaximumAnswerSize = 1 << 20;
    static constexpr long kTimeoutSeconds = 30;

    struct Outcome {
        // The HTTP status of the answer; 0 when none came.
        long statusCode = 0;
        // The whole body, when it arrived whole and within the size limit.
        std::string body;
        bool bodyComplete = false;
        // Why no answer (or no whole answer) came; empty otherwise.
        std::string error;
    };

    CWCrossSelling2PingURLConnection(std::shared_ptr<CWCrossSelling2Ping> ping, std::string address,
                                     std::string caFile);

    const std::shared_ptr<CWCrossSelling2Ping>& ping() const noexcept { return ping_; }
    const std::string& address() const noexcept { return address_; }

    bool executing = false;

    Outcome perform() const;

    bool operator==(const CWCrossSelling2PingURLConnection& other) const noexcept {
        return ping_ == other.ping_;
    }

private:
    std::shared_ptr<CWCrossSelling2Ping> ping_;
    std::string address_;
    std::string caFile_;
};
