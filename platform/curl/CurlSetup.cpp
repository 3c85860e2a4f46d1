/*
 * Turns the plain values of a set-up into options on a libcurl handle. The full path sets the
 * shared defaults, then points the three callbacks at one receiver and gives it the size caps and
 * the deadline. Caps set on the receiver beforehand are overwritten, so a caller's own must
 * follow.
 */
#include "platform/curl/CurlSetup.h"

namespace platform::curl {

void CurlSetup::apply(CurlEasy& easy, const std::string& url, CurlReceived& received) const {
    applyDefaults(easy, url);
    easy.setOption(CURLOPT_HEADERFUNCTION, &CurlReceived::onHeader);
    easy.setOption(CURLOPT_HEADERDATA, static_cast<void*>(&received));
    easy.setOption(CURLOPT_WRITEFUNCTION, &CurlReceived::onBody);
    easy.setOption(CURLOPT_WRITEDATA, static_cast<void*>(&received));
    // libcurl calls no progress function unless this is 0; the received-bytes cap, the deadline
    // and cancellation all depend on it.
    easy.setOption(CURLOPT_NOPROGRESS, 0L);
    easy.setOption(CURLOPT_XFERINFOFUNCTION, &CurlReceived::onProgress);
    easy.setOption(CURLOPT_XFERINFODATA, static_cast<void*>(&received));
    received.setMaximumBodySize(maximumAnswerBytes);
    received.setMaximumReceivedSize(maximumAnswerBytes);
    // The deadline starts counting here, so time spent between this call and the transfer is part
    // of it.
    received.setTimeLimits(CurlTimeLimits(Clock::Duration::zero(), deadline));
}

void CurlSetup::applyDefaults(CurlEasy& easy, const std::string& url) const {
    easy.setOption(CURLOPT_URL, url.c_str());
    easy.setOption(CURLOPT_PROTOCOLS_STR, "http,https");
    easy.setOption(CURLOPT_REDIR_PROTOCOLS_STR, redirects == Redirects::HttpsOnly ? "https" : "http,https");
    easy.setOption(CURLOPT_FOLLOWLOCATION, 1L);
    easy.setOption(CURLOPT_MAXREDIRS, maxRedirects);
    easy.setOption(CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    easy.setOption(CURLOPT_LOW_SPEED_LIMIT, lowSpeedLimitBytesPerSecond);
    easy.setOption(CURLOPT_LOW_SPEED_TIME, lowSpeedTimeSeconds);
    easy.setOption(CURLOPT_TIMEOUT, timeoutSeconds);
    // Keeps libcurl from using signals for time-outs, which would disturb other threads.
    easy.setOption(CURLOPT_NOSIGNAL, 1L);
    easy.setOption(CURLOPT_USERAGENT, userAgent.c_str());
    easy.setOption(CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 asks that the certificate name the host.
    easy.setOption(CURLOPT_SSL_VERIFYHOST, 2L);
}

}  // namespace platform::curl
