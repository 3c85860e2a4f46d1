#include "ZKXPlayer/ZKXNetworkRequest.h"

#include "ZKXPlayer/Network/RequestSettingsManager.h"
#include "platform/curl/CurlSetup.h"

ZKXNetworkRequest::ZKXNetworkRequest(const std::string& address, Mode mode)
    : received_(mode == Mode::HeadersOnly ? platform::CurlReceived::Body::Refuse
                                          : platform::CurlReceived::Body::Keep) {
    const auto& settings = ZKX::Network::RequestSettingsManager::getInstance();
    platform::CurlSetup setup;
    setup.userAgent = settings.userAgent();
    setup.timeoutSeconds = static_cast<long>(settings.requestTimeout().count());
    setup.apply(curl_, address, received_);
    // An empty text would offer every encoding libcurl knows; playlists are
    // asked for in these two only.
    curl_.setOption(CURLOPT_ACCEPT_ENCODING, "gzip,deflate");
}

bool ZKXNetworkRequest::perform() {
    result_ = curl_.perform();
    contentType_ = curl_.contentType();
    responseCode_ = curl_.responseCode();
    if (result_ == CURLE_OK) return true;
    return result_ == CURLE_WRITE_ERROR && (received_.bodyRefused() || received_.bodyTooLarge());
}

std::string ZKXNetworkRequest::errorText() const {
    if (received_.receivedTooLarge()) {
        return "The answer passed the limit of " + std::to_string(received_.maximumReceivedSize()) +
               " bytes before it was decoded";
    }
    const char* detail = curl_.errorBuffer();
    if (detail[0] != '\0') return detail;
    return curl_easy_strerror(result_);
}
