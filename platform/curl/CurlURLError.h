#pragma once
// The platform's URL errors (domain "NSURLErrorDomain") that the HTTP clients
// report, and the one translation of a failed libcurl transfer into them.
// Stateless: any thread. urlError throws only std::bad_alloc.

#include <curl/curl.h>

#include "platform/Error.h"

namespace platform::URLError {

inline constexpr const char* kDomain = "NSURLErrorDomain";

inline constexpr long kUnknown = -1;
inline constexpr long kBadURL = -1000;
inline constexpr long kTimedOut = -1001;
inline constexpr long kUnsupportedURL = -1002;
inline constexpr long kCannotFindHost = -1003;
inline constexpr long kCannotConnectToHost = -1004;
inline constexpr long kNetworkConnectionLost = -1005;
inline constexpr long kHTTPTooManyRedirects = -1007;
inline constexpr long kBadServerResponse = -1011;
inline constexpr long kUserCancelledAuthentication = -1012;
inline constexpr long kCannotDecodeRawData = -1015;
inline constexpr long kCannotDecodeContentData = -1016;
inline constexpr long kCannotParseResponse = -1017;
inline constexpr long kSecureConnectionRequired = -1022;
inline constexpr long kDataLengthExceedsMaximum = -1103;
inline constexpr long kSecureConnectionFailed = -1200;
inline constexpr long kServerCertificateUntrusted = -1202;
inline constexpr long kCannotCreateFile = -3000;
inline constexpr long kCannotWriteToFile = -3003;

// The code that stands for a transfer that ended with `code`.
long codeOfCurlResult(CURLcode code) noexcept;

// The error of a transfer that ended with `code`: libcurl's `detail` (its
// error buffer) as the description, or its generic text when `detail` is empty.
platform::Error fromCurlResult(CURLcode code, const char* detail);

// An error of this domain with `code` and `description`.
platform::Error make(long code, std::string description);

}  // namespace platform::URLError
