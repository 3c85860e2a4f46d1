#pragma once
// Name resolution behind an interface, so that code which re-resolves
// addresses can be tested with canned answers. system() is the resolver of the
// operating system. Implementations are thread-safe; nothing throws.

#include <optional>
#include <string>

namespace platform {

class HostResolver {
public:
    struct Address {
        int family = 0;    // AF_INET or AF_INET6
        std::string text;  // numeric form ("192.0.2.1", "64:ff9b::c000:201")
    };

    virtual ~HostResolver() = default;

    // The first address that resolving `node` for `service` gives, asking for
    // addresses of any family that this machine can use (IPv4-mapped and
    // address-configuration flags), stream sockets. Nothing when resolution
    // fails.
    virtual std::optional<Address> firstAddress(const std::string& node, const std::string& service) = 0;

    // The operating system's resolver (getaddrinfo).
    static HostResolver& system();
};

}  // namespace platform
