// The addresses the in-app messages may open: web addresses and the application's own links, and
// nothing else, whatever a service's message says.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CWCrossSelling2/CWCrossSelling2.h"
#include "CWCrossSelling2/CWCrossSelling2LinkOpener.h"
#include "CWCrossSelling2/CWCrossSelling2Manager.h"
#include "platform/runloop/RunLoop.h"
#include "tests/CWCrossSelling2/CrossSellingTestSupport.h"

namespace {

// gtest builds a new fixture for each test, so the manager the first test gives an application to
// is not the one the second test asks.
class CWCrossSelling2LinkOpenerTest : public cwcstest::CrossSellingTest {
protected:
    CWCrossSelling2Manager::ScopedSharedInstanceForTesting manager_{CWCrossSelling2Manager::create()};
};

TEST_F(CWCrossSelling2LinkOpenerTest, OnlyWebAddressesAndTheApplicationsOwnLinksAreOpened) {
    struct Case {
        const char* url;
        bool opened;
    };
    // The scheme is matched without regard to case, whether the answer is yes (HTTPS) or no
    // (JavaScript). A web scheme alone is not enough: the address also needs its slashes and a
    // host, and may hold no blank or control character.
    const Case cases[] = {
        {"https://store.example/app?id=7", true},
        {"http://radio.example", true},
        {"HTTPS://Store.Example/x", true},
        {"orbelinradio://radio/5", true},
        {"file:///etc/passwd", false},
        {"data:text/html;base64,PGI+aGk8L2I+", false},
        {"javascript:alert(1)", false},
        {"JavaScript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"itms-apps://store.example/app/id1", false},
        {"ftp://files.example/x", false},
        {"https:///no-host", false},
        {"https:no-slashes.example", false},
        {"https://a.example/with blank", false},
        {"https://a.example/\x1b[2J", false},
        {"no scheme at all", false},
        {"", false},
    };
    auto application = std::make_shared<cwcstest::RecordingApplication>();
    CWCrossSelling2::setApplicationServices(application);
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        EXPECT_EQ(CWCrossSelling2LinkOpener::canOpen(c.url), c.opened) << c.url;
        // A true result means the address was handed over, not that it is open yet: the recording
        // stays empty until the run loop turns.
        EXPECT_EQ(CWCrossSelling2LinkOpener::open(c.url), c.opened) << c.url;
        if (c.opened) expected.push_back(c.url);
    }
    // The application opens them on the main thread.
    EXPECT_TRUE(application->opened.empty());
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    EXPECT_EQ(application->opened, expected);
}

TEST_F(CWCrossSelling2LinkOpenerTest, WithoutAnApplicationNothingOpens) {
    EXPECT_FALSE(CWCrossSelling2LinkOpener::canOpen("https://store.example/app"));
    EXPECT_FALSE(CWCrossSelling2LinkOpener::open("https://store.example/app"));
    // This check judges the text alone, so it needs no application.
    EXPECT_TRUE(CWCrossSelling2LinkOpener::isWebAddress("https://store.example/app"));
}

}  // namespace
