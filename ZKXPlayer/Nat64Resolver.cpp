#include "ZKXPlayer/Nat64Resolver.h"

#include <netinet/in.h>

#include "ZKXPlayer/Url.h"
#include "platform/Log.h"

namespace ZKX::Player {

Nat64Resolver::Nat64Resolver(platform::HostResolver& resolver) : resolver_(resolver) {}

std::string Nat64Resolver::addressToOpen(const std::string& address) {
    Url url(address);
    if (url.host_version() != Url::kIPv4) return address;
    auto resolved = resolver_.firstAddress(url.host(), url.scheme());
    if (!resolved || resolved->family != AF_INET6) return address;
    try {
        url.replace_host(resolved->text, 0);
        std::string rebuilt = url.text();
        platform::logDebug("new url: %s", rebuilt.c_str());
        return rebuilt;
    } catch (const Url::parse_error&) {
        // A resolver answer that is no address text changes nothing.
        return address;
    } catch (const Url::build_error&) {
        // The address was opened as given before; a rebuild that fails (a
        // query entry without a key, say) must not make it fail only on NAT64
        // networks.
        return address;
    }
}

}  // namespace ZKX::Player
