/*
 * Prepares one libcurl transfer in the constructor, runs it in perform and keeps the outcome for
 * the readers. While it runs, received_ gathers headers and body, and a callback asks timeLimits_
 * whether to cancel.
 */
#include "ZKXPlayer/ZKXNetworkRequest.h"

#include "ZKXPlayer/Network/RequestSettingsManager.h"
#include "platform/curl/CurlSetup.h"

ZKXNetworkRequest::ZKXNetworkRequest(const std::string& address, Mode mode)
    : received_(mode == Mode::HeadersOnly ? platform::curl::CurlReceived::Body::Refuse
                                          : platform::curl::CurlReceived::Body::Keep),
      timeLimits_(std::chrono::seconds(platform::curl::CurlSetup().lowSpeedTimeSeconds),
                  ZKX::Network::RequestSettingsManager::getInstance().requestTimeout()) {
    platform::curl::CurlSetup setup;
    setup.userAgent = ZKX::Network::RequestSettingsManager::getInstance().userAgent();
    // The silence and the deadline are watched by timeLimits_, on the process clock, instead of by libcurl.
    setup.lowSpeedLimitBytesPerSecond = 0;
    setup.timeoutSeconds = 0;
    setup.apply(curl_, address, received_);
    // Header and body bytes are summed, so progress in either counts. The callback holds this, so
    // the object must stay at its address.
    received_.setCancelled(
        [this] { return timeLimits_.passed(received_.headers().size() + received_.body().size()); });
    // An empty text would offer every encoding libcurl knows; playlists are
    // asked for in these two only.
    curl_.setOption(CURLOPT_ACCEPT_ENCODING, "gzip,deflate");
}

bool ZKXNetworkRequest::perform() {
    timeLimits_.start();
    result_ = curl_.perform();
    // Read before the result is judged, so a transfer ended by a refused body still reports its
    // type and status.
    contentType_ = curl_.contentType();
    responseCode_ = curl_.responseCode();
    if (result_ == CURLE_OK) return true;
    // A refused body surfaces as CURLE_WRITE_ERROR, so result() can hold that code although
    // perform returned true. The same code without a refusal is a failure.
    return result_ == CURLE_WRITE_ERROR && (received_.bodyRefused() || received_.bodyTooLarge());
}

// The request's own limits come first, as their messages name the cause more precisely than
// libcurl's text.
std::string ZKXNetworkRequest::errorText() const {
    if (std::string limit = timeLimits_.message(); !limit.empty()) return limit;
    if (received_.receivedTooLarge()) {
        return "The answer passed the limit of " + std::to_string(received_.maximumReceivedSize()) +
               " bytes before it was decoded";
    }
    const char* detail = curl_.errorBuffer();
    if (detail[0] != '\0') return detail;
    return curl_easy_strerror(result_);
}
