/*
 * Translates libcurl's result codes into the platform's URL error codes and builds the error
 * objects. Several libcurl codes share one platform code, so the description carries the detail
 * that the number loses.
 */
#include "platform/curl/CurlURLError.h"

#include <utility>

#include "platform/Utils.h"

namespace platform::URLError {

long codeOfCurlResult(CURLcode code) noexcept {
    switch (code) {
        case CURLE_URL_MALFORMAT:
            return kBadURL;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return kUnsupportedURL;
        case CURLE_OPERATION_TIMEDOUT:
            return kTimedOut;
        case CURLE_COULDNT_RESOLVE_HOST:
            return kCannotFindHost;
        case CURLE_COULDNT_CONNECT:
            return kCannotConnectToHost;
        // The connection was made but broke or gave an incomplete answer, unlike the two cases
        // above, where none was made.
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return kNetworkConnectionLost;
        case CURLE_TOO_MANY_REDIRECTS:
            return kHTTPTooManyRedirects;
        case CURLE_BAD_CONTENT_ENCODING:
            return kCannotDecodeRawData;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
            return kServerCertificateUntrusted;
        case CURLE_SSL_CONNECT_ERROR:
            return kSecureConnectionFailed;
        // This takes in CURLE_WRITE_ERROR and CURLE_ABORTED_BY_CALLBACK: when a CurlReceived ended
        // the transfer, its flags and time limits hold the reason, not this code.
        default:
            return kUnknown;
    }
}

platform::Error fromCurlResult(CURLcode code, const char* detail) {
    // A null or empty detail falls back to libcurl's generic text, so null may be passed when
    // there is no error buffer.
    return make(codeOfCurlResult(code), detail && detail[0] != '\0' ? detail : curl_easy_strerror(code));
}

platform::Error make(long code, std::string description) {
    return Utils::errorWithDomain(kDomain, code, std::move(description));
}

}  // namespace platform::URLError
