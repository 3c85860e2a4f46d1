#pragma once
// The error of a libcurl call that failed outside a transfer: creating a
// handle, setting an option, the global set-up. A transfer's own outcome is a
// result code that the caller reads from CurlEasy::perform instead.
// Thread-safe to copy and read.

#include <curl/curl.h>

#include <stdexcept>
#include <string>

namespace platform::curl {

class CurlError : public std::runtime_error {
public:
    // The message reads "<call> failed: <libcurl's text for code>".
    CurlError(CURLcode code, const std::string& call);

    CURLcode code() const noexcept { return code_; }
    const std::string& call() const noexcept { return call_; }

private:
    CURLcode code_;
    std::string call_;
};

}  // namespace platform::curl
