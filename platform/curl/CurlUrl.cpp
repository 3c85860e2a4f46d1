/*
 * Parses an address with libcurl and answers questions about its parts, so that checks made here
 * see the same host and scheme as libcurl does. Each question reads its parts afresh from the
 * owned handle through one private reader, which turns a missing part into none. The loopback and
 * privacy tests build on the lower-cased scheme and host. A moved-from object holds no handle and
 * is fit only to be destroyed or assigned to.
 */
#include "platform/curl/CurlUrl.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <charconv>
#include <memory>
#include <new>
#include <utility>

#include "platform/text/Text.h"

namespace platform::curl {

std::optional<CurlUrl> CurlUrl::parse(const std::string& text) {
    CURLU* handle = curl_url();
    if (!handle) throw std::bad_alloc();
    // Ownership comes before parsing, so the handle is freed when libcurl refuses the text.
    CurlUrl url(handle);
    if (curl_url_set(handle, CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
    return url;
}

CurlUrl::~CurlUrl() {
    if (handle_) curl_url_cleanup(handle_);
}

CurlUrl::CurlUrl(CurlUrl&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

CurlUrl& CurlUrl::operator=(CurlUrl&& other) noexcept {
    if (this != &other) {
        if (handle_) curl_url_cleanup(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

std::optional<std::string> CurlUrl::scheme() const {
    auto scheme = part(CURLUPART_SCHEME, 0);
    if (scheme) return asciiLowercased(*scheme);
    return scheme;
}

std::optional<std::string> CurlUrl::host() const {
    auto host = part(CURLUPART_HOST, 0);
    if (host) return asciiLowercased(*host);
    return host;
}

int CurlUrl::port() const {
    // With this flag an https address that names no port gives 443.
    auto text = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    int port = 0;
    // No port text, or text that is not a number fitting an int, gives 0.
    if (!text || std::from_chars(text->data(), text->data() + text->size(), port).ec != std::errc()) return 0;
    return port;
}

bool CurlUrl::isOriginOnly() const {
    return !part(CURLUPART_USER, 0) && !part(CURLUPART_QUERY, 0) && !part(CURLUPART_FRAGMENT, 0) &&
           part(CURLUPART_PATH, 0).value_or("/") == "/";
}

bool CurlUrl::hasLoopbackHost() const {
    std::string name = host().value_or("");
    if (name == "localhost") return true;
    // libcurl gives an IPv6 host in brackets, which inet_pton does not take: "[::1]" becomes
    // "::1".
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') {
        in6_addr address{};
        return inet_pton(AF_INET6, name.substr(1, name.size() - 2).c_str(), &address) == 1 &&
               IN6_IS_ADDR_LOOPBACK(&address);
    }
    // inet_pton takes the dotted-quad form only: "127.1" or "0x7f.0.0.1" are names to it.
    in_addr address{};
    return inet_pton(AF_INET, name.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

// A missing scheme becomes an empty text, which matches neither case and so gives false.
bool CurlUrl::keepsTrafficPrivate() const {
    const std::string kind = scheme().value_or("");
    return kind == "https" || (kind == "http" && hasLoopbackHost());
}

std::optional<std::string> CurlUrl::part(CURLUPart what, unsigned int flags) const {
    char* raw = nullptr;
    const CURLUcode code = curl_url_get(handle_, what, &raw, flags);
    // libcurl allocates the text and curl_free must release it; owning it first covers a throw
    // while it is copied.
    std::unique_ptr<char, decltype(&curl_free)> owned(raw, &curl_free);
    if (code != CURLUE_OK || !owned) return std::nullopt;
    return std::string(owned.get());
}

}  // namespace platform::curl
