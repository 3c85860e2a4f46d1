#include "app/navigation/phone/ZKIViewController.h"

#include "app/tips/ZKITutorialManager.h"
#include "kit/OrbelinColors.h"
#include "platform/SharedFrom.h"
#include "platform/notifications/ApplicationNotifications.h"
#include "platform/runloop/Queue.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/Segue.h"
#include "platform/ui/controllers/Storyboard.h"

namespace {

using ui::Edge;

}  // namespace

void ZKIViewController::registerScenes(const std::string& storyboard) {
    ui::Storyboard::registerScene(
        storyboard, kSceneIdentifier,
        {.make = [] { return std::make_shared<ZKIViewController>(); },
         .loadView = nullptr,
         .segues = {ui::SegueDescription::embed(kLeftSegue, ZKILeftMenuViewController::kSceneIdentifier,
                                                "root.leftContainer"),
                    ui::SegueDescription::embed(kRightSegue, ZKIMainViewController_iPhone::kSceneIdentifier,
                                                "root.rightContainer")},
         .initial = true});
    ZKILeftMenuViewController::registerScenes(storyboard);
    ZKIMainViewController_iPhone::registerScenes(storyboard);
}

void ZKIViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 568});
    root->setTestId("root");
    root->setBackgroundColor(OrbelinColors::statusBackgroundColor());
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    root->setClipsToBounds(true);

    auto left = std::make_shared<ui::View>(ui::Rect{0, 0, kMenuWidth, 568});
    left->setTestId("root.leftContainer");
    root->addSubview(left);
    left->pin(Edge::Leading);
    left->pin(Edge::Top);
    left->pin(Edge::Bottom);
    left->pin(Edge::Width, kMenuWidth);

    // Below the status bar, which shows over the root's dark strip.
    auto right = std::make_shared<ui::View>(ui::Rect{0, ui::Device::kStatusBarHeight, 320, 548});
    right->setTestId("root.rightContainer");
    ui::Shadow shadow;
    shadow.color = ui::Color::black();
    shadow.opacity = 0.5;
    shadow.radius = 4;
    shadow.offset = {-2, 0};
    right->layer().setShadow(shadow);
    root->addSubview(right);
    right->pin(Edge::Top, ui::Device::kStatusBarHeight);
    right->pin(Edge::Bottom);
    auto leading = right->pin(Edge::Leading);
    leading->setIdentifier("root.rightContainerLeading");
    rightContainerLeadingConstraint_ = leading;
    auto trailing = right->pin(Edge::Trailing);
    trailing->setIdentifier("root.rightContainerTrailing");
    rightConstraintTrailingConstraint_ = trailing;

    // Over the main screen while the menu is open: a tap on what shows of it closes the menu.
    auto button = std::make_shared<ui::Button>(ui::Rect{0, 0, 320, 548});
    button->setTestId("root.button");
    button->setHidden(true);
    root->addSubview(button);
    button->pin(Edge::Leading, right, Edge::Leading);
    button->pin(Edge::Trailing, right, Edge::Trailing);
    button->pin(Edge::Top, right, Edge::Top);
    button->pin(Edge::Bottom, right, Edge::Bottom);
    button_ = button;

    setView(root);
}

void ZKIViewController::prepareForSegue(ui::Segue& segue) {
    const auto me = platform::sharedFrom(this);
    if (segue.identifier() == kLeftSegue) {
        leftVC_ = segue.destinationAs<ZKILeftMenuViewController>();
        if (leftVC_) leftVC_->setLeftDelegate(me);
    } else if (segue.identifier() == kRightSegue) {
        rightVC_ = segue.destinationAs<ZKIMainViewController_iPhone>();
        if (rightVC_) rightVC_->setRightDelegate(me);
    }
}

void ZKIViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    leftIsShowing_ = false;
    const auto weak = platform::weakFrom(this);
    button_.lock()->addTarget(ui::TouchUpInside, weak, &ZKIViewController::buttonAction);
    activeObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kApplicationDidBecomeActiveNotification, [weak](const platform::Notification&) {
            platform::Queue::main().after(platform::Clock::fromSeconds(kTipDelay), [weak] {
                if (auto self = weak.lock()) self->activationTipCheck();
            });
        });
}

// ---- The slide --------------------------------------------------------------------------------

void ZKIViewController::slide(double offset, double duration, std::function<void()> done) {
    const auto leading = rightContainerLeadingConstraint_.lock();
    const auto trailing = rightConstraintTrailingConstraint_.lock();
    if (!leading || !trailing) return;
    leading->setConstant(offset);
    trailing->setConstant(-offset);
    ui::animate(
        duration, [this] { view()->layoutIfNeeded(); },
        [done = std::move(done)](bool finished) {
            if (finished) done();
        });
}

void ZKIViewController::showLeftVC() {
    ZKITutorialManager::sharedInstance()->hideWithAnimation(true);
    if (auto button = button_.lock()) button->setHidden(false);
    const auto weak = platform::weakFrom(this);
    slide(leftVC_ ? leftVC_->view()->bounds().size.width : kMenuWidth, kSlideDuration, [weak] {
        if (auto self = weak.lock()) {
            self->leftIsShowing_ = true;
            self->showPageTip();
        }
    });
}

void ZKIViewController::hideLeftVC() {
    ZKITutorialManager::sharedInstance()->hideWithAnimation(true);
    if (auto button = button_.lock()) button->setHidden(true);
    const auto weak = platform::weakFrom(this);
    slide(0, kSlideDuration, [weak] {
        if (auto self = weak.lock()) {
            self->leftIsShowing_ = false;
            self->showPageTip();
        }
    });
}

void ZKIViewController::hamburgerButtonPressed() {
    if (leftIsShowing_) {
        hideLeftVC();
    } else {
        showLeftVC();
    }
}

void ZKIViewController::openMenuWithMenuItem(const std::shared_ptr<ZKIMenuItem>& item) {
    if (rightVC_) rightVC_->openMenuWithMenuItem(item);
    const auto weak = platform::weakFrom(this);
    slide(view()->bounds().size.width, kSlideOffDuration, [weak] {
        if (auto self = weak.lock()) self->hideLeftVC();
    });
}

void ZKIViewController::openSearchView() {
    hideLeftVC();
    if (rightVC_) rightVC_->openSearchView();
}

void ZKIViewController::reloadHome() {
    if (rightVC_)
        if (auto container = rightVC_->containerViewController()) container->reloadHome();
}

// ---- Tips -------------------------------------------------------------------------------------

void ZKIViewController::showPageTip() {
    if (leftIsShowing_) {
        ZKITutorialManager::sharedInstance()->pageDidAppear(ZKITutorialManager::kPageMenu, leftVC_);
    } else {
        ZKITutorialManager::sharedInstance()->pageDidAppear(ZKITutorialManager::kPageMain, rightVC_);
    }
}

void ZKIViewController::activationTipCheck() {
    if (rightVC_ && rightVC_->isShowingInterstitial()) return;
    showPageTip();
}
