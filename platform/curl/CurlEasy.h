#pragma once
// Owner of one libcurl easy handle with its error buffer. Move-only; the
// destructor releases the handle. One thread at a time (libcurl's rule for a
// handle); different handles share nothing and may run on different threads.
//
// The constructor runs libcurl's global set-up once per process and hands the
// handle an error buffer of CURL_ERROR_SIZE bytes that lives as long as the
// handle (moves keep it in place). The constructor and setOption throw
// CurlError; perform and the readers do not throw.

#include <curl/curl.h>

#include <memory>
#include <string>
#include <type_traits>

#include "platform/curl/CurlError.h"

namespace platform::curl {

class CurlEasy {
public:
    CurlEasy();
    ~CurlEasy();
    CurlEasy(CurlEasy&& other) noexcept;
    CurlEasy& operator=(CurlEasy&& other) noexcept;
    CurlEasy(const CurlEasy&) = delete;
    CurlEasy& operator=(const CurlEasy&) = delete;

    CURL* get() const noexcept { return handle_; }

    // libcurl reads a long, a curl_off_t or a pointer depending on the option;
    // anything else (an int, say) would be read with the wrong width.
    template <typename T>
    void setOption(CURLoption option, T value) {
        static_assert(std::is_pointer_v<T> || std::is_same_v<T, long> || std::is_same_v<T, curl_off_t>,
                      "libcurl options take a long, a curl_off_t or a pointer");
        check(curl_easy_setopt(handle_, option, value), option);
    }

    // Runs the transfer to its end on the calling thread.
    CURLcode perform() noexcept;

    // libcurl's detail about the last failure; empty when it gave none.
    const char* errorBuffer() const noexcept { return errorBuffer_.get(); }
    // The status code of the last response received (after redirects); 0 when none.
    long responseCode() const noexcept;
    // The Content-Type of the last response received; empty when it had none.
    std::string contentType() const;

private:
    void check(CURLcode code, CURLoption option) const;

    CURL* handle_ = nullptr;
    std::unique_ptr<char[]> errorBuffer_;
};

}  // namespace platform::curl
