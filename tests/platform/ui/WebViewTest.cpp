/*
 * Drives a web view that records addresses and lists links, and compares the calls its delegate
 * gets. A load or a click first asks the delegate; if it agrees, start and finish follow, while an
 * address that the view itself refuses to load brings only a failure. Tests act on the view
 * through a fixture, then take the calls gathered since the last take. Parts of the page are found
 * by test IDs that begin with the view's own, such as "page.link.0".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/WebView.h"
#include "platform/ui/test/Harness.h"

namespace {

// Records what it is asked and refuses the addresses in `refuse`.
class WebLog : public ui::WebViewDelegate {
public:
    // Says yes to every name, so that no call is held back as unsupported.
    bool respondsToSelector(std::string_view) const override { return true; }
    bool webViewShouldStartLoad(ui::WebView&, const std::string& url, ui::NavigationType type) override {
        // Logged before the answer is given, so a refused address still leaves one line. Whatever
        // is not a clicked link counts as "load".
        calls.push_back(std::string(type == ui::NavigationType::LinkClicked ? "link " : "load ") + url);
        return url != refuse;
    }
    void webViewDidStartLoad(ui::WebView&) override { calls.push_back("start"); }
    void webViewDidFinishLoad(ui::WebView&) override { calls.push_back("finish"); }
    void webViewDidFailLoad(ui::WebView&, const platform::Error& error) override {
        calls.push_back("fail " + std::to_string(error.code));
    }

    std::vector<std::string> calls;
    std::string refuse;
};

// Members are built in this order and destroyed in reverse, so the harness is there before the web
// view and outlasts it.
struct WebViewFixture {
    ui::test::Harness h;
    std::shared_ptr<WebLog> delegate = std::make_shared<WebLog>();
    std::shared_ptr<ui::WebView> web = std::make_shared<ui::WebView>(ui::Rect{0, 0, 375, 600});

    WebViewFixture() {
        web->setTestId("page");
        web->setDelegate(delegate);
        h.window()->addSubview(web);
    }
    // Settles first, so that calls still pending reach the log, and then empties it. Without a
    // take in between, earlier calls would show up in the next result.
    std::vector<std::string> take() {
        h.settle();
        return std::exchange(delegate->calls, {});
    }
};

TEST(UiWebView, RecordsLoadsAndRefusesLocalAndScriptAddresses) {
    WebViewFixture f;
    f.web->load("https://example.org/terms");
    EXPECT_EQ(f.take(), (std::vector<std::string>{"load https://example.org/terms", "start", "finish"}));
    EXPECT_EQ(f.h.viewAs<ui::Label>("page.address")->text(), "https://example.org/terms");

    // The check has to see through a leading space, mixed case and a tab inside the scheme. The
    // relative address has no base to complete it. In each case the delegate is told of the
    // failure without being asked first, and `loads()` does not grow.
    const char* refused[] = {"file:///etc/passwd",   "data:text/html,<b>x</b>", "javascript:alert(1)",
                             " JavaScript:alert(1)", "java\tscript:alert(1)",   "DATA:,x",
                             "relative/page"};
    for (const char* url : refused) {
        SCOPED_TRACE(url);
        f.web->load(url);
        EXPECT_EQ(f.take(),
                  (std::vector<std::string>{"fail " + std::to_string(ui::WebView::kErrorRefusedAddress)}));
    }
    EXPECT_EQ(f.web->loads(), (std::vector<std::string>{"https://example.org/terms"}));

    // One byte over the limit, the smallest page that is too large.
    f.web->loadHTML(std::string(ui::WebView::kMaxHTMLBytes + 1, ' '));
    EXPECT_EQ(f.take(),
              (std::vector<std::string>{"fail " + std::to_string(ui::WebView::kErrorPageTooLarge)}));
}

TEST(UiWebView, ListsThePagesLinksAndHandsClickedOnesToTheDelegate) {
    WebViewFixture f;
    // An address that starts with a slash counts from the root of the host, so "base" drops out of
    // the first link. Tag and attribute names match in any case, and spaces around an address are
    // dropped. The link written by the script is not listed.
    f.web->loadHTML(
        "<html><body><a href='/apps/clock?x=1'>Clock</a><p><A HREF=\" https://example.org/news "
        "\">News</A></p>"
        "<a href='javascript:void(0)'>x</a><a href='data:text/plain,x'>y</a><a>no address</a>"
        "<a href='cwcs2.itms-apps://store/app/1'>Store</a><script>document.write('<a href=/w>')</script>",
        "https://example.org/base/");
    EXPECT_EQ(f.web->links(),
              (std::vector<std::string>{"https://example.org/apps/clock?x=1", "https://example.org/news",
                                        "cwcs2.itms-apps://store/app/1"}));
    EXPECT_EQ(f.web->currentURL(), "https://example.org/base/");
    EXPECT_EQ(f.take(), (std::vector<std::string>{"load https://example.org/base/", "start", "finish"}));

    // The delegate keeps the page by refusing the link.
    f.delegate->refuse = "cwcs2.itms-apps://store/app/1";
    // The number is the position in links(), counted from 0, so 2 is the store link.
    f.h.tap("page.link.2");
    EXPECT_EQ(f.take(), (std::vector<std::string>{"link cwcs2.itms-apps://store/app/1"}));
    EXPECT_EQ(f.web->currentURL(), "https://example.org/base/");
    f.web->clickLink(f.web->links()[1]);
    EXPECT_EQ(f.take(), (std::vector<std::string>{"link https://example.org/news", "start", "finish"}));
    EXPECT_EQ(f.web->currentURL(), "https://example.org/news");
    // This page came by its address, with no HTML to read links from.
    EXPECT_TRUE(f.web->links().empty());
    // Unlike load(), a click on such an address is silent: the delegate is neither asked nor told
    // of a failure.
    f.web->clickLink("javascript:alert(1)");
    EXPECT_TRUE(f.take().empty());

    // Without a base, relative links lead nowhere and are left out.
    f.web->loadHTML("<a href='/a'>a</a><a href='mailto:help@example.org'>m</a>");
    EXPECT_EQ(f.web->links(), (std::vector<std::string>{"mailto:help@example.org"}));
    EXPECT_EQ(f.web->currentURL(), "about:blank");
    // view() throws for an ID it cannot find, which shows that a page with a link gets no note.
    EXPECT_THROW(f.h.view("page.note"), std::out_of_range);
    // With neither an address nor a link, the page says why it shows nothing, never its own text.
    f.web->loadHTML("<h1>Orbelin Jazz</h1><a href='/a'>a</a>");
    EXPECT_EQ(f.h.viewAs<ui::Label>("page.note")->text(),
              "This page cannot be shown here, and it has no link to open.");
    EXPECT_EQ(f.web->subviews().size(), 1u);

    // A filter leaves out the links it does not allow and names the buttons of the others, from the
    // next page on; a following link is still the page's own.
    f.web->setLinkFilter([](const std::string& link) -> std::optional<std::string> {
        // Returning nothing drops the link; a string becomes its button's title. The scheme and
        // its slashes are eight characters, so substr(8) begins at the host name.
        if (!link.starts_with("https:")) return std::nullopt;
        return "Go to " + link.substr(8);
    });
    f.web->loadHTML("<a href='mailto:help@example.org'>m</a><a href='https://example.org/a'>a</a>");
    EXPECT_EQ(f.web->links(), (std::vector<std::string>{"https://example.org/a"}));
    // Buttons are numbered after filtering: the mail link is gone, so the second link of the page
    // is button 0.
    EXPECT_EQ(f.h.viewAs<ui::Button>("page.link.0")->title(), "Go to example.org/a");
    // Throws away the calls made by loadHTML, so that the next take shows the tap alone.
    f.take();
    f.h.tap("page.link.0");
    EXPECT_EQ(f.take(), (std::vector<std::string>{"link https://example.org/a", "start", "finish"}));
}

TEST(UiWebView, OpenInBrowserGoesThroughTheApplicationsOpener) {
    WebViewFixture f;
    // The opener is set on the shared application, so one has to be started first.
    ui::Application::start(std::make_shared<ui::Application>(), std::make_shared<ui::AppDelegate>());
    std::vector<std::string> opened;
    ui::Application::shared()->setURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    f.web->load("https://example.org/faq");
    f.h.tap("page.open");
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/faq"});
}

}  // namespace
