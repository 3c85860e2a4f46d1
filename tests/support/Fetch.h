#pragma once
// A blocking HTTP(S) request through libcurl for tests and fixtures: checking what
// a test server or Icecast answers, not the code under test (which has its own
// network layer). Only loopback addresses are allowed: any other address,
// including one reached through a redirect, fails with CURLE_ABORTED_BY_CALLBACK.
//
// Thread-safe (each call uses its own curl handle); never throws for network
// errors, which come back in FetchResult.

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zkxtest {

struct FetchOptions {
    std::string method = "GET";
    // Sent as the request body when not empty (with curl's default
    // Content-Type application/x-www-form-urlencoded unless a header says otherwise).
    std::string body;
    // Extra request headers, "Name: value".
    std::vector<std::string> headers;
    // Trust this PEM file as the CA (TestCertificate::shared().certificateFile());
    // peer and host verification stay on.
    std::string caFile;
    // "user:password" for basic authentication.
    std::string basicAuth;
    // Times ZKX_TEST_TIMEOUT_SCALE (platform::RunLoop::scaledTimeout).
    std::chrono::milliseconds timeout{10000};
    bool followRedirects = false;
    // Sends Accept-Encoding: gzip and decodes the body.
    bool acceptGzip = false;
    // Stops after this many body bytes (0: read to the end). Needed for endless streams.
    std::size_t maxBytes = 0;
};

struct FetchResult {
    CURLcode code = CURLE_OK;  // CURLE_OK also when reading stopped at maxBytes
    std::string error;         // curl's message when code is not CURLE_OK
    long status = 0;           // of the last response
    std::vector<std::pair<std::string, std::string>> headers;  // of the last response, as received
    std::string body;
    std::string effectiveUrl;
    long redirects = 0;
    std::chrono::milliseconds elapsed{0};

    bool ok() const { return code == CURLE_OK; }
    // The first value of a header, matched without regard to case; "" when absent.
    std::string header(std::string_view name) const;
};

FetchResult fetch(const std::string& url, const FetchOptions& options = {});

}  // namespace zkxtest
