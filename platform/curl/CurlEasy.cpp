/*
 * Wraps a libcurl easy handle from creation to clean-up and turns failed option calls into
 * exceptions. The handle stores a raw pointer to errorBuffer_, so the two always move together and
 * the handle is cleaned up before its buffer is freed.
 */
#include "platform/curl/CurlEasy.h"

#include <utility>

#include "platform/curl/CurlGlobal.h"
#include "platform/runloop/OutsideWork.h"

namespace platform::curl {

// The trailing () zeroes the buffer, so it reads as an empty text before any failure.
CurlEasy::CurlEasy() : errorBuffer_(new char[CURL_ERROR_SIZE]()) {
    CurlGlobal::ensureInitialized();
    handle_ = curl_easy_init();
    if (!handle_) throw CurlError(CURLE_FAILED_INIT, "curl_easy_init");
    check(curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, errorBuffer_.get()), CURLOPT_ERRORBUFFER);
}

CurlEasy::~CurlEasy() {
    if (handle_) curl_easy_cleanup(handle_);
}

// The heap buffer keeps its address when the pointer moves, so libcurl's copy stays valid. The
// null left in `other` makes its destructor skip the clean-up.
CurlEasy::CurlEasy(CurlEasy&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), errorBuffer_(std::move(other.errorBuffer_)) {}

CurlEasy& CurlEasy::operator=(CurlEasy&& other) noexcept {
    if (this != &other) {
        if (handle_) curl_easy_cleanup(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
        errorBuffer_ = std::move(other.errorBuffer_);
    }
    return *this;
}

CURLcode CurlEasy::perform() noexcept {
    char* url = nullptr;
    curl_easy_getinfo(handle_, CURLINFO_EFFECTIVE_URL, &url);
    // A run stepping a script waits for the transfer, which ends on its own deadline.
    OutsideWork transfer(OutsideWork::Kind::Transfer, url ? url : "");
    // `transfer` is a named local so that it lives until this call has returned.
    return curl_easy_perform(handle_);
}

long CurlEasy::responseCode() const noexcept {
    long code = 0;
    if (curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK) return 0;
    return code;
}

std::string CurlEasy::contentType() const {
    const char* type = nullptr;
    if (curl_easy_getinfo(handle_, CURLINFO_CONTENT_TYPE, &type) != CURLE_OK || !type) return {};
    // The text belongs to the handle, so the caller gets a copy.
    return type;
}

void CurlEasy::check(CURLcode code, CURLoption option) const {
    if (code == CURLE_OK) return;
    // Null for an option libcurl does not know; the message then carries its number instead of a
    // name such as CURLOPT_URL.
    const curl_easyoption* described = curl_easy_option_by_id(option);
    std::string name = described ? std::string("CURLOPT_") + described->name : std::to_string(option);
    throw CurlError(code, "curl_easy_setopt(" + name + ")");
}

}  // namespace platform::curl
