/*
 * Sends one ping as a blocking GET whose data is all in the address, and reports the result in an
 * Outcome. Refusals, transfer errors and standard exceptions all end up as error text there. The
 * curl handle lives for one call, so no connection state carries over to the next.
 */
#include "CWCrossSelling2/CWCrossSelling2PingURLConnection.h"

#include <exception>
#include <utility>

#include "platform/curl/CurlEasy.h"
#include "platform/curl/CurlReceived.h"
#include "platform/curl/CurlSetup.h"
#include "platform/curl/CurlTimeLimits.h"
#include "platform/curl/CurlUrl.h"
#include "platform/device/AppInfo.h"

CWCrossSelling2PingURLConnection::CWCrossSelling2PingURLConnection(std::shared_ptr<CWCrossSelling2Ping> ping,
                                                                   std::string address, std::string caFile)
    : ping_(std::move(ping)), address_(std::move(address)), caFile_(std::move(caFile)) {}

CWCrossSelling2PingURLConnection::Outcome CWCrossSelling2PingURLConnection::perform() const {
    Outcome outcome;
    try {
        // The address carries the device identifier, the push token and the cookie text.
        const auto url = platform::curl::CurlUrl::parse(address_);
        // Tested before a handle exists, so a refused address causes no traffic.
        if (!url || !url->keepsTrafficPrivate()) {
            outcome.error = "not sent: pings go over https only (plain http only to this machine)";
            return outcome;
        }
        // Declared before the handle, so it is destroyed after the handle that was set up to fill
        // it.
        platform::curl::CurlReceived received;
        platform::curl::CurlEasy easy;
        platform::curl::CurlSetup setup;
        setup.userAgent = platform::AppInfo::executableName() + "/" + platform::AppInfo::buildVersion();
        setup.connectTimeoutSeconds = kTimeoutSeconds;
        setup.lowSpeedTimeSeconds = kTimeoutSeconds;
        setup.deadline = platform::curl::kRequestDeadline;
        setup.maximumAnswerBytes = kMaximumAnswerSize;
        if (url->scheme() == "https") setup.redirects = platform::curl::CurlSetup::Redirects::HttpsOnly;
        setup.apply(easy, address_, received);
        easy.setOption(CURLOPT_HTTPGET, 1L);
        if (!caFile_.empty()) easy.setOption(CURLOPT_CAINFO, caFile_.c_str());

        const CURLcode code = easy.perform();
        // Read on failure too, since a status can arrive before the transfer breaks; the body is
        // taken only from a complete transfer.
        outcome.statusCode = easy.responseCode();
        if (code == CURLE_OK) {
            outcome.body = received.body();
            outcome.bodyComplete = true;
        } else {
            // A redirect whose destination never answered is no answer.
            if (outcome.statusCode >= 300 && outcome.statusCode < 400) outcome.statusCode = 0;
            const char* detail = easy.errorBuffer();
            const std::string late = received.timeLimits().message();
            // The limits are asked first, because a transfer they stop also ends in a curl error
            // whose text would hide the cause. After them comes curl's detailed message, then the
            // general text for the code.
            outcome.error = received.bodyTooLarge() || received.receivedTooLarge()
                                ? std::string("the answer is too large")
                            : !late.empty()     ? late
                            : detail[0] != '\0' ? std::string(detail)
                                                : std::string(curl_easy_strerror(code));
        }
    } catch (const std::exception& error) {
        outcome.error = error.what();
    }
    return outcome;
}
