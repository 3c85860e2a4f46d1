#include "platform/curl/CurlSlist.h"

#include <new>
#include <utility>

namespace platform::curl {

CurlSlist::~CurlSlist() {
    curl_slist_free_all(head_);
}

CurlSlist::CurlSlist(CurlSlist&& other) noexcept : head_(std::exchange(other.head_, nullptr)) {}

CurlSlist& CurlSlist::operator=(CurlSlist&& other) noexcept {
    if (this != &other) {
        curl_slist_free_all(head_);
        head_ = std::exchange(other.head_, nullptr);
    }
    return *this;
}

void CurlSlist::append(const char* text) {
    // curl_slist_append returns null and leaves the old list alone on failure.
    curl_slist* head = curl_slist_append(head_, text);
    if (!head) throw std::bad_alloc();
    head_ = head;
}

}  // namespace platform::curl
