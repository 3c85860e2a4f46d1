#include "platform/curl/CurlGlobal.h"

#include <curl/curl.h>

#include <mutex>

#include "platform/curl/CurlError.h"

namespace platform::curl {

void CurlGlobal::ensureInitialized() {
    static std::once_flag once;
    // call_once runs the set-up again on the next call when it threw.
    std::call_once(once, [] {
        CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (code != CURLE_OK) throw CurlError(code, "curl_global_init");
    });
}

}  // namespace platform::curl
