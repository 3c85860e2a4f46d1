/*
 * Shows a small fixed page in a web view that fills the window and logs each load request the view
 * asks its delegate about. The delegate allows them all, so the log records navigation without
 * changing it.
 */
#include "platform/ui/controllers/WebView.h"
#include "tools/ui-demo/Scene.h"

namespace uidemo {

namespace {

class WebLoggingDelegate : public ui::WebViewDelegate {
public:
    explicit WebLoggingDelegate(std::shared_ptr<SceneLog> log) : log_(std::move(log)) {}

    bool respondsToSelector(std::string_view selector) const override {
        return selector == "webView:shouldStartLoadWithRequest:navigationType:";
    }
    bool webViewShouldStartLoad(ui::WebView&, const std::string& url, ui::NavigationType type) override {
        log_->add(std::string("load ") + (type == ui::NavigationType::LinkClicked ? "link " : "other ") +
                  url);
        return true;
    }

private:
    std::shared_ptr<SceneLog> log_;
};

// The first link is relative and resolves against the base address given to loadHTML, the second
// is absolute, and the third uses the javascript scheme.
constexpr const char* kPage =
    "<html><body><p>Our other apps</p>"
    "<a href=\"/apps/clock\">Clock</a> <a href=\"https://example.org/news\">News</a>"
    "<a href=\"javascript:alert(1)\">Script</a></body></html>";

}  // namespace

void buildWebScene(SceneContext& scene) {
    auto web = std::make_shared<ui::WebView>(scene.runtime.window()->bounds());
    web->setTestId("web");
    auto delegate = std::make_shared<WebLoggingDelegate>(scene.log);
    web->setDelegate(delegate);
    scene.runtime.window()->addSubview(web);
    // The view holds its delegate weakly, so the context must own it beyond this function.
    scene.keepAlive.push_back(delegate);
    web->loadHTML(kPage, "https://example.org/");
}

}  // namespace uidemo
