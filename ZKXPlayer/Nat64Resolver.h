#pragma once
// Re-resolution of stream addresses whose host is a literal IPv4 address: on a
// network that reaches IPv4 servers only through NAT64, the system resolver
// answers such a literal with the synthesised IPv6 address, and the stream is
// opened at that address instead.
//
// Called on the thread that opens the stream; the resolver may block. Throws
// Url::parse_error for an address that cannot be parsed (the caller decides).

#include <string>

#include "platform/device/HostResolver.h"

namespace ZKX::Player {

class Nat64Resolver {
public:
    explicit Nat64Resolver(platform::HostResolver& resolver = platform::HostResolver::system());

    // The address to open: `address` rebuilt with the IPv6 address that the
    // resolver gives first for its IPv4 host (the scheme as the service name),
    // and a "new url: " console line with it; `address` unchanged when the
    // host is no IPv4 literal or the resolver gives no IPv6 address first.
    std::string addressToOpen(const std::string& address);

private:
    platform::HostResolver& resolver_;
};

}  // namespace ZKX::Player
