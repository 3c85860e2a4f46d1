// The application delegate's links and shortcuts against the packaged catalogue: each link kind, what
// it opens and when, what analytics hears of it, the order in which the outside services are asked,
// the campaign hit of a link nothing took, the links that open nothing; the shortcut table and what
// each shortcut does.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/launch/ZKIAppDelegate.h"
#include "app/launch/ZKIInterfaceManager.h"
#include "platform/sdk/Sdks.h"
#include "platform/ui/app/Application.h"
#include "playback/ZKUSoundManager.h"
#include "services/ZKUDefaults.h"
#include "tests/app/InterfaceScreens.h"
#include "tests/support/app/ShellEnvironment.h"
#include "tests/support/app/TrackerHits.h"

namespace {

using Strings = std::vector<std::string>;

class Links : public ::testing::Test, protected app::test::ShellEnvironment {
protected:
    Links() {
        sdks().analytics->trackerWithTrackingId("UA-1");
        interface_.instance().setDelegate(screens_);
        interface_.instance().setMainDelegate(screens_);
        callLog().clear();
    }

    // What happened within a second of the link: the screens' calls, then "play ID" for a station the
    // sound manager was asked to play, the analytics events and the outside services asked.
    struct Outcome {
        bool answer = false;
        Strings screens;
        std::string played;
        Strings events;
        Strings asked;
        friend bool operator==(const Outcome&, const Outcome&) = default;
        friend std::ostream& operator<<(std::ostream& out, const Outcome& o) {
            out << (o.answer ? "YES" : "NO") << " screens[";
            for (const auto& s : o.screens) out << s << ";";
            out << "] played[" << o.played << "] events[";
            for (const auto& e : o.events) out << e << ";";
            out << "] asked[";
            for (const auto& a : o.asked) out << a << ";";
            return out << "]";
        }
    };
    template <class Deliver>
    Outcome outcomeOf(Deliver deliver) {
        screens_->restart();
        callLog().clear();
        Outcome outcome;
        outcome.answer = deliver();
        harness().advance(1);
        outcome.screens = screens_->calls;
        if (const auto& playing = ZKUSoundManager::sharedInstance()->currentPlayingObject())
            outcome.played = std::to_string(playing->objectID().value_or(-1));
        for (const auto& call : callLog().calls()) {
            if (call.name == "tracker.send") {
                const auto& hit = call.arguments["hit"];
                outcome.events.push_back(hit.value("&t", "") == "event"
                                             ? hit.value("&ec", "") + "/" + hit.value("&ea", "")
                                             : hit.value("&t", "") + " " + campaignFields(hit));
            } else if (call.sdk != "analytics") {
                outcome.asked.push_back(call.sdk + "." + call.name);
            }
        }
        return outcome;
    }
    static std::string campaignFields(const nlohmann::json& hit) {
        std::string fields;
        for (const auto& [field, value] : hit.items())
            if (field != "&t") fields += (fields.empty() ? "" : " ") + field + "=" + value.get<std::string>();
        return fields;
    }
    Outcome open(const std::string& url) {
        return outcomeOf([&] { return delegate_->applicationOpenURL(application_, url, {}); });
    }
    Outcome openLegacy(const std::string& url) {
        return outcomeOf([&] {
            return delegate_->applicationOpenURLFromSourceApplication(application_, url, "", nullptr);
        });
    }
    Outcome continueActivity(const std::string& type, const std::string& url) {
        return outcomeOf([&] {
            return delegate_->applicationContinueUserActivity(application_, {type, url});
        });
    }

    sdk::RecordingSignInService& signIn() {
        return dynamic_cast<sdk::RecordingSignInService&>(*sdks().signIn);
    }
    sdk::RecordingSocialSdk& social() { return dynamic_cast<sdk::RecordingSocialSdk&>(*sdks().social); }
    sdk::RecordingDeepLinkPlatform& deepLinks() {
        return dynamic_cast<sdk::RecordingDeepLinkPlatform&>(*sdks().deepLinks);
    }

    ZKIInterfaceManager::ScopedSharedInstanceForTesting interface_;
    std::shared_ptr<apptest::Screens> screens_ = std::make_shared<apptest::Screens>(harness(), true);
    ui::Application application_;
    std::shared_ptr<ZKIAppDelegate> delegate_ = std::make_shared<ZKIAppDelegate>();
};

const Strings kSignInThenSocial = {"sign_in.handleUrl", "social.openUrl"};

TEST_F(Links, AWidgetLinkOpensThePlayerOnItsStationHalfASecondLaterOthersGoToTheSignInAndTheSocialNetwork) {
    const struct {
        const char* url;
        Outcome expected;
    } cases[] = {
        {"widget.recents.vezizarered://radio/1",
         {true, {"closeMenu at 0.5", "player 1 at 0.5"}, "", {"APP_OPENED_BY/RECENT_WIDGET"}, {}}},
        {"WIDGET.RECENTS.VEZIZARERED://radio/2/",
         {true, {"closeMenu at 0.5", "player 2 at 0.5"}, "", {"APP_OPENED_BY/RECENT_WIDGET"}, {}}},
        // A hidden station, none of that id, one beyond the 32-bit ids whose low bits are station 1's,
        // a path of three components, another host, no id: nothing opens.
        {"widget.recents.vezizarered://radio/31", {false, {}, "", {}, kSignInThenSocial}},
        {"widget.recents.vezizarered://radio/987654", {false, {}, "", {}, kSignInThenSocial}},
        {"widget.recents.vezizarered://radio/4294967297", {false, {}, "", {}, kSignInThenSocial}},
        {"widget.recents.vezizarered://radio/radio/1", {false, {}, "", {}, kSignInThenSocial}},
        {"widget.recents.vezizarered://podcast/1", {false, {}, "", {}, kSignInThenSocial}},
        {"widget.recents.vezizarered://radio/abc", {false, {}, "", {}, kSignInThenSocial}},
        // The newer link form goes nowhere else: "orbelinradio" links and radio paths are the older one's.
        {"orbelinradio://open/1", {false, {}, "", {}, kSignInThenSocial}},
    };
    for (const auto& c : cases) EXPECT_EQ(open(c.url), c.expected) << c.url;

    signIn().scriptHandledUrlPrefix("com.googleusercontent.apps.");
    social().scriptHandledUrlPrefix("fb000://");
    EXPECT_EQ(open("com.googleusercontent.apps.42:/oauth?code=1"),
              (Outcome{true, {}, "", {}, {"sign_in.handleUrl"}}));
    EXPECT_EQ(open("fb000://authorize#token=x"), (Outcome{true, {}, "", {}, kSignInThenSocial}));
}

TEST_F(Links, OlderLinksAskTheServicesInTurnThenOpenRadioPathsAndPlayTheCustomSchemesStation) {
    const std::string referrer = "screenview &cm=referrer &cs=";
    const Strings askedAll = {"social.openUrl", "deep_links.dynamicLinkFromCustomSchemeUrl",
                              "sign_in.handleUrl"};
    const struct {
        const char* url;
        Outcome expected;
    } cases[] = {
        // The custom scheme plays its station at once; an id of no station is reported all the same.
        {"orbelinradio://open/3", {true, {}, "3", {"APP_OPENED_BY/URL_SCHEME"}, askedAll}},
        {"orbelinradio://open/abc",
         {false, {}, "3", {"APP_OPENED_BY/URL_SCHEME", referrer + "open"}, askedAll}},
        {"orbelinradio:", {false, {}, "3", {"screenview "}, askedAll}},
        // Radio paths, any scheme: the id third of three components or fourth of four.
        {"https://example.org/radio/55", {true, {"closeMenu at 0.5", "player 55 at 0.5"}, "3", {}, askedAll}},
        {"x-any://host/radio/x/55", {true, {"closeMenu at 0.5", "player 55 at 0.5"}, "3", {}, askedAll}},
        {"x-any://host/radio/x/y/55", {false, {}, "3", {referrer + "host"}, askedAll}},
        {"x-any://host/radio/63", {false, {}, "3", {referrer + "host"}, askedAll}},
        {"x-any://host/radio/-2", {false, {}, "3", {referrer + "host"}, askedAll}},
        // A radio path of "orbelinradio": the player opens, and the second component is no station.
        {"orbelinradio://host/radio/2",
         {true, {"closeMenu at 0.5", "player 2 at 0.5"}, "3", {"APP_OPENED_BY/URL_SCHEME"}, askedAll}},
        // The campaign hit carries the campaign keys alone; its source is the host only without one.
        {"https://example.org/page?utm_source=news&utm_campaign=spring&token=secret&utm_medium=mail",
         {false, {}, "3", {"screenview &cm=mail &cn=spring &cs=news"}, askedAll}},
    };
    for (const auto& c : cases) EXPECT_EQ(openLegacy(c.url), c.expected) << c.url;

    // The deep-link service's link opens the player on its target's station; one whose target is no
    // radio path opens nothing but is reported.
    deepLinks().scriptLink("mobi.norhaven.zirizorevu://google/link/?deep_link_id=a",
                           "https://orbelin.invalid/radio/2");
    deepLinks().scriptLink("mobi.norhaven.zirizorevu://google/link/?deep_link_id=b",
                           "https://orbelin.invalid/about");
    const Strings askedDeepLink = {"social.openUrl", "deep_links.dynamicLinkFromCustomSchemeUrl"};
    EXPECT_EQ(openLegacy("mobi.norhaven.zirizorevu://google/link/?deep_link_id=a"),
              (Outcome{true,
                       {"closeMenu at 0.5", "player 2 at 0.5"},
                       "3",
                       {"APP_OPENED_BY/FIR_DYNAMIC_LINK"},
                       askedDeepLink}));
    EXPECT_EQ(openLegacy("mobi.norhaven.zirizorevu://google/link/?deep_link_id=b"),
              (Outcome{true, {}, "3", {"APP_OPENED_BY/FIR_DYNAMIC_LINK"}, askedDeepLink}));
    // The social network is asked first, the sign-in service after the deep links.
    social().scriptHandledUrlPrefix("orbelinradio://social");
    EXPECT_EQ(openLegacy("orbelinradio://social/1"), (Outcome{true, {}, "3", {}, {"social.openUrl"}}));
    signIn().scriptHandledUrlPrefix("orbelinradio://signin");
    EXPECT_EQ(openLegacy("orbelinradio://signin/1"), (Outcome{true, {}, "3", {}, askedAll}));
}

TEST_F(Links, UniversalLinksGoToTheDeepLinkServiceAWebPageItLeavesOpensItsRadioPath) {
    const auto web = ui::UserActivity::kTypeBrowsingWeb;
    deepLinks().scriptLink("https://orbelin.invalid/l/abc", "https://orbelin.invalid/radio/2");
    EXPECT_EQ(continueActivity(web, "https://orbelin.invalid/l/abc"),
              (Outcome{true,
                       {"closeMenu at 0.5", "player 2 at 0.5"},
                       "",
                       {"APP_OPENED_BY/FIR_DYNAMIC_LINK"},
                       {"deep_links.handleUniversalLink"}}));
    EXPECT_EQ(continueActivity(web, "https://orbelin.invalid/radio/x/3"),
              (Outcome{true,
                       {"closeMenu at 0.5", "player 3 at 0.5"},
                       "",
                       {"APP_OPENED_BY/FIR_APP_INDEXING"},
                       {"deep_links.handleUniversalLink"}}));
    EXPECT_EQ(
        continueActivity(web, "https://orbelin.invalid/about"),
        (Outcome{true, {}, "", {"APP_OPENED_BY/FIR_APP_INDEXING"}, {"deep_links.handleUniversalLink"}}));
    // Another kind of activity (an indexed page of the application) opens nothing.
    EXPECT_EQ(continueActivity("com.orbelin.page", "https://orbelin.invalid/radio/3"),
              (Outcome{true, {}, "", {}, {"deep_links.handleUniversalLink"}}));
}

TEST_F(Links, TheFourShortcutsPlayTheLastStationOrOpenTheFavouritesRecentsAndSearch) {
    const struct {
        int index;
        const char* type;
        const char* title;
        const char* icon;
    } table[] = {
        {0, "com.orbelin.playlast", "Play last station", "shortcut_recents"},
        {1, "com.orbelin.favorites", "Favorites", "shortcut_favorites"},
        {2, "com.orbelin.recents", "Recents", "shortcut_last"},
        {3, "com.orbelin.search", "Search", "shortcut_search"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(ZKIAppDelegate::typeForShortcut(row.index), row.type);
        EXPECT_EQ(ZKIAppDelegate::titleForShortcut(row.index), row.title);
        EXPECT_EQ(ZKIAppDelegate::subTitleForShortcut(row.index), std::nullopt);
        const auto icon = ZKIAppDelegate::iconForShortcut(row.index);
        ASSERT_TRUE(icon) << row.icon;
        EXPECT_EQ(icon->name(), row.icon);
        EXPECT_TRUE(icon->isTemplate());
        EXPECT_EQ(ZKIAppDelegate::shortcutTypeFor(row.type), row.index);
    }
    for (const int other : {-1, 4, 9}) {
        EXPECT_EQ(ZKIAppDelegate::typeForShortcut(other), std::nullopt);
        EXPECT_EQ(ZKIAppDelegate::titleForShortcut(other), std::nullopt);
        EXPECT_EQ(ZKIAppDelegate::iconForShortcut(other), std::nullopt);
    }
    EXPECT_EQ(ZKIAppDelegate::shortcutTypeFor("com.orbelin.other"), ZKIAppDelegate::kNoShortcut);
    EXPECT_EQ(ZKIAppDelegate::shortcutTypeFor("Search"), ZKIAppDelegate::kNoShortcut);

    const auto perform = [&](const std::string& type) {
        return outcomeOf([&] {
            bool handled = false;
            delegate_->applicationPerformActionForShortcutItem(application_, {.type = type},
                                                               [&](bool answer) { handled = answer; });
            return handled;
        });
    };
    // With the screens loaded, at once.
    EXPECT_EQ(perform("com.orbelin.favorites"), (Outcome{true, {"favorites at 0"}, "", {}, {}}));
    EXPECT_EQ(perform("com.orbelin.recents"), (Outcome{true, {"recents at 0"}, "", {}, {}}));
    EXPECT_EQ(perform("com.orbelin.search"), (Outcome{true, {"search at 0"}, "", {}, {}}));
    EXPECT_EQ(perform("com.orbelin.other"), (Outcome{false, {}, "", {}, {}}));
    // The last station plays at once, screens or not.
    ZKUDefaults::setLastRadioPlayed(2);
    interface_.instance().setDelegate({});
    EXPECT_EQ(perform("com.orbelin.playlast"), (Outcome{true, {}, "2", {}, {}}));
}

}  // namespace
