/*
 * Shows a web page in a sheet and composes a feedback mail. registerScenes must run first, since
 * it ties each nib name to the code that builds its views and fills the screen's weak outlets.
 * openCustomFormViewControllerWithNibName then creates a screen, presents it and loads the
 * address. On the nib with a contact button, a tap runs through contactUsButtonClicked to
 * sendFeedback, which builds the mail address afresh each time and gives it to the application.
 */
#include "screens/settings/ZKIWebviewViewController.h"

#include <vector>

#include "kit/OrbelinColors.h"
#include "kit/ZKIFormSheetViewController.h"
#include "kit/ZKIQuickSandButton.h"
#include "platform/Log.h"
#include "platform/SharedFrom.h"
#include "platform/config/DeploymentSettings.h"
#include "platform/text/URL.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Version.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Nib.h"
#include "platform/ui/resources/Bundle.h"
#include "platform/ui/resources/Format.h"
#include "platform/ui/resources/Localization.h"
#include "platform/ui/views/Window.h"
#include "screens/RootViewSize.h"
#include "services/ZKIDeviceInfo.h"

namespace {

using ui::Edge;

// The screen's view, with the page filling it but for `bottomInset` points at the bottom.
std::shared_ptr<ui::View> makeContent(std::weak_ptr<ui::WebView>& outlet, double bottomInset) {
    auto content = std::make_shared<ui::View>(ui::Rect{{0, 0}, ZKIWebviewViewController::sheetSize()});
    content->setTestId("webview");
    content->setBackgroundColor(ui::Color::white());
    content->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    auto web = std::make_shared<ui::WebView>();
    web->setTestId("webview.webview");
    content->addSubview(web);
    web->pinEdges({0, 0, bottomInset, 0});
    // The outlet is weak: the web view lives through its place in the content view, which the
    // caller must keep.
    outlet = web;
    return content;
}

std::string supportMail() {
    const auto address = platform::DeploymentSettings::value("product_site", "support_mail");
    // A setting that is not a string gives an empty address, and the mail then starts as
    // "mailto:?SUBJECT=" with no recipient.
    return address.is_string() ? address.get<std::string>() : std::string();
}

}  // namespace

void ZKIWebviewViewController::registerScenes() {
    ui::Nib::registerNib(kPageNibName, [](ui::Responder* owner) {
        // A reference cast, so loading this nib for an owner of another class throws std::bad_cast
        // instead of going on with a wrong screen.
        auto& screen = dynamic_cast<ZKIWebviewViewController&>(*owner);
        return std::vector<std::shared_ptr<ui::View>>{makeContent(screen.webview_, 0)};
    });
    ui::Nib::registerNib(kContactNibName, [](ui::Responder* owner) {
        auto& screen = dynamic_cast<ZKIWebviewViewController&>(*owner);
        auto content = makeContent(screen.webview_, kContactBarHeight);
        auto button = std::make_shared<ZKIQuickSandButton>();
        button->setTestId("webview.contactButton");
        button->setTitleColor(ui::Color::white());
        button->titleLabel().setFont({kQuicksandBold, 16});
        button->setBackgroundColor(OrbelinColors::mainRedColor());
        content->addSubview(button);
        button->pin(Edge::Leading, 20);
        button->pin(Edge::Trailing, 20);
        button->pin(Edge::Bottom, 8);
        // The 56-point bar leaves a button 40 points high, with 8 points free below it and 8
        // above.
        button->pin(Edge::Height, kContactBarHeight - 16);
        button->addTarget(ui::TouchUpInside, platform::weakFrom(&screen),
                          &ZKIWebviewViewController::contactUsButtonClicked);
        screen.contactButton_ = button;
        return std::vector<std::shared_ptr<ui::View>>{content};
    });
}

std::shared_ptr<ZKIWebviewViewController> ZKIWebviewViewController::openCustomFormViewControllerWithNibName(
    const std::string& nibName, const std::string& url) {
    auto screen = std::make_shared<ZKIWebviewViewController>();
    // The nib name has to be in place before anything loads the view, as it decides which
    // registered builder runs.
    screen->setNibName(nibName);
    ZKIFormSheetViewController::presentFromSheetFromViewControllerIdentifier(screen, sheetSize());
    screen->openPage(url);
    return screen;
}

ui::Size ZKIWebviewViewController::sheetSize() {
    const auto root = screens::rootViewSize();
    if (Version::isIpad()) return {kTabletWidth, kHeightShare * root.height};
    // On a phone the root's height is only the fallback for when there is no application, delegate
    // or window. With a root 375 wide and a window 667 high the sheet is 375 by 466.9; on a tablet
    // with a root 1024 high it is 400 by 716.8.
    ui::Size size{root.width, kHeightShare * root.height};
    if (const auto application = ui::Application::shared();
        application && application->delegate() && application->delegate()->window())
        size.height = kHeightShare * application->delegate()->window()->bounds().size.height;
    return size;
}

void ZKIWebviewViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Only the contact nib makes this button; with the page nib the outlet is empty and the title
    // is skipped.
    if (auto button = contactButton()) button->setTitle(ui::L("Contact us"));
}

void ZKIWebviewViewController::openPage(const std::string& url) {
    if (url.empty()) return;
    // Called for its side effect: it loads the view if that has not happened yet, which fills the
    // web view outlet. Without it an early call would find no web view and drop the address.
    view();
    if (auto web = webview()) web->load(url);
}

void ZKIWebviewViewController::contactUsButtonClicked() {
    sendFeedback();
}

void ZKIWebviewViewController::backButtonClicked() {
    if (auto navigation = navigationController()) navigation->pop(true);
}

std::string ZKIWebviewViewController::emailBody() {
    // The placeholders are filled in order: app version, then hardware model and system version
    // already joined by " - ", then locale. A bundle without a version string leaves the first one
    // blank.
    const auto body =
        ui::L("Version: %@ - iOS ; %@ \nLocale: %@\n\nWrite your message here:\n",
              {ui::Bundle::infoValue("CFBundleShortVersionString").value_or(""),
               ui::format("%@ - %@", {ZKIDeviceInfo::hardwareModel(), ZKIDeviceInfo::OSVersion()}),
               ZKIDeviceInfo::currentLocale()});
    platform::logDebug("jjsfo->%s", body.c_str());
    return body;
}

std::string ZKIWebviewViewController::feedbackMailAddress() {
    const auto subject = ui::format("%@ Feedback", {kApplicationName});
    // Each part is escaped before it is joined, so that line breaks or an "&" in the body cannot
    // be taken for the separators of the address itself.
    return ui::format("mailto:%@?%@&%@",
                      {platform::percentEscapedForAddress(supportMail()),
                       ui::format("SUBJECT=%@", {platform::percentEscapedForAddress(subject)}),
                       ui::format("BODY=%@", {platform::percentEscapedForAddress(emailBody())})});
}

void ZKIWebviewViewController::sendFeedback() {
    if (const auto application = ui::Application::shared()) application->openURL(feedbackMailAddress());
}
