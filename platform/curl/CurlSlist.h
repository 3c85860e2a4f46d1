#pragma once
// Owner of a libcurl string list (curl_slist), such as the extra request
// headers given with CURLOPT_HTTPHEADER. Move-only; frees the list in its
// destructor, so it must outlive every transfer that uses it. One thread at a
// time. append throws std::bad_alloc when libcurl cannot copy the text.

#include <curl/curl.h>

namespace platform::curl {

class CurlSlist {
public:
    CurlSlist() = default;
    ~CurlSlist();
    CurlSlist(CurlSlist&& other) noexcept;
    CurlSlist& operator=(CurlSlist&& other) noexcept;
    CurlSlist(const CurlSlist&) = delete;
    CurlSlist& operator=(const CurlSlist&) = delete;

    void append(const char* text);
    // nullptr while the list is empty, which libcurl reads as "no list".
    curl_slist* get() const noexcept { return head_; }

private:
    curl_slist* head_ = nullptr;
};

}  // namespace platform::curl
