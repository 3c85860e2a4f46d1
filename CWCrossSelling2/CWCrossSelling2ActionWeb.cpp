/*
 * Shows a web page or markup message in the shared presenter and turns the user's way out of it
 * into the message's result. Blocks queued to the main thread show and withdraw the page; a
 * followed link or the close button leads to closePage(), which hides it and reports back on the
 * library queue. The active_ flag, touched on the main thread only, ties these together: it is set
 * on showing and cleared on the first way out, so that a late click or close does not finish the
 * message twice.
 */
#include "CWCrossSelling2/CWCrossSelling2ActionWeb.h"

#include <algorithm>
#include <utility>

#include "CWCrossSelling2/CWCS2Dimshade.h"
#include "CWCrossSelling2/CWCrossSelling2LinkOpener.h"
#include "CWCrossSelling2/CWCrossSelling2QueueManager.h"
#include "platform/SharedFrom.h"
#include "platform/runloop/BindWeak.h"
#include "platform/runloop/Queue.h"
#include "platform/services/UrlOpener.h"

namespace {

constexpr std::string_view kLinkSchemePrefix = "cwcs2";

}  // namespace

CWCrossSelling2ActionWeb::CWCrossSelling2ActionWeb(nlohmann::json settings)
    : CWCrossSelling2Action(std::move(settings)) {
    auto url = textSetting("htmlContentURL");
    // An address that is not http or https with a host is dropped here, so a message that also has
    // "html" falls back to its markup.
    if (url && CWCrossSelling2LinkOpener::isWebAddress(*url)) htmlURL_ = std::move(url);
    htmlContent_ = textSetting("html");
    dismissIdentifier_ = textSetting("dismiss").value_or(kDefaultDismissIdentifier);
}

std::shared_ptr<CWCrossSelling2ActionWeb> CWCrossSelling2ActionWeb::webActionWithSettings(
    const nlohmann::json& settings) {
    auto message = std::make_shared<CWCrossSelling2ActionWeb>(settings);
    // Tested after construction, because the constructor may have dropped the address.
    if (!message->htmlURL_ && !message->htmlContent_) return nullptr;
    return message;
}

// Works on text alone and allows nothing by itself; both callers pass the result to
// CWCrossSelling2LinkOpener, which decides.
std::optional<std::string> CWCrossSelling2ActionWeb::linkTarget(std::string_view link) {
    const auto scheme = platform::UrlOpener::schemeOf(link);
    if (!scheme || !scheme->starts_with(kLinkSchemePrefix)) return std::string(link);
    // For the scheme "cwcs2.https" the dot is at 5 of 11 characters, so the target scheme is
    // "https" and the rest of the link starts at 12, past the colon. A scheme that ends in its
    // first dot names no target and gives none.
    const auto dot = scheme->find('.');
    if (dot == std::string::npos || dot + 1 == scheme->size()) return std::nullopt;
    std::string_view rest = link.substr(scheme->size() + 1);
    // Cutting the query and fragment first keeps a "/" or "@" inside them from being taken for
    // part of the host or path below.
    rest = rest.substr(0, rest.find_first_of("?#"));
    const std::string target = scheme->substr(dot + 1) + ":";
    if (!rest.starts_with("//")) return target + (rest.empty() ? "/" : std::string(rest));
    rest.remove_prefix(2);
    // Without a "/" find() gives npos, which remove_prefix() must not get; min() makes the whole
    // rest the host and leaves the path empty, to become "/".
    const auto end = std::min(rest.find('/'), rest.size());
    std::string_view host = rest.substr(0, end);
    rest.remove_prefix(end);
    // Credentials in a link are passed on to nobody.
    if (const auto at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
    return target + "//" + std::string(host) + (rest.empty() ? "/" : std::string(rest));
}

std::weak_ptr<CWCrossSelling2ActionWeb> CWCrossSelling2ActionWeb::weakSelf() {
    return platform::sharedFrom(this);
}

void CWCrossSelling2ActionWeb::show() {
    // Bound weakly: a message released before the main queue reaches this block shows nothing.
    platform::Queue::main().async(platform::bindWeak(weakSelf(), [](CWCrossSelling2ActionWeb& message) {
        auto page =
            std::make_shared<ui::WebView>(ui::Rect{{0, 0}, CWCS2Dimshade::spaceForContent(kScreenMargin)});
        page->setTestId(kTestId);
        page->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
        // The delegate and the link filter are in place before either load call below.
        page->setDelegate(message.weakSelf());
        // A link shows as where it leads, and only when the library would open that.
        page->setLinkFilter([](const std::string& link) -> std::optional<std::string> {
            auto target = linkTarget(link);
            // Without application services canOpen() refuses every address, so the page then lists
            // no links.
            if (!target || !CWCrossSelling2LinkOpener::canOpen(*target)) return std::nullopt;
            return target;
        });
        if (message.htmlURL_) {
            page->load(*message.htmlURL_);
        } else {
            page->loadHTML(message.htmlContent_.value_or(""));
        }
        message.active_ = true;
        auto presenter = CWCS2Dimshade::sharedInstance();
        // The presenter is shared between messages, so its delegate and close button are set anew
        // for each one before showing.
        presenter->setDelegate(message.weakSelf());
        presenter->setShowCloseButton(true);
        presenter->showWithContentView(page, CWCS2Dimshade::Animated::Yes);
    }));
}

bool CWCrossSelling2ActionWeb::respondsToSelector(std::string_view selector) const {
    return selector == "webView:shouldStartLoadWithRequest:navigationType:";
}

bool CWCrossSelling2ActionWeb::webViewShouldStartLoad(ui::WebView&, const std::string& url,
                                                      ui::NavigationType type) {
    // The page's own loads go on; only the user's links are the message's.
    if (type != ui::NavigationType::LinkClicked) return true;
    // A click that arrives after the page was closed or withdrawn must not open a second address.
    if (!active_) return false;
    const auto target = linkTarget(url);
    // A refused address leaves the page up and the message unfinished, so the user can still pick
    // another link or close it.
    if (target && CWCrossSelling2LinkOpener::open(*target)) closePage(*target);
    // False even after a successful open: the address goes to the application, never into this
    // page.
    return false;
}

void CWCrossSelling2ActionWeb::onClose() {
    if (active_) closePage(dismissIdentifier_);
}

void CWCrossSelling2ActionWeb::closePage(std::string button) {
    // Cleared first, so that a close or click arriving during the hiding finds the message already
    // done. The delegate goes before hide() for the same reason.
    active_ = false;
    auto presenter = CWCS2Dimshade::sharedInstance();
    presenter->setDelegate({});
    presenter->hide(CWCS2Dimshade::Animated::Yes);
    // Finishing belongs to the library queue, while this runs on the main thread. The text is
    // moved into the block, since the parameter is gone by the time it runs.
    CWCrossSelling2QueueManager::sharedInstance()->executeBlockInCWCSQueue(platform::bindWeak(
        weakSelf(),
        [button = std::move(button)](CWCrossSelling2ActionWeb& message) { message.reportFinished(button); }));
}

// Withdraws the page without reporting a button, unlike closePage().
void CWCrossSelling2ActionWeb::invalidate() {
    CWCrossSelling2Action::invalidate();
    platform::Queue::main().async(platform::bindWeak(weakSelf(), [](CWCrossSelling2ActionWeb& message) {
        if (!message.active_) return;
        message.active_ = false;
        auto presenter = CWCS2Dimshade::sharedInstance();
        // The presenter may already serve another message; hiding it then would take that one's
        // page away. The cast gives the address of this message's delegate base, which is what the
        // presenter holds.
        if (presenter->delegate().get() == static_cast<CWCS2DimshadeDelegate*>(&message)) {
            presenter->setDelegate({});
            presenter->hide(CWCS2Dimshade::Animated::Yes);
        }
    }));
}
