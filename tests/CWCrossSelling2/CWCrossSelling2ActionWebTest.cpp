// The web-page message on a 320 x 568 phone: the page's address or its links shown as buttons, never
// its markup; the links the library would not open left out; a followed link opened, the page closed
// and the link reported; a close reported with the page's dismiss identifier.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "CWCrossSelling2/CWCrossSelling2ActionWeb.h"
#include "platform/ui/controllers/WebView.h"
#include "platform/ui/controls/Button.h"
#include "tests/CWCrossSelling2/MessagesTestSupport.h"

namespace {

using cwcstest::Names;
using nlohmann::json;

const std::string kPage = R"html(<html><body><h1>Jazz Radio</h1><script>alert(1)</script>
<a href="https://a.example/x">Read more</a>
<a href="cwcs2.https://user@b.example:8443/app?q=1#top">Install</a>
<a href="javascript:alert(2)">Script</a>
<a href="file:///etc/passwd">File</a>
<a href="data:text/html,<b>hi</b>">Data</a>
<a href="mailto:someone@example.com">Mail</a>
<a href="ftp://c.example/file">Ftp</a>
<a href="cwcs2://no-scheme">Nowhere</a>
<a href="cwcs2.itms-apps://store.example/app/id1">Store</a>
<a href="cwcs2.orbelinradio://radio/5">Play</a>
</body></html>)html";

class CWCrossSelling2ActionWebTest : public cwcstest::MessagesTest {
protected:
    CWCrossSelling2ActionWebTest() : MessagesTest(ui::Device::phone(320, 568)) {
        CWCrossSelling2ActionFactory::registerMessageKinds();
    }

    // A page with `more` settings, shown at once in a new process.
    void showPage(const json& more) {
        json page = {{"id", 4}, {"type", 2}, {"trigger_type", 1}};
        page.update(more);
        startWith({page});
    }
    std::shared_ptr<ui::WebView> page() const {
        return h_.viewAs<ui::WebView>(CWCrossSelling2ActionWeb::kTestId);
    }
    // The titles of the page's link buttons.
    Names links() const {
        Names titles;
        for (std::size_t i = 0; i < page()->links().size(); ++i) {
            titles.push_back(h_.viewAs<ui::Button>("webMessage.link." + std::to_string(i))->title());
        }
        return titles;
    }
};

TEST_F(CWCrossSelling2ActionWebTest, TheMarkupShowsOnlyTheLinksTheLibraryOpens) {
    showPage({{"html", kPage}});
    EXPECT_EQ(h_.json(CWCrossSelling2ActionWeb::kTestId)["f"], json({17, 17, 260, 468}));
    // No address for markup: its links, each named by where it leads.
    EXPECT_THROW(h_.view("webMessage.address"), std::out_of_range);
    EXPECT_EQ(page()->links(), (Names{"https://a.example/x", "cwcs2.https://user@b.example:8443/app?q=1#top",
                                      "cwcs2.orbelinradio://radio/5"}));
    EXPECT_EQ(links(),
              (Names{"https://a.example/x", "https://b.example:8443/app", "orbelinradio://radio/5"}));
    // Nothing of the markup reaches the screen but where its links lead.
    const std::string shown = h_.json(CWCrossSelling2ActionWeb::kTestId).dump();
    for (const char* text : {"Jazz Radio", "alert(1)", "Read more", "passwd", "someone", "user@", "cwcs2"})
        EXPECT_EQ(shown.find(text), std::string::npos) << text;
}

TEST_F(CWCrossSelling2ActionWebTest, AFollowedLinkOpensItsTargetClosesThePageAndIsReported) {
    struct Case {
        int link;
        std::string opened;
    };
    const Case cases[] = {
        {0, "https://a.example/x"},
        // The scheme after "cwcs2.", with the host, port and path only.
        {1, "https://b.example:8443/app"},
        {2, "orbelinradio://radio/5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opened);
        showPage({{"html", kPage}});
        const auto shown = page();
        h_.tap("webMessage.link." + std::to_string(c.link));
        h_.advance(1);
        EXPECT_EQ(application_->opened, std::vector<std::string>{c.opened});
        EXPECT_EQ(presenter_.instance().window(), nullptr);
        EXPECT_EQ(trackingPings(), Names{"4 " + c.opened + " 2 1"});
        EXPECT_TRUE(pendingIds().empty());
        // The page itself never went anywhere.
        EXPECT_EQ(shown->loads(), std::vector<std::string>{"about:blank"});
    }
}

TEST_F(CWCrossSelling2ActionWebTest, ClosingThePageReportsItsDismissIdentifier) {
    struct Case {
        json settings;
        std::string loaded;
        std::size_t links;
        std::string reported;
    };
    const Case cases[] = {
        {{{"htmlContentURL", "https://a.example/offer"}, {"html", kPage}},
         "https://a.example/offer",
         0,
         "dismiss"},
        // An address the library does not load is no address: the markup shows.
        {{{"htmlContentURL", "file:///etc/passwd"}, {"html", kPage}, {"dismiss", "closed"}},
         "about:blank",
         3,
         "closed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loaded);
        showPage(c.settings);
        EXPECT_EQ(page()->loads(), std::vector<std::string>{c.loaded});
        EXPECT_EQ(page()->links().size(), c.links);
        close();
        h_.advance(1);
        EXPECT_EQ(presenter_.instance().window(), nullptr);
        EXPECT_EQ(trackingPings(), Names{"4 " + c.reported + " 2 1"});
        EXPECT_TRUE(application_->opened.empty());
    }
}

TEST_F(CWCrossSelling2ActionWebTest, LinkTargets) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"https://a.example/x?y#z", "https://a.example/x?y#z"},
        {"cwcs2.https://a.example", "https://a.example/"},
        {"CWCS2.HTTPS://a.example/x?y", "https://a.example/x"},
        {"cwcs2.mobi.norhaven.zirizorevu://open/7", "mobi.norhaven.zirizorevu://open/7"},
        {"cwcs2.orbelinradio:/radio/5#x", "orbelinradio:/radio/5"},
        {"cwcs2://a.example/x", std::nullopt},
        {"cwcs2.://a.example/x", std::nullopt},
    };
    for (const auto& [link, target] : cases)
        EXPECT_EQ(CWCrossSelling2ActionWeb::linkTarget(link), target) << link;
}

}  // namespace
