/*
 * Gathers one transfer's headers and body from libcurl's callbacks and ends the transfer early
 * when a cap, a time limit, a cancellation or the sink asks for it. The body and header callbacks
 * do so by returning fewer bytes than they were given, the progress callback by returning
 * non-zero. Body bytes count once they are kept or the sink has accepted them; that count and the
 * header size feed the time limits. A single process-wide flag, asked first in each progress call,
 * stops every transfer.
 */
#include "platform/curl/CurlReceived.h"

#include <atomic>
#include <new>

namespace platform::curl {

std::size_t CurlReceived::onHeader(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    auto* self = static_cast<CurlReceived*>(user);
    std::size_t bytes = size * count;
    try {
        self->headers_.append(data, bytes);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return bytes;
}

std::size_t CurlReceived::onBody(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    auto* self = static_cast<CurlReceived*>(user);
    std::size_t bytes = size * count;
    // An empty body chunk must not count as a refused body; 0 equals the count given, so the
    // transfer goes on.
    if (bytes == 0) return 0;
    if (self->policy_ == Body::Refuse) {
        self->bodyRefused_ = true;
        return 0;
    }
    // With a cap of 10 and 8 bytes taken, a chunk of 2 passes and a chunk of 3 is dropped whole.
    if (self->maximumBodySize_ > 0 && self->bodySize_ + bytes > self->maximumBodySize_) {
        self->bodyTooLarge_ = true;
        return 0;
    }
    try {
        if (self->sink_) {
            if (!self->sink_(std::string_view(data, bytes))) return 0;
        } else {
            self->body_.append(data, bytes);
        }
    } catch (...) {
        // The sink is the caller's code and may throw anything; no exception may unwind through
        // libcurl's C frames.
        return 0;
    }
    self->bodySize_ += bytes;
    return bytes;
}

namespace {

std::atomic<bool> transfersAbandoned{false};

}  // namespace

void CurlReceived::abandonAll() noexcept {
    transfersAbandoned.store(true, std::memory_order_relaxed);
}

bool CurlReceived::abandoned() noexcept {
    return transfersAbandoned.load(std::memory_order_relaxed);
}

int CurlReceived::onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t) noexcept {
    if (abandoned()) return 1;
    auto* self = static_cast<CurlReceived*>(user);
    if (self->maximumReceivedSize_ > 0 && downloaded > 0 &&
        static_cast<std::size_t>(downloaded) > self->maximumReceivedSize_) {
        self->receivedTooLarge_ = true;
        return 1;
    }
    if (self->timeLimits_.passed(self->headers_.size() + self->bodySize_)) return 1;
    try {
        return self->cancelled_ && self->cancelled_() ? 1 : 0;
    } catch (...) {
        return 1;
    }
}

}  // namespace platform::curl
