#pragma once
// What the renderer's server accepts, as plain functions of the request's headers, so that the
// rules are tested without a socket:
//
// - the Host header names the loopback server itself ("127.0.0.1:<port>" or "localhost:<port>"),
//   which defeats DNS rebinding (else 421);
// - a POST carries "Content-Type: application/json" and an Origin equal to the page's own origin,
//   "http://" + its Host (else 403), so no other site can post input;
// - every answer carries the security headers below.
//
// And how long a body its Content-Length header declares.
//
// Any thread; nothing throws but std::bad_alloc.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace web {

bool isOwnHost(std::string_view host, int port);
// `host` must already have passed isOwnHost.
bool isOwnPost(std::string_view contentType, std::string_view origin, std::string_view host);

// The length a Content-Length header declares: digits only, else none.
std::optional<std::uint64_t> declaredLength(std::string_view contentLength);

// The Content-Security-Policy and the other headers of every answer.
const std::vector<std::pair<std::string, std::string>>& securityHeaders();

}  // namespace web
