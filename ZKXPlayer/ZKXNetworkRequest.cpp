#include "ZKXPlayer/ZKXNetworkRequest.h"

#include "ZKXPlayer/Network/RequestSettingsManager.h"
#include "platform/curl/CurlSetup.h"

ZKXNetworkRequest::ZKXNetworkRequest(const std::string& address, Mode mode)
    : received_(mode == Mode::HeadersOnly ? platform::curl::CurlReceived::Body::Refuse
                                          : platform::curl::CurlReceived::Body::Keep) {
    const auto& settings = ZKX::Network::RequestSettingsManager::getInstance();
    platform::curl::CurlSetup setup;
    setup.userAgent = settings.userAgent();
    // The silence and the deadline are watched here, on the process clock, instead of by libcurl.
    silenceLimit_ = std::chrono::seconds(setup.lowSpeedTimeSeconds);
    deadline_ = settings.requestTimeout();
    setup.lowSpeedLimitBytesPerSecond = 0;
    setup.timeoutSeconds = 0;
    setup.apply(curl_, address, received_);
    received_.setCancelled([this] { return timeLimitPassed(); });
    // An empty text would offer every encoding libcurl knows; playlists are
    // asked for in these two only.
    curl_.setOption(CURLOPT_ACCEPT_ENCODING, "gzip,deflate");
}

bool ZKXNetworkRequest::perform() {
    clock_ = platform::Clock::current();
    started_ = lastArrival_ = clock_->now();
    receivedBytes_ = 0;
    passed_ = TimeLimit::None;
    result_ = curl_.perform();
    contentType_ = curl_.contentType();
    responseCode_ = curl_.responseCode();
    if (result_ == CURLE_OK) return true;
    return result_ == CURLE_WRITE_ERROR && (received_.bodyRefused() || received_.bodyTooLarge());
}

bool ZKXNetworkRequest::timeLimitPassed() {
    const auto now = clock_->now();
    const std::size_t received = received_.headers().size() + received_.body().size();
    if (received != receivedBytes_) {
        receivedBytes_ = received;
        lastArrival_ = now;
    }
    if (now - started_ > deadline_) {
        passed_ = TimeLimit::Deadline;
    } else if (now - lastArrival_ > silenceLimit_) {
        passed_ = TimeLimit::Silence;
    }
    return passed_ != TimeLimit::None;
}

std::string ZKXNetworkRequest::errorText() const {
    const auto seconds = [](platform::Clock::Duration d) {
        return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(d).count());
    };
    if (passed_ == TimeLimit::Deadline) {
        return "Operation timed out after " + seconds(deadline_) + " seconds with " +
               std::to_string(receivedBytes_) + " bytes received";
    }
    if (passed_ == TimeLimit::Silence) {
        return "Operation too slow: nothing received for " + seconds(silenceLimit_) + " seconds";
    }
    if (received_.receivedTooLarge()) {
        return "The answer passed the limit of " + std::to_string(received_.maximumReceivedSize()) +
               " bytes before it was decoded";
    }
    const char* detail = curl_.errorBuffer();
    if (detail[0] != '\0') return detail;
    return curl_easy_strerror(result_);
}
