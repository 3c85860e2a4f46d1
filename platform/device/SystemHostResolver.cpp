/*
 * Resolves a name with a blocking getaddrinfo call and returns the first result as numeric text.
 * Each failure on the way, from the lookup to the conversion, gives an empty optional.
 */
#include "platform/device/SystemHostResolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <memory>

namespace platform {

namespace {

struct AddrInfoFree {
    void operator()(addrinfo* list) const noexcept { freeaddrinfo(list); }
};

}  // namespace

std::optional<HostResolver::Address> SystemHostResolver::firstAddress(const std::string& node,
                                                                      const std::string& service) {
    addrinfo hints{};
    hints.ai_flags = AI_V4MAPPED | AI_ADDRCONFIG;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* raw = nullptr;
    // An empty service is passed as null, which getaddrinfo takes as no service at all.
    if (getaddrinfo(node.c_str(), service.empty() ? nullptr : service.c_str(), &hints, &raw) != 0 || !raw) {
        return std::nullopt;
    }
    // From here the list is freed on every return; the address pointer below points into it.
    std::unique_ptr<addrinfo, AddrInfoFree> list(raw);
    char text[INET6_ADDRSTRLEN] = {};
    const void* where = nullptr;
    if (list->ai_family == AF_INET6) {
        where = &reinterpret_cast<const sockaddr_in6*>(list->ai_addr)->sin6_addr;
    } else if (list->ai_family == AF_INET) {
        where = &reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr;
    } else {
        return std::nullopt;
    }
    if (!inet_ntop(list->ai_family, where, text, sizeof text)) return std::nullopt;
    return Address{list->ai_family, text};
}

HostResolver& HostResolver::system() {
    // Made on first use, and shared by all callers since it has no state.
    static SystemHostResolver resolver;
    return resolver;
}

}  // namespace platform
