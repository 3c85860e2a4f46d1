/*
 * Judges requests by their header text alone and keeps no state between calls. isOwnPost only
 * compares the origin with the host it is given, so isOwnHost has to accept that host first.
 */
#include "platform/web/RequestRules.h"

#include <algorithm>
#include <charconv>

#include "platform/text/Text.h"

namespace web {

namespace {

// The media type of a Content-Type header, without parameters and surrounding blanks.
std::string_view mediaType(std::string_view contentType) {
    // Without a semicolon, find gives npos and substr keeps the whole header.
    return platform::trimmed(contentType.substr(0, contentType.find(';')), " \t");
}

}  // namespace

bool isOwnHost(std::string_view host, int port) {
    const std::string_view name = host.substr(0, host.rfind(':'));
    if (name != "127.0.0.1" && name != "localhost") return false;
    // With no colon the name is the whole host; min then keeps the start at its end, where substr
    // gives an empty text instead of throwing.
    const std::string_view portText = host.substr(std::min(host.size(), name.size() + 1));
    int number = 0;
    // An empty port is an error here, so front() below is not reached; "80x" stops before the end.
    const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), number);
    // Digits only, as the browser writes them: no sign, no leading zero.
    return name.size() < host.size() && error == std::errc() && end == portText.data() + portText.size() &&
           number == port && portText.front() != '0';
}

bool isOwnPost(std::string_view contentType, std::string_view origin, std::string_view host) {
    return platform::equalsIgnoringAsciiCase(mediaType(contentType), "application/json") &&
           origin.starts_with("http://") && origin.substr(7) == host;
}

std::optional<std::uint64_t> declaredLength(std::string_view contentLength) {
    std::uint64_t length = 0;
    const char* end = contentLength.data() + contentLength.size();
    const auto [stop, error] = std::from_chars(contentLength.data(), end, length);
    // A number too large for 64 bits is an error too, so it gives none rather than a wrapped
    // length.
    if (contentLength.empty() || error != std::errc() || stop != end) return std::nullopt;
    return length;
}

const std::vector<std::pair<std::string, std::string>>& securityHeaders() {
    static const std::vector<std::pair<std::string, std::string>> headers = {
        {"Content-Security-Policy",
         "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; font-src 'self'; "
         "connect-src 'self'; frame-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'"},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
        {"Cache-Control", "no-store"},
        {"Cross-Origin-Resource-Policy", "same-origin"},
    };
    return headers;
}

}  // namespace web
