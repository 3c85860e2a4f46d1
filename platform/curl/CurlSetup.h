#pragma once
// The one place that sets libcurl's defaults for a transfer of this system:
// the address, the user agent, no signals, a connect time-out, a low-speed
// limit (so that a server that accepts and then never answers fails within
// the time-out), optional deadlines for the whole transfer, http and https
// only (redirects included), a redirect cap, TLS peer and host verification,
// the caps on the answer's size, and the header, body and progress callbacks
// into a CurlReceived (which enforces the caps). Callers add what is theirs
// (accepted encodings, extra headers, key pinning, a smaller body cap) after
// apply.
//
// A plain value: copy it freely, from any thread. apply throws CurlError when
// libcurl refuses an option.

#include <chrono>
#include <cstddef>
#include <string>

#include "platform/curl/CurlEasy.h"
#include "platform/curl/CurlReceived.h"

namespace platform::curl {

struct CurlSetup {
    std::string userAgent;
    long connectTimeoutSeconds = 30;
    // A transfer slower than this many bytes a second for lowSpeedTimeSeconds
    // is ended with CURLE_OPERATION_TIMEDOUT, waiting for the answer included.
    long lowSpeedLimitBytesPerSecond = 1;
    long lowSpeedTimeSeconds = 30;
    long maxRedirects = 10;
    // Where redirects may lead. A transfer that carries a secret from an https
    // address must not be redirected to plain http, where it would travel in clear.
    enum class Redirects { HttpOrHttps, HttpsOnly };
    Redirects redirects = Redirects::HttpOrHttps;
    // The whole transfer, connecting included, ends with
    // CURLE_OPERATION_TIMEDOUT after this many seconds; 0: no deadline.
    long timeoutSeconds = 0;
    // The same on the process clock (Clock::current(): a test moves virtual
    // time instead of waiting), counted from apply(): the transfer ends with
    // CURLE_ABORTED_BY_CALLBACK and the CurlReceived's timeLimits() say so.
    // Zero: no such deadline.
    std::chrono::seconds deadline{0};
    // The largest answer taken: its body may pass this many bytes neither as
    // it arrives (compressed) nor once decoded; the transfer then ends and the
    // CurlReceived says which cap stopped it. 0: no limit.
    static constexpr std::size_t kDefaultMaximumAnswerBytes = 8 * 1024 * 1024;
    std::size_t maximumAnswerBytes = kDefaultMaximumAnswerBytes;

    // `received` must outlive every transfer of `easy`.
    void apply(CurlEasy& easy, const std::string& url, CurlReceived& received) const;
    // Everything but the header, body and progress callbacks and the size
    // caps, for a caller that takes the answer its own way (and then enforces
    // its own caps).
    void applyDefaults(CurlEasy& easy, const std::string& url) const;
};

}  // namespace platform::curl
