#pragma once
// Owner of one libcurl URL handle (CURLU), for reading the parts of an
// address the way libcurl itself reads it. Move-only; the destructor frees the
// handle. One thread at a time. Nothing throws but std::bad_alloc.

#include <curl/curl.h>

#include <optional>
#include <string>

namespace platform::curl {

class CurlUrl {
public:
    // The parsed absolute address `text`; none when libcurl refuses it.
    static std::optional<CurlUrl> parse(const std::string& text);

    ~CurlUrl();
    CurlUrl(CurlUrl&& other) noexcept;
    CurlUrl& operator=(CurlUrl&& other) noexcept;
    CurlUrl(const CurlUrl&) = delete;
    CurlUrl& operator=(const CurlUrl&) = delete;

    // The scheme and host in lower case; none when the address has no such part.
    std::optional<std::string> scheme() const;
    std::optional<std::string> host() const;
    // The port, the scheme's own when the address names none; 0 when unknown.
    int port() const;
    // Whether the address is a scheme, a host and a port only: no user, no
    // path but a lone "/", no query, no fragment.
    bool isOriginOnly() const;
    // Whether the host names this machine literally: "localhost", an IPv4
    // address of 127.0.0.0/8 or the IPv6 address ::1. A name that merely
    // starts like one ("127.example.invalid") is not, whatever it resolves to.
    bool hasLoopbackHost() const;
    // Whether what is sent to the address stays private on its way: https, or
    // plain http to a loopback host (a test server). Requests that carry a
    // secret (a token, a device identifier, a cookie) go nowhere else.
    bool keepsTrafficPrivate() const;

private:
    explicit CurlUrl(CURLU* handle) noexcept : handle_(handle) {}
    std::optional<std::string> part(CURLUPart what, unsigned int flags) const;

    CURLU* handle_ = nullptr;
};

}  // namespace platform::curl
