/*
 * Checks which addresses an opener lets out of the program and what the person sees when the
 * desktop cannot open one. The first test runs in dry-run mode and compares the returned argument
 * list and refusal reason. The second swaps the configuration to see where the default allow list
 * comes from. The last puts a fake xdg-open on the path, opens addresses through it and turns the
 * run loop until an alert shows or the wait runs out.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/config/AppConfiguration.h"
#include "platform/runloop/RunLoop.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/test/Harness.h"
#include "tests/support/ScopedConsoleCapture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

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
        // An allowed address must come back unchanged as the single element after the program
        // name, so `&` or `$(reboot)` stays inside one argument. A refused address yields no
        // arguments at all.
        const auto expected =
            c.allowed ? std::vector<std::string>{"xdg-open", c.url} : std::vector<std::string>{};
        EXPECT_EQ(outcome.arguments, expected) << c.url;
        EXPECT_EQ(outcome.reason, c.reason) << c.url;
    }
    // Refused addresses are not remembered: of the eleven cases, the five allowed ones are
    // counted.
    EXPECT_EQ(opener.opened().size(), 5u);
}

TEST(UrlOpener, TheAllowListComesFromTheConfiguration) {
    {
        platform::AppConfiguration::ScopedReplacementForTesting configuration(
            nlohmann::json{{"open_url_schemes", {"https", "store-scheme"}}});
        EXPECT_EQ(UrlOpener::defaultSchemes(), (std::vector<std::string>{"https", "store-scheme"}));
    }
    // One entry that is not a string spoils the whole list: "https" is not kept on its own, the
    // three built-in schemes are used instead.
    platform::AppConfiguration::ScopedReplacementForTesting malformed(
        nlohmann::json{{"open_url_schemes", {"https", 3}}});
    EXPECT_EQ(UrlOpener::defaultSchemes(), (std::vector<std::string>{"https", "http", "mailto"}));
}

// A desktop whose xdg-open (the only program on the path) ends with `status`, or none at all.
struct FakeDesktop {
    zkxtest::TempDir bin;
    std::optional<zkxtest::ScopedEnv> path;

    explicit FakeDesktop(std::optional<int> status) {
        if (status) {
            const auto program = bin / "xdg-open";
            // The stream is a temporary, so the script is written out and closed before this
            // statement ends, and can be run afterwards.
            std::ofstream(program) << "#!/bin/sh\nexit " << *status << "\n";
            ::chmod(program.c_str(), 0700);
        }
        // The path is replaced, not extended, so a real xdg-open on the machine cannot be found.
        // The script still runs, as it names /bin/sh in full and `exit` is built into the shell.
        path.emplace("PATH", bin.path().c_str());
    }
};

TEST(UrlOpener, WhenNothingOnTheDesktopOpensAnAddressThePersonIsToldWhereItLeads) {
    zkxtest::ScopedConsoleCapture console;
    struct Case {
        std::optional<int> status;  // none: no xdg-open at all
        const char* url;
        const char* message;  // empty: opened, nothing to say
    };
    const Case cases[] = {
        {3, "mailto:support%40kestar.invalid?SUBJECT=Hi%20there&BODY=x",
         "No mail application could open the message. Write to support@kestar.invalid."},
        {3, "mailto:?SUBJECT=Orbelin", "No mail application could open the message."},
        {4, "https://example.org/radio", "Nothing on this computer could open https://example.org/radio."},
        {std::nullopt, "mailto:team@example.org",
         "No mail application could open the message. Write to team@example.org."},
        {0, "https://example.org/radio", ""},
    };
    for (const auto& c : cases) {
        ui::test::Harness h;
        FakeDesktop desktop(c.status);
        UrlOpener opener;
        // `opened` only says that the program was started: it is true even where the script ends
        // with 3 or 4. That failure becomes known later, hence the wait below.
        EXPECT_EQ(opener.open(c.url).opened, c.status.has_value()) << c.url;
        // The wait ends as soon as an alert is up, so ten seconds is only the limit. The silent
        // case has to sit out its full second to show that nothing comes.
        const bool told = platform::RunLoop::runUntil([] { return ui::AlertView::frontAlert() != nullptr; },
                                                      std::chrono::seconds(*c.message ? 10 : 1));
        ASSERT_EQ(told, *c.message != 0) << c.url;
        if (told) {
            EXPECT_EQ(h.alert().view().message(), c.message) << c.url;
        }
    }
}

}  // namespace
