/*
 * Runs addresses through the resolver wrapper with a scripted host lookup, so no network is
 * needed. A literal IPv4 host is looked up, and an IPv6 answer replaces it in the address; in the
 * other cases the address comes back unchanged. The tests also check what was asked and what was
 * logged.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <optional>
#include <string>
#include <vector>

#include "ZKXPlayer/Nat64Resolver.h"
#include "ZKXPlayer/Url.h"
#include "tests/support/ScopedConsoleCapture.h"

namespace {

// Gives the same answer to every lookup and records each as "node service", so a test can see both
// whether and how it was asked.
class FakeResolver : public platform::HostResolver {
public:
    std::optional<Address> answer;
    std::vector<std::string> asked;

    std::optional<Address> firstAddress(const std::string& node, const std::string& service) override {
        asked.push_back(node + " " + service);
        return answer;
    }
};

// In the rewritten rows the IPv6 host gains brackets while port, path and query stay. The service
// asked for is the address's scheme.
struct Case {
    std::string address;
    std::optional<platform::HostResolver::Address> answer;
    std::string opened;
    std::string asked;  // empty: the resolver is not asked
};

TEST(Nat64Resolver, OpensLiteralIPv4HostsAtTheResolversIPv6Address) {
    const Case cases[] = {
        {"http://1.2.3.4:8000/s?x=1", platform::HostResolver::Address{AF_INET6, "64:ff9b::102:304"},
         "http://[64:ff9b::102:304]:8000/s?x=1", "1.2.3.4 http"},
        {"https://10.0.0.1/s", platform::HostResolver::Address{AF_INET6, "64:ff9b::a00:1"},
         "https://[64:ff9b::a00:1]/s", "10.0.0.1 https"},
        // An IPv4 answer, or none, leaves the address as given.
        {"http://1.2.3.4/s", platform::HostResolver::Address{AF_INET, "1.2.3.4"}, "http://1.2.3.4/s",
         "1.2.3.4 http"},
        {"http://1.2.3.4/s", std::nullopt, "http://1.2.3.4/s", "1.2.3.4 http"},
        // A registered name or an IPv6 literal is not re-resolved.
        {"http://radio.example/s", platform::HostResolver::Address{AF_INET6, "::1"}, "http://radio.example/s",
         ""},
        {"http://[::1]/s", platform::HostResolver::Address{AF_INET6, "::2"}, "http://[::1]/s", ""},
        // An address that plays as given keeps playing when its rebuild fails.
        {"http://1.2.3.4/s?=x", platform::HostResolver::Address{AF_INET6, "64:ff9b::102:304"},
         "http://1.2.3.4/s?=x", "1.2.3.4 http"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // Fresh for each row, so `asked` holds only this row's lookups.
        FakeResolver resolver;
        resolver.answer = c.answer;
        zkxtest::ScopedConsoleCapture log;
        EXPECT_EQ(ZKX::Player::Nat64Resolver(resolver).addressToOpen(c.address), c.opened);
        EXPECT_EQ(resolver.asked,
                  c.asked.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.asked});
        // Exactly one line is logged for a changed address and none otherwise, even when a lookup
        // took place, as in the row whose rebuild fails.
        const bool rewritten = c.opened != c.address;
        EXPECT_EQ(log.lines(),
                  rewritten ? std::vector<std::string>{"new url: " + c.opened} : std::vector<std::string>{});
    }
}

// Port 99999 is above the limit of 65535. The parse error reaches the caller instead of the
// address being returned as given.
TEST(Nat64Resolver, AnAddressThatCannotBeParsedIsTheCallersFailure) {
    FakeResolver resolver;
    EXPECT_THROW(ZKX::Player::Nat64Resolver(resolver).addressToOpen("http://1.2.3.4:99999/"),
                 ZKX::Player::Url::parse_error);
}

}  // namespace
