#pragma once
// The web-page message (type 2): a page in the library's presenter (CWCS2Dimshade.h). Settings,
// besides the common ones (CWCrossSelling2Action.h):
//
//   "htmlContentURL"  the page's address (http or https); preferred over "html"
//   "html"            the page's markup, shown when there is no address
//   "dismiss"         reported when the user closes the page ("dismiss" when absent)
//
// The page is never rendered: the platform's web view (platform/ui/controllers/WebView.h) shows its
// address, or the links of the markup, as buttons. Settings with neither an http or https address
// nor markup make no message. The page takes the screen for the interface's orientation less
// kScreenMargin on every side, clear of the status bar (CWCS2Dimshade::spaceForContent()).
//
// A link the user follows: a link whose scheme begins with "cwcs2" leads to the scheme after its
// first "." (linkTarget()); the address is opened through the application when the library allows
// it (CWCrossSelling2LinkOpener.h), and then the page closes and the message finishes, reporting the
// address as its button. Each link's button shows the address it leads to; links the library would
// not open are not even listed. The user closes the page: it finishes, reporting "dismiss" or the
// settings' text.
//
// Test id of the page: "webMessage" (its address "webMessage.address" when it has one, its links
// "webMessage.link.N"). Library queue, except where said: the views and the presenter's and web
// view's callbacks belong to the main thread. Throws std::bad_alloc.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "CWCrossSelling2/CWCS2DimshadeDelegate.h"
#include "CWCrossSelling2/CWCrossSelling2Action.h"
#include "platform/ui/controllers/WebView.h"

class CWCrossSelling2ActionWeb final : public CWCrossSelling2Action,
                                       public ui::WebViewDelegate,
                                       public CWCS2DimshadeDelegate {
public:
    static constexpr int kType = 2;
    static constexpr double kScreenMargin = 30;
    static constexpr const char* kTestId = "webMessage";
    static constexpr const char* kDefaultDismissIdentifier = "dismiss";

    // Use webActionWithSettings.
    explicit CWCrossSelling2ActionWeb(nlohmann::json settings);
    // None when the settings have neither a page address of http or https nor markup.
    static std::shared_ptr<CWCrossSelling2ActionWeb> webActionWithSettings(const nlohmann::json& settings);

    int type() const override { return kType; }

    const std::optional<std::string>& htmlURL() const noexcept { return htmlURL_; }
    const std::optional<std::string>& htmlContent() const noexcept { return htmlContent_; }
    const std::string& dismissIdentifier() const noexcept { return dismissIdentifier_; }

    // The address a followed link leads to: for a link whose scheme begins with "cwcs2", the scheme
    // after its first "." with the link's host (and port) and path ("/" when it has none), without
    // its query and fragment; any other link as it is. None for a "cwcs2" scheme without ".".
    static std::optional<std::string> linkTarget(std::string_view link);

    // Main thread.
    bool respondsToSelector(std::string_view selector) const override;
    bool webViewShouldStartLoad(ui::WebView& webView, const std::string& url,
                                ui::NavigationType type) override;
    void onModalWindowDismissed() override {}
    void onClose() override;

protected:
    void show() override;
    void invalidate() override;
    const char* archiveClassName() const override { return "CWCrossSelling2ActionWeb"; }

private:
    std::weak_ptr<CWCrossSelling2ActionWeb> weakSelf();
    // Main thread: the page goes, and the message finishes with `button`.
    void closePage(std::string button);

    std::optional<std::string> htmlURL_;
    std::optional<std::string> htmlContent_;
    std::string dismissIdentifier_;

    // Main thread: on the screen.
    bool active_ = false;
};
