/*
 * Turns an address or an HTML string into a stack of labels and buttons. load(), loadHTML() and
 * clickLink() check their input and then meet in navigate(), which asks the delegate before it
 * replaces the current address, links and titles and calls rebuild(). The buttons that rebuild()
 * makes call clickLink() and openInBrowser(), so a tapped link takes the same path again. links_
 * and linkTitles_ are matched by index and have to be replaced together.
 */
#include "platform/ui/controllers/WebView.h"

#include <libxml/HTMLparser.h>
#include <libxml/uri.h>

#include <algorithm>
#include <cctype>

#include "platform/Log.h"
#include "platform/SharedFrom.h"
#include "platform/runloop/Queue.h"
#include "platform/text/Text.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/resources/Localization.h"
#include "platform/ui/resources/TextMetrics.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/MainThread.h"
#include "platform/xml/XmlPtr.h"

namespace ui {

namespace {

constexpr double kRowHeight = 44;
constexpr double kAddressHeight = 32;
constexpr double kLinksTop = 8;
const Color kLinkColor = Color::rgb255(0, 122, 255);
const Color kNoteColor = Color::rgb255(110, 110, 110);

// The lower-case scheme of `url` as a browser reads it (ASCII blanks and controls anywhere are
// ignored); empty when there is none.
std::string schemeOf(const std::string& url) {
    std::string scheme;
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        // Skipping these bytes, rather than stopping at them, makes "java\tscript:" compare equal
        // to "javascript" in isRefused().
        if (byte <= 0x20 || byte == 0x7f) continue;
        if (c == ':') return scheme;
        // A slash, '?' or '#' ahead of the first colon settles that there is no scheme: "page/a:b"
        // stops at the slash. A plain "page" runs out without a colon and gives the same empty
        // answer.
        if (!std::isalnum(byte) && c != '+' && c != '-' && c != '.') return {};
        scheme += platform::asciiLower(c);
    }
    return {};
}

std::string trimmed(const std::string& text) {
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and would
    // count as blank.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    auto begin = std::find_if_not(text.begin(), text.end(), blank);
    // The backward search ends at begin, so a text of blanks alone gives an empty string and not a
    // reversed range.
    auto end = std::find_if_not(text.rbegin(), std::make_reverse_iterator(begin), blank).base();
    return {begin, end};
}

// The href of every <a> below `node`, in document order, resolved against `base`, with the title
// of its button: what `filter` (when set) answers, and the links it answers none for left out.
void collectLinks(xmlNode* node, const std::string& base, const WebView::LinkFilter& filter,
                  std::vector<std::string>& links, std::vector<std::string>& titles) {
    // Siblings are walked by the loop and children by recursion. The lists are shared by all
    // levels, so once they hold 100 kept links the enclosing loops end too; links left out do not
    // count.
    for (; node && links.size() < WebView::kMaxLinks; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, BAD_CAST "a") == 0) {
            // xmlGetProp returns a string the caller must free, or null for an <a> without an
            // href, which is passed over.
            platform::xml::StringPtr href(xmlGetProp(node, BAD_CAST "href"));
            if (href) {
                const std::string text = trimmed(reinterpret_cast<const char*>(href.get()));
                // With a base whose path is /a/b.html, the href c.html becomes /a/c.html on the
                // same host. Without a base, or when xmlBuildURI returns null, the href stays as
                // written.
                platform::xml::StringPtr resolved(
                    base.empty() ? nullptr : xmlBuildURI(BAD_CAST text.c_str(), BAD_CAST base.c_str()));
                std::string link = resolved ? reinterpret_cast<const char*>(resolved.get()) : text;
                // The filter runs before the scheme test below, so it also sees relative and
                // refused addresses that are then dropped.
                auto title = filter ? filter(link) : std::optional<std::string>(link);
                // A relative href that had no base to resolve against has no scheme, and is left
                // out here.
                if (!schemeOf(link).empty() && !WebView::isRefused(link) && title) {
                    links.push_back(std::move(link));
                    titles.push_back(std::move(*title));
                }
            }
        }
        collectLinks(node->children, base, filter, links, titles);
    }
}

}  // namespace

WebView::WebView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::white());
    // rebuild() stacks its rows without regard to the view's height, so clipping keeps a long list
    // inside the frame.
    setClipsToBounds(true);
}

bool WebView::isRefused(const std::string& url) {
    const std::string scheme = schemeOf(url);
    return scheme == "file" || scheme == "data" || scheme == "javascript";
}

void WebView::load(const std::string& url) {
    assertMainThread();
    // isRefused() answers false when there is no scheme at all, so the second test is what stops
    // "page.html".
    if (isRefused(url) || schemeOf(url).empty())
        return fail(kErrorRefusedAddress, "This address cannot be opened here.");
    navigate(url, NavigationType::Other, {}, {});
}

void WebView::loadHTML(const std::string& html, const std::string& baseURL) {
    assertMainThread();
    // The limit, 1,048,576 bytes, also keeps the cast of the size to int below in range.
    if (html.size() > kMaxHTMLBytes) return fail(kErrorPageTooLarge, "The page is too large.");
    // A refused base does not fail the load: the page is treated as one without a base, which
    // costs it its relative links.
    const std::string base = isRefused(baseURL) ? std::string() : baseURL;
    std::vector<std::string> links;
    std::vector<std::string> titles;
    // HTML_PARSE_RECOVER makes libxml2 build what tree it can from malformed markup.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
    platform::xml::DocPtr document(htmlReadMemory(html.data(), static_cast<int>(html.size()),
                                                  base.empty() ? nullptr : base.c_str(), "UTF-8", options));
    // If parsing gives no document, both lists stay empty and the navigation still goes ahead. The
    // links are collected, and the filter called, before the delegate is asked.
    if (document) collectLinks(xmlDocGetRootElement(document.get()), base, linkFilter_, links, titles);
    navigate(base.empty() ? "about:blank" : base, NavigationType::Other, std::move(links), std::move(titles));
}

void WebView::clickLink(const std::string& url) {
    assertMainThread();
    // Unlike load(), this drops a refused address without a webViewDidFailLoad.
    if (isRefused(url)) return;
    // navigate() takes its own copy of the address, so it does not depend on the link button that
    // rebuild() removes during this call.
    navigate(url, NavigationType::LinkClicked, {}, {});
}

void WebView::openInBrowser() {
    if (current_.empty() || current_ == "about:blank") return;
    if (auto application = Application::shared()) {
        application->openURL(current_);
    } else {
        platform::log("ui: no application to open the page's address");
    }
}

bool WebView::navigate(std::string url, NavigationType type, std::vector<std::string> links,
                       std::vector<std::string> titles) {
    // Keeps the view alive if the delegate releases its last other owner while answering. The view
    // must be owned by a shared_ptr for this to work.
    auto self = shared_from_this();
    auto allowed = delegate_.callOptional("webView:shouldStartLoadWithRequest:navigationType:",
                                          &WebViewDelegate::webViewShouldStartLoad, *this, url, type);
    // No answer counts as consent. An explicit false leaves the old page, its links and loads_
    // untouched.
    if (allowed && !*allowed) return false;
    // This copy has to be made before url is moved into current_.
    loads_.push_back(url);
    current_ = std::move(url);
    links_ = std::move(links);
    linkTitles_ = std::move(titles);
    rebuild();
    // Both calls go out from one block, which does nothing if the view is gone by then. A second
    // navigation before it runs does not cancel it, and the handlers then see the newer
    // currentURL().
    platform::Queue::main().async([weak = weak_from_this()] {
        auto view = std::static_pointer_cast<WebView>(weak.lock());
        if (!view) return;
        view->delegate_.callOptional("webViewDidStartLoad:", &WebViewDelegate::webViewDidStartLoad, *view);
        view->delegate_.callOptional("webViewDidFinishLoad:", &WebViewDelegate::webViewDidFinishLoad, *view);
    });
    return true;
}

void WebView::fail(long code, const std::string& description) {
    platform::Error error{.domain = kErrorDomain, .code = code};
    error.userInfo[platform::Error::kLocalizedDescriptionKey] = description;
    // The block outlives this call, so it holds its own copy of the error. The page shown and
    // loads_ stay as they were.
    platform::Queue::main().async([weak = weak_from_this(), error] {
        if (auto view = std::static_pointer_cast<WebView>(weak.lock())) {
            view->delegate_.callOptional(
                "webView:didFailLoadWithError:", &WebViewDelegate::webViewDidFailLoad, *view, error);
        }
    });
}

void WebView::rebuild() {
    // This also removes any subview added from outside, at each navigation.
    removeAllSubviews();
    const double width = bounds().size.width;
    const std::string& prefix = testId();
    // A page made from a string has no address worth showing: only its links.
    const bool hasAddress = current_ != "about:blank";
    if (hasAddress) {
        auto address = std::make_shared<Label>(Rect{8, 0, std::max(0.0, width - 16), kAddressHeight});
        address->setTestId(prefix + ".address");
        address->setText(current_);
        address->setFont({"System", 13});
        address->setAutoresizingMask(FlexibleWidth);
        addSubview(address);
    }

    // The view holds its buttons and they hold these actions, so a strong reference would form a
    // cycle and keep the view alive.
    auto weak = platform::weakFrom(this);
    // y is the top of the next row, advanced by addButton. With an address, the open button sits
    // at 32 and the links at 76, 120 and so on; without one, the links start at 8, then 52.
    double y = hasAddress ? kAddressHeight : kLinksTop;
    auto addButton = [&](std::string id, std::string title, std::function<void(WebView&)> action) {
        auto button = std::make_shared<Button>(Rect{0, y, width, kRowHeight});
        button->setTestId(std::move(id));
        button->setTitle(std::move(title));
        button->setTitleColor(kLinkColor);
        button->setAutoresizingMask(FlexibleWidth);
        button->addTarget(TouchUpInside, [weak, action = std::move(action)](Control&) {
            if (auto view = weak.lock()) action(*view);
        });
        addSubview(button);
        y += kRowHeight;
    };
    if (hasAddress)
        addButton(prefix + ".open", "Open in browser", [](WebView& view) { view.openInBrowser(); });
    for (std::size_t i = 0; i < links_.size(); ++i) {
        // The action copies its link because following it replaces links_. The number in the test
        // id counts listed links only, so one that the filter left out takes none.
        addButton(prefix + ".link." + std::to_string(i), linkTitles_[i],
                  [link = links_[i]](WebView& view) { view.clickLink(link); });
    }
    // A page made from a string without a link to list would be a blank box: it says why.
    if (!hasAddress && links_.empty()) {
        // Leaves 16 points on each side: a width of 320 gives 288, and one below 32 gives 0
        // instead of a negative width.
        const double noteWidth = std::max(0.0, width - 32);
        const std::string text = L("This page cannot be shown here, and it has no link to open.");
        const Font font{"System", 15};
        // The height is measured for the same text, font and width that the label gets, so a
        // change to one must reach both.
        auto note = std::make_shared<Label>(
            Rect{16, kLinksTop, noteWidth, TextMetrics::fittingSize(text, font, noteWidth).height});
        note->setTestId(prefix + ".note");
        note->setText(text);
        note->setFont(font);
        note->setTextColor(kNoteColor);
        note->setAlignment(TextAlignment::Center);
        note->setNumberOfLines(0);
        note->setAutoresizingMask(FlexibleWidth);
        addSubview(note);
    }
}

}  // namespace ui
