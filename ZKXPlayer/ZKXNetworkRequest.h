#pragma once
// One blocking HTTP(S) transfer of the player core, for playlists and the
// probes that detect them: user agent "Orbelin Ravir Oru", bodies accepted
// gzip- or deflate-encoded, redirects followed (http and https only, at most
// 10), 30 s to connect, 30 s of silence at most once asked, and the request
// settings' deadline for the whole transfer however slowly its server
// answers. The silence and the deadline are measured by the process clock
// (platform::Clock), which libcurl asks about once a second. The body may not
// pass CurlSetup's answer cap as it arrives (before decoding): the transfer
// then fails.
//
// In HeadersOnly mode the first body bytes end the transfer, so probing a live
// audio stream reads one round of headers and no audio. In Body mode the body
// is kept up to the maximum body size: a chunk that would pass it is refused
// and ends the transfer, which still counts as a success (the body then holds
// what arrived before).
//
// Built, performed once and destroyed by one thread; requests share nothing.
// The constructor throws platform::curl::CurlError when libcurl cannot make or set up the
// handle; perform and the readers do not throw.

#include <curl/curl.h>

#include <cstddef>
#include <string>

#include "platform/curl/CurlEasy.h"
#include "platform/curl/CurlReceived.h"
#include "platform/curl/CurlTimeLimits.h"

class ZKXNetworkRequest {
public:
    enum class Mode { Body, HeadersOnly };

    ZKXNetworkRequest(const std::string& address, Mode mode);
    ZKXNetworkRequest(const ZKXNetworkRequest&) = delete;
    ZKXNetworkRequest& operator=(const ZKXNetworkRequest&) = delete;

    // 0 (the default) means no limit. Set it before perform.
    void setMaximumBodySize(std::size_t bytes) noexcept { received_.setMaximumBodySize(bytes); }
    std::size_t maximumBodySize() const noexcept { return received_.maximumBodySize(); }

    // Runs the transfer on the calling thread. True when it succeeded, or when
    // it ended only because this request refused the body (HeadersOnly mode,
    // or the body cap).
    bool perform();

    CURLcode result() const noexcept { return result_; }
    // The final response's status (after redirects); 0 when none came.
    long responseCode() const noexcept { return responseCode_; }
    // The final response's Content-Type; empty when it had none.
    const std::string& contentType() const noexcept { return contentType_; }
    // Every header line received, status lines and line ends included.
    const std::string& headers() const noexcept { return received_.headers(); }
    const std::string& body() const noexcept { return received_.body(); }
    bool bodyTooLarge() const noexcept { return received_.bodyTooLarge(); }
    // libcurl's text for the failure of the last perform; libcurl's generic
    // text for the result code when it left no detail.
    std::string errorText() const;

private:
    platform::curl::CurlReceived received_;  // declared before the handle that points at it
    platform::curl::CurlEasy curl_;
    platform::curl::CurlTimeLimits timeLimits_;
    CURLcode result_ = CURLE_OK;
    long responseCode_ = 0;
    std::string contentType_;
};
