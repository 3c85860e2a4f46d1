// What the desktop may hand the application: the links of its schemes, the web pages of its
// configured hosts, its four shortcuts, as launch options too; and the desktop entry that offers them,
// valid and naming the same schemes and shortcuts.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/launch/DesktopLinks.h"
#include "app/launch/ZKIAppDelegate.h"
#include "platform/config/AppConfiguration.h"
#include "tests/support/DatabaseTestSupport.h"
#include "tests/support/RunProgram.h"

namespace {

using app::DesktopLinks;
using Kind = DesktopLinks::Delivery::Kind;

// The shipped configuration.
struct ShippedConfiguration {
    // Parsed when the fixture is built and in force as long as the fixture lives. A missing or
    // malformed file makes the parser throw, so the tests cannot go on with some other
    // configuration.
    platform::AppConfiguration::ScopedReplacementForTesting configuration_{
        nlohmann::json::parse(std::ifstream(zkxtest::sourceFile("data/resources/config.json")))};
};

// The configuration is a base class, so it is in place before a test's body asks for schemes or
// hosts.
class DesktopLinksTest : public ::testing::Test, private ShippedConfiguration {};

TEST_F(DesktopLinksTest, TakesTheLinksOfItsSchemesAndTheWebPagesOfItsHostsAndRefusesTheRest) {
    EXPECT_EQ(DesktopLinks::schemes(), std::vector<std::string>{"widget.recents.vezizarered"});
    const struct {
        std::string url;
        // Empty for a link that must be refused.
        std::optional<Kind> kind;
        // A part of the expected explanation, looked for within it; accepted links leave it
        // unused.
        const char* reason;
    } cases[] = {
        {"widget.recents.vezizarered://radio/1", Kind::Link, ""},
        {"WIDGET.RECENTS.VEZIZARERED://radio/7", Kind::Link, ""},
        // The older system's schemes, whose links the running application would not take.
        {"orbelinradio://open/7", std::nullopt, "no links of the scheme orbelinradio"},
        {"mobi.norhaven.zirizorevu://google/link/?deep_link_id=x", std::nullopt,
         "no links of the scheme mobi.norhaven.zirizorevu"},
        {"https://orbelin.invalid/radio/55", Kind::WebPage, ""},
        {"http://ORBELIN.invalid/radio/55", Kind::WebPage, ""},
        {"https://evil.example/radio/55", std::nullopt, "no links of the host evil.example"},
        {"https://orbelin.invalid.evil.example/radio/55", std::nullopt, "no links of the host"},
        {"file:///etc/passwd", std::nullopt, "no links of the scheme file"},
        {"javascript:alert(1)", std::nullopt, "no links of the scheme javascript"},
        {"/radio/1", std::nullopt, "no scheme"},
        {"widget.recents.vezizarered://radio/1 2", std::nullopt, "blanks"},
        {"widget.recents.vezizarered://radio/\x01", std::nullopt, "controls"},
        {"", std::nullopt, "empty"},
        {"widget.recents.vezizarered://radio/" + std::string(4096, '1'), std::nullopt,
         "longer than 4096 bytes"},
    };
    for (const auto& c : cases) {
        // New for each row, so that no explanation carries over from the row before.
        std::string why;
        const auto delivery = DesktopLinks::link(c.url, &why);
        // Stops the test on a mismatch, because the branches below read the expected kind or the
        // reason. The link is cut to 60 characters for the message, since one row is over 4096
        // bytes long.
        ASSERT_EQ(delivery.has_value(), c.kind.has_value()) << c.url.substr(0, 60) << ": " << why;
        if (delivery) {
            EXPECT_EQ(delivery->kind, *c.kind) << c.url;
            // The link is passed on as it came: a scheme or host in capitals is matched without
            // regard to case but not rewritten.
            EXPECT_EQ(delivery->value, c.url);
        } else {
            EXPECT_NE(why.find(c.reason), std::string::npos) << c.url.substr(0, 60) << ": " << why;
        }
    }
}

TEST_F(DesktopLinksTest, TakesTheFourShortcutsAndMakesLaunchOptionsOfEachKind) {
    // Each index goes the whole way: its type is accepted as a shortcut, the delivery becomes
    // launch options, and these carry the type and the title of the same index.
    for (int index = 0; index < 4; ++index) {
        const auto type = *ZKIAppDelegate::typeForShortcut(index);
        const auto delivery = DesktopLinks::shortcut(type);
        // The delivery is dereferenced next, so a refusal has to end the test here.
        ASSERT_TRUE(delivery) << type;
        const auto options = DesktopLinks::launchOptions(*delivery);
        ASSERT_TRUE(options.shortcutItem);
        EXPECT_EQ(options.shortcutItem->type, type);
        EXPECT_EQ(options.shortcutItem->title, ZKIAppDelegate::titleForShortcut(index));
    }
    std::string why;
    EXPECT_FALSE(DesktopLinks::shortcut("com.orbelin.other", &why));
    EXPECT_EQ(why, "the application has no such shortcut");
    // The bare name is not enough, the full type is needed. The explanation may be left out, as
    // here.
    EXPECT_FALSE(DesktopLinks::shortcut("Search"));

    // Built by hand, without passing through `link`. A link fills the URL and a web page the user
    // activity, and each leaves the other empty, so the receiver can tell them apart.
    const auto link = DesktopLinks::launchOptions({Kind::Link, "widget.recents.vezizarered://radio/1"});
    EXPECT_EQ(link.url, "widget.recents.vezizarered://radio/1");
    EXPECT_FALSE(link.userActivity);
    const auto page = DesktopLinks::launchOptions({Kind::WebPage, "https://orbelin.invalid/radio/1"});
    ASSERT_TRUE(page.userActivity);
    EXPECT_EQ(page.userActivity->activityType, ui::UserActivity::kTypeBrowsingWeb);
    EXPECT_EQ(page.userActivity->webpageURL, "https://orbelin.invalid/radio/1");
    EXPECT_FALSE(page.url);
}

// "Key=value" lines by group.
std::map<std::string, std::map<std::string, std::string>> desktopEntryGroups(
    const std::filesystem::path& file) {
    std::map<std::string, std::map<std::string, std::string>> groups;
    std::ifstream in(file);
    // Stays empty until the first heading, so keys before it would land in a group without a name.
    std::string group;
    for (std::string line; std::getline(in, line);) {
        // Blank lines must go first, since the tests that follow read the first character.
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[') {
            // Drops the first and the last character: "[Desktop Entry]" gives "Desktop Entry". The
            // closing bracket has to end the line.
            group = line.substr(1, line.size() - 2);
        } else if (const auto equals = line.find('='); equals != std::string::npos) {
            // Splits at the first equals sign, so any later ones stay in the value. Nothing is
            // trimmed, and a key repeated within a group keeps its last value.
            groups[group][line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return groups;
}

// The expected values are built from what the application itself reports, so a scheme or shortcut
// changed on one side alone fails here. Without the validator the whole test is skipped, these
// comparisons included.
TEST_F(DesktopLinksTest, TheDesktopEntryIsValidAndOffersTheSchemesAndTheShortcuts) {
    const auto entry = zkxtest::sourceFile("data/share/applications/orbelin.desktop");
    if (!std::filesystem::exists("/usr/bin/desktop-file-validate")) {
        GTEST_SKIP() << "desktop-file-validate is missing (Debian package desktop-file-utils)";
    }
    const auto validated = zkxtest::runProgram({"desktop-file-validate", entry.string()});
    EXPECT_EQ(validated.status, 0) << validated.out << validated.err;
    // A warning counts as a failure too, even when the exit status is 0.
    EXPECT_EQ(validated.out + validated.err, "");

    // Not const, because indexing a map adds what is missing: an absent group or key reads as an
    // empty string and fails its comparison instead of throwing.
    auto groups = desktopEntryGroups(entry);
    // The reference stays good while the loop below adds groups, as a map does not move its
    // elements.
    auto& main = groups["Desktop Entry"];
    EXPECT_EQ(main["Exec"], "orbelin --open %u");
    std::string mimeTypes;
    // Every scheme ends in a semicolon, the last one too:
    // "x-scheme-handler/widget.recents.vezizarered;".
    for (const auto& scheme : DesktopLinks::schemes()) mimeTypes += "x-scheme-handler/" + scheme + ";";
    EXPECT_EQ(main["MimeType"], mimeTypes);
    EXPECT_EQ(main["Actions"], "playlast;favorites;recents;search;");
    // In the order of the application's shortcut indices, which pairs each name with its title and
    // type below.
    const char* actions[] = {"playlast", "favorites", "recents", "search"};
    for (int index = 0; index < 4; ++index) {
        auto& action = groups[std::string("Desktop Action ") + actions[index]];
        EXPECT_EQ(action["Name"], ZKIAppDelegate::titleForShortcut(index));
        EXPECT_EQ(action["Exec"], "orbelin --shortcut " + *ZKIAppDelegate::typeForShortcut(index));
    }
}

}  // namespace
