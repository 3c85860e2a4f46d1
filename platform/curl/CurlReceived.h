#pragma once
// What one transfer receives: every header line, and the body up to a cap.
// CurlSetup::apply makes it the user data of libcurl's header and write
// callbacks, so it must outlive the transfer. Used by the thread that runs
// the transfer only. Nothing here throws; the callbacks are noexcept and end
// the transfer (libcurl's write error, CURLE_WRITE_ERROR) instead.

#include <curl/curl.h>

#include <cstddef>
#include <string>

namespace platform {

class CurlReceived {
public:
    enum class Body {
        Keep,    // keep the body, up to the maximum body size
        Refuse,  // end the transfer at the first body bytes: a headers-only probe
    };

    explicit CurlReceived(Body body = Body::Keep) : policy_(body) {}

    // 0, the default, means no limit. A chunk that would take the body past
    // the limit is not kept and ends the transfer; bodyTooLarge() then says so.
    void setMaximumBodySize(std::size_t bytes) noexcept { maximumBodySize_ = bytes; }
    std::size_t maximumBodySize() const noexcept { return maximumBodySize_; }

    Body policy() const noexcept { return policy_; }
    // Every header line of every response (redirects included), line ends kept.
    const std::string& headers() const noexcept { return headers_; }
    const std::string& body() const noexcept { return body_; }
    bool bodyTooLarge() const noexcept { return bodyTooLarge_; }
    bool bodyRefused() const noexcept { return bodyRefused_; }

    // libcurl callbacks; user data is the CurlReceived.
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* received) noexcept;
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* received) noexcept;

private:
    Body policy_;
    std::size_t maximumBodySize_ = 0;
    std::string headers_;
    std::string body_;
    bool bodyTooLarge_ = false;
    bool bodyRefused_ = false;
};

}  // namespace platform
