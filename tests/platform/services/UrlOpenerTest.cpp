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
    struct Case {
        const char* url;
        bool allowed;
        const char* reason;
    };
    const Case cases[] = {
        {"https://example.org/x", true, ""},
        {"HTTP://example.org/a?b=c&d=e", true, ""},
        {"mailto:team@example.org?subject=Hi", true, ""},
        {"itms-apps://store.example/app/id1", true, ""},
        {"javascript:alert(1)", false, "the scheme javascript may not be opened"},
        {"file:///etc/passwd", false, "the scheme file may not be opened"},
        // A blank would split nothing, but is no address: malformed, whatever the scheme.
        {"https://example.org/a b", false, "the address is malformed"},
        {"https://example.org/$(reboot)", true, ""},  // harmless: never seen by a shell
        {"--help", false, "the address is malformed"},
        {"", false, "the address is malformed"},
        {"x-unknown://a", false, "the scheme x-unknown may not be opened"},
    };
    for (const auto& c : cases) {
        auto outcome = opener.open(c.url);
        EXPECT_EQ(outcome.opened, c.allowed) << c.url;
        const auto expected =
            c.allowed ? std::vector<std::string>{"xdg-open", c.url} : std::vector<std::string>{};
        EXPECT_EQ(outcome.arguments, expected) << c.url;
        EXPECT_EQ(outcome.reason, c.reason) << c.url;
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
