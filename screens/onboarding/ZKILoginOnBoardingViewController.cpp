/*
 * Builds a page with a message on top and a child navigation controller below it, and passes the
 * embedded sign-in screen's requests on to the onboarding. loadView makes the message and an empty
 * container; viewDidLoad then instantiates the navigation, gives its first screen this page as
 * delegate and fits it into the container. From there the sign-in screen drives the page:
 * moveToNext goes to the pager, while closeOnBoardingWithCompletedBlock dismisses without passing
 * through it.
 */
#include "screens/onboarding/ZKILoginOnBoardingViewController.h"

#include "kit/LabelStyle.h"
#include "kit/ZKIQuickSandBoldLabel.h"
#include "platform/SharedFrom.h"
#include "platform/ui/app/Version.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/resources/Localization.h"
#include "screens/account/ZKILoginNavigationController.h"
#include "screens/account/ZKILoginOrRegisterViewController.h"

namespace {

using ui::Edge;

constexpr double kMessageMargin = 24;
constexpr double kOnBoardingMessageHeight = 96;
constexpr double kTabletContentWidth = 400;

}  // namespace

void ZKILoginOnBoardingViewController::loadView() {
    auto root = makePageView("loginOnBoarding");

    auto message = LabelStyle{kQuicksandBold, 16, ui::Color::white(), ui::TextAlignment::Center, 0}
                       .make<ZKIQuickSandBoldLabel>("loginOnBoarding.messageLabel", "");
    root->addSubview(message);
    message->pin(Edge::Top, 12);
    message->pin(Edge::Leading, kMessageMargin);
    message->pin(Edge::Trailing, kMessageMargin);
    message->pin(Edge::Height, kOnBoardingMessageHeight);
    messageLabel_ = message;

    auto content = std::make_shared<ui::View>();
    content->setTestId("loginOnBoarding.contentView");
    root->addSubview(content);
    // The message has a fixed height, so the container starts 12 + 96 = 108 below the edge the
    // message is pinned to, however long the text is.
    content->pin(Edge::Top, message, Edge::Bottom);
    if (Version::isIpad()) {
        // The form keeps the size of its sheet in the middle of a tablet.
        content->pin(Edge::CenterX);
        content->pin(Edge::Width, kTabletContentWidth);
        // kContentTopSpace is added because viewDidLoad takes it off again: the form's frame comes
        // out 400 wide and exactly kHeight high.
        content->pin(Edge::Height, ZKILoginOrRegisterViewController::kHeight + kContentTopSpace);
    } else {
        content->pin(Edge::Leading);
        content->pin(Edge::Trailing);
        content->pin(Edge::Bottom);
    }
    contentView_ = content;

    setView(root);
}

void ZKILoginOnBoardingViewController::viewDidLoad() {
    ZKIPageOnBoardingViewController::viewDidLoad();
    setPageOnBoarding(3);
    setScreenName(std::string(kScreenName));

    const auto navigation =
        ui::Storyboard::named("Settings")->instantiate(ZKILoginNavigationController::kSceneIdentifier);
    if (const auto stack = std::dynamic_pointer_cast<ui::NavigationController>(navigation);
        stack && !stack->viewControllers().empty()) {
        // Set before navigation->view() is asked for below, so that the link exists by then. With
        // an empty stack or another kind of first screen, the navigation is still embedded, only
        // without a delegate.
        if (const auto signIn =
                std::dynamic_pointer_cast<ZKILoginOrRegisterViewController>(stack->viewControllers().front()))
            signIn->setOnboardingDelegate(platform::sharedFrom(this));
    }
    const auto content = contentView();
    // The frame below is computed from the container's bounds, which are right only once its
    // constraints have been resolved.
    view()->layoutIfNeeded();
    const auto size = content->bounds().size;
    addChild(navigation);
    navigation->view()->setFrame({0, kContentTopSpace, size.width, size.height - kContentTopSpace});
    navigation->view()->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    content->addSubview(navigation->view());
    navigation->didMoveToParent(this);

    messageLabel()->setText(
        ui::L("LogIn and have a more personalized experience, be able to save, "
              "syncronize favorites on other devices"));
}

void ZKILoginOnBoardingViewController::moveToNext() {
    delegate().call(&ZKIOnBoardingDelegate::presentNextOnBoardingPage);
}

void ZKILoginOnBoardingViewController::closeOnBoardingWithCompletedBlock(std::function<void()> completion) {
    dismiss(true, [completion = std::move(completion)] {
        // Calling an empty std::function throws std::bad_function_call, so without a completion
        // the dismissal is all that happens.
        if (completion) completion();
    });
}

bool ZKILoginOnBoardingViewController::respondsToSelector(std::string_view selector) const {
    return selector == kMoveToNextSelector || selector == kCloseOnBoardingSelector;
}
