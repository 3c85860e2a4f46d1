/*
 * Joins the failed call's name and libcurl's text for the code into one exception message.
 */
#include "platform/curl/CurlError.h"

namespace platform::curl {

CurlError::CurlError(CURLcode code, const std::string& call)
    : std::runtime_error(call + " failed: " + curl_easy_strerror(code)), code_(code), call_(call) {}

}  // namespace platform::curl
