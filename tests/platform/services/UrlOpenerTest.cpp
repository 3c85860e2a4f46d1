#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/config/AppConfiguration.h"
#include "platform/services/UrlOpener.h"
#include "tests/support/ScopedConsoleCapture.h"

namespace {

using platform::UrlOpener;

TEST(UrlOpener, OnlyAllowedSchemesReachXdgOpenAsOneArgument) {
    zkxtest::ScopedConsoleCapture console;
    UrlOpener opener({"https", "http", "mailto", "itms-apps"}, UrlOpener::Mode::DryRun);
    const std::pair<const char*, bool> cases[] = {
        {"https://example.org/x", true},
        {"HTTP://example.org/a?b=c&d=e", true},
        {"mailto:team@example.org?subject=Hi", true},
        {"itms-apps://store.example/app/id1", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"https://example.org/a b", false},       // a blank would split nothing, but is no address
        {"https://example.org/$(reboot)", true},  // harmless: never seen by a shell
        {"--help", false},
        {"", false},
        {"x-unknown://a", false},
    };
    for (const auto& [url, allowed] : cases) {
        auto outcome = opener.open(url);
        EXPECT_EQ(outcome.opened, allowed) << url;
        const auto expected =
            allowed ? std::vector<std::string>{"xdg-open", url} : std::vector<std::string>{};
        EXPECT_EQ(outcome.arguments, expected) << url;
    }
    EXPECT_EQ(opener.opened().size(), 5u);
}

TEST(UrlOpener, TheAllowListComesFromTheConfiguration) {
    {
        platform::AppConfiguration::ScopedReplacementForTesting configuration(
            nlohmann::json{{"open_url_schemes", {"https", "store-scheme"}}});
        EXPECT_EQ(UrlOpener::defaultSchemes(), (std::vector<std::string>{"https", "store-scheme"}));
    }
    platform::AppConfiguration::ScopedReplacementForTesting malformed(
        nlohmann::json{{"open_url_schemes", {"https", 3}}});
    EXPECT_EQ(UrlOpener::defaultSchemes(), (std::vector<std::string>{"https", "http", "mailto"}));
}

}  // namespace
