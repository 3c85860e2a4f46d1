#pragma once
// The web page sheet: a page of the product site in the web-view stand-in, which only shows the
// page's address and hands it to the URL opener. The nib "ZKIContactWebview" adds, below the page, a
// "Contact us" button that starts a feedback mail; the nib "ZKIWebview" holds the page only.
//
// The feedback mail goes through the application's open-URL as "mailto:<support>?SUBJECT=<subject>
// &BODY=<body>", the support address, the subject ("Orbelin Radio (Free) iOS Feedback") and the
// body each percent-escaped as UTF-8 first. The support address is the deployment's setting
// "product_site" / "support_mail".
//
// Test ids: "webview" (the screen), "webview.webview" (the web view, which adds its own),
// "webview.contactButton".
//
// Made with std::make_shared. Main thread only. Loading a nib that is not registered throws
// std::out_of_range.

#include <memory>
#include <string>

#include "kit/ZKIQuickSandButton.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/WebView.h"
#include "platform/ui/views/Geometry.h"

class ZKIWebviewViewController : public ui::ViewController {
public:
    static constexpr const char* kPageNibName = "ZKIWebview";
    static constexpr const char* kContactNibName = "ZKIContactWebview";
    static constexpr const char* kApplicationName = "Orbelin Radio (Free) iOS";
    static constexpr double kTabletWidth = 400;
    static constexpr double kHeightShare = 0.7;
    static constexpr double kContactBarHeight = 56;

    static void registerScenes();

    // A new screen from the nib `nibName`, presented in a sheet, then loading `url` (an empty
    // address loads nothing).
    static std::shared_ptr<ZKIWebviewViewController> openCustomFormViewControllerWithNibName(
        const std::string& nibName, const std::string& url);
    // 400 points wide on a tablet, else the key window's root screen's width; 0.7 times the root
    // screen's height on a tablet, else 0.7 times the application's window's.
    static ui::Size sheetSize();

    std::shared_ptr<ui::WebView> webview() const { return webview_.lock(); }
    std::shared_ptr<ZKIQuickSandButton> contactButton() const { return contactButton_.lock(); }

    void openPage(const std::string& url);
    void sendFeedback();
    // The mail's address as sendFeedback() opens it.
    static std::string feedbackMailAddress();
    static std::string emailBody();
    void contactUsButtonClicked();
    void backButtonClicked();

    void viewDidLoad() override;

private:
    std::weak_ptr<ui::WebView> webview_;
    std::weak_ptr<ZKIQuickSandButton> contactButton_;
};
