#pragma once
// The stand-in for a web view. It loads nothing and runs nothing: it records the addresses it is
// asked to load and shows, as plain views, the address of the page, an "Open in browser" button that
// hands the address to the application's URL opener (Application::openURL), and, for an HTML
// string, one button per link of the page. A link button (or clickLink()) simulates a person
// following the link: the delegate is asked whether to load it as a clicked link, and the web view
// "goes" there only when it agrees.
//
// Addresses with the schemes file:, data: and javascript: are refused (the delegate hears
// webViewDidFailLoad); so are links of those schemes, which are not even listed. A link filter,
// when set, leaves out of the list the links it does not allow and names the buttons of the others. Links are
// taken from the <a href> of an HTML string of at most kMaxHTMLBytes (libxml2's HTML parser, no network),
// resolved against the base address, at most kMaxLinks of them.
//
// The delegate hears shouldStartLoad at once and didStartLoad, then didFinishLoad, from the main
// queue. Test ids, from the web view's own: "<id>.address" and "<id>.open" (for a page with an
// address, not one made from a string without a base), "<id>.link.<i>", and "<id>.note", which says
// that the page cannot be shown here when it has neither an address nor a link to list.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/Protocol.h"
#include "platform/WeakDelegate.h"
#include "platform/ui/views/View.h"

namespace ui {

class WebView;

enum class NavigationType {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5
};

class WebViewDelegate : public platform::Protocol {
public:
    // "webView:shouldStartLoadWithRequest:navigationType:"
    virtual bool webViewShouldStartLoad(WebView& webView, const std::string& url, NavigationType type) {
        return true;
    }
    // "webViewDidStartLoad:"
    virtual void webViewDidStartLoad(WebView& webView) {}
    // "webViewDidFinishLoad:"
    virtual void webViewDidFinishLoad(WebView& webView) {}
    // "webView:didFailLoadWithError:"
    virtual void webViewDidFailLoad(WebView& webView, const platform::Error& error) {}
};

class WebView : public View {
public:
    static constexpr std::size_t kMaxHTMLBytes = 1 << 20;
    static constexpr std::size_t kMaxLinks = 100;
    static constexpr const char* kErrorDomain = "WebViewErrorDomain";
    static constexpr long kErrorRefusedAddress = 101;
    static constexpr long kErrorPageTooLarge = 102;

    explicit WebView(const Rect& frame = {});
    const char* kind() const override { return "WebView"; }

    void setDelegate(platform::WeakDelegate<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
    // What the list of a page's links shows: for each link, the title of its button, or none to leave
    // it out. By default every link shows as its address.
    using LinkFilter = std::function<std::optional<std::string>(const std::string& url)>;
    // For the pages loaded from now on.
    void setLinkFilter(LinkFilter filter) { linkFilter_ = std::move(filter); }
    void load(const std::string& url);
    void loadHTML(const std::string& html, const std::string& baseURL = "");
    // A person following `url` from the page.
    void clickLink(const std::string& url);
    // Hands the page's address to the application's URL opener.
    void openInBrowser();

    // The page shown: its address ("about:blank" for an HTML string without a base).
    const std::string& currentURL() const { return current_; }
    // The links of the HTML string shown, in page order.
    const std::vector<std::string>& links() const { return links_; }
    // Every address loaded, in order.
    const std::vector<std::string>& loads() const { return loads_; }

    // Whether the web view refuses `url`.
    static bool isRefused(const std::string& url);

private:
    // Asks the delegate, then shows the page; answers whether it did.
    bool navigate(std::string url, NavigationType type, std::vector<std::string> links,
                  std::vector<std::string> titles);
    void fail(long code, const std::string& description);
    void rebuild();

    platform::WeakDelegate<WebViewDelegate> delegate_;
    LinkFilter linkFilter_;
    std::string current_;
    std::vector<std::string> links_;
    std::vector<std::string> linkTitles_;
    std::vector<std::string> loads_;
};

}  // namespace ui
