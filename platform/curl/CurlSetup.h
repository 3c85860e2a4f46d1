#pragma once
// The one place that sets libcurl's defaults for a transfer of this system:
// the address, the user agent, no signals, a connect time-out, a low-speed
// limit (so that a server that accepts and then never answers fails within
// the time-out), http and https only (redirects included), a redirect cap,
// TLS peer and host verification, and the header and body callbacks into a
// CurlReceived (which enforces the body cap). Callers add what is theirs
// (accepted encodings, extra headers, key pinning) after apply.
//
// A plain value: copy it freely, from any thread. apply throws CurlError when
// libcurl refuses an option.

#include <string>

#include "platform/curl/CurlEasy.h"
#include "platform/curl/CurlReceived.h"

namespace platform {

struct CurlSetup {
    std::string userAgent;
    long connectTimeoutSeconds = 30;
    // A transfer slower than this many bytes a second for lowSpeedTimeSeconds
    // is ended with CURLE_OPERATION_TIMEDOUT, waiting for the answer included.
    long lowSpeedLimitBytesPerSecond = 1;
    long lowSpeedTimeSeconds = 30;
    long maxRedirects = 10;

    // `received` must outlive every transfer of `easy`.
    void apply(CurlEasy& easy, const std::string& url, CurlReceived& received) const;
    // Everything but the header and body callbacks, for a caller that takes
    // the answer its own way (and then enforces its own body cap).
    void applyDefaults(CurlEasy& easy, const std::string& url) const;
};

}  // namespace platform
