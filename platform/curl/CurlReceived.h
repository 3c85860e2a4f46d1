#pragma once
// What one transfer receives: every header line, and the body up to two caps,
// one on the bytes as they arrive (compressed, when the server compressed
// them) and one on the body once decoded. CurlSetup::apply makes it the user
// data of libcurl's header, write and progress callbacks, so it must outlive
// the transfer. Used by the thread that runs the transfer only (the
// cancellation test is called there too). Nothing here throws but
// setCancelled (std::bad_alloc); the callbacks are noexcept and end the
// transfer (libcurl's write error, CURLE_WRITE_ERROR, or
// CURLE_ABORTED_BY_CALLBACK) instead.

#include <curl/curl.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/curl/CurlTimeLimits.h"

namespace platform::curl {

class CurlReceived {
public:
    enum class Body {
        Keep,    // keep the body, up to the maximum body size
        Refuse,  // end the transfer at the first body bytes: a headers-only probe
    };

    explicit CurlReceived(Body body = Body::Keep) : policy_(body) {}

    // The decoded body's cap; 0 means no limit. A chunk that would take the
    // body past the limit is not kept and ends the transfer; bodyTooLarge()
    // then says so.
    void setMaximumBodySize(std::size_t bytes) noexcept { maximumBodySize_ = bytes; }
    std::size_t maximumBodySize() const noexcept { return maximumBodySize_; }
    // The cap on the body's bytes as they arrive, before any decoding; 0
    // means no limit. Passing it ends the transfer; receivedTooLarge() then
    // says so.
    void setMaximumReceivedSize(std::size_t bytes) noexcept { maximumReceivedSize_ = bytes; }
    std::size_t maximumReceivedSize() const noexcept { return maximumReceivedSize_; }
    // Asked while the transfer runs (about once a second, and as data
    // arrives); answering true ends it.
    void setCancelled(std::function<bool()> cancelled) { cancelled_ = std::move(cancelled); }
    // Time limits watched as the transfer runs, counted from now; one that passes ends the
    // transfer and timeLimits() says which.
    void setTimeLimits(CurlTimeLimits limits) noexcept {
        timeLimits_ = std::move(limits);
        timeLimits_.start();
    }
    const CurlTimeLimits& timeLimits() const noexcept { return timeLimits_; }
    // Hands the body's bytes to `sink` as they arrive instead of keeping them (body() stays
    // empty; the caps still hold); `sink` answering false ends the transfer.
    void setBodySink(std::function<bool(std::string_view bytes)> sink) { sink_ = std::move(sink); }
    // The bytes of the body taken so far, kept or handed to the sink.
    std::size_t bodySize() const noexcept { return bodySize_; }

    Body policy() const noexcept { return policy_; }
    // Every header line of every response (redirects included), line ends kept.
    const std::string& headers() const noexcept { return headers_; }
    const std::string& body() const noexcept { return body_; }
    bool bodyTooLarge() const noexcept { return bodyTooLarge_; }
    bool receivedTooLarge() const noexcept { return receivedTooLarge_; }
    bool bodyRefused() const noexcept { return bodyRefused_; }

    // Ends every transfer in progress, and every later one at its start, within about a second (libcurl
    // asks its progress callback at least that often, connecting included): for a process on its way
    // out, which waits for no outside host. There is no way back. Thread-safe.
    static void abandonAll() noexcept;
    static bool abandoned() noexcept;

    // libcurl callbacks; user data is the CurlReceived.
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* received) noexcept;
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* received) noexcept;
    // CURLOPT_XFERINFOFUNCTION: `downloaded` counts the body's bytes as they arrived.
    static int onProgress(void* received, curl_off_t downloadTotal, curl_off_t downloaded,
                          curl_off_t uploadTotal, curl_off_t uploaded) noexcept;

private:
    Body policy_;
    std::size_t maximumBodySize_ = 0;
    std::size_t maximumReceivedSize_ = 0;
    std::function<bool()> cancelled_;
    CurlTimeLimits timeLimits_{Clock::Duration::zero(), Clock::Duration::zero()};
    std::function<bool(std::string_view bytes)> sink_;
    std::size_t bodySize_ = 0;
    std::string headers_;
    std::string body_;
    bool bodyTooLarge_ = false;
    bool receivedTooLarge_ = false;
    bool bodyRefused_ = false;
};

}  // namespace platform::curl
