/*
 * Shows a plain page with a centred label and schedules a short delayed call that asks the
 * delegate to close the onboarding. The delayed call is tied to pendingClose_, which the
 * destructor cancels.
 */
#include "screens/onboarding/ZKIFinishOnBoardingViewController.h"

#include "kit/LabelStyle.h"
#include "kit/ZKIQuickSandBoldLabel.h"
#include "platform/runloop/Queue.h"

ZKIFinishOnBoardingViewController::~ZKIFinishOnBoardingViewController() {
    // The delayed call holds a plain this, so it must not run once the page is destroyed.
    pendingClose_.cancel();
}

void ZKIFinishOnBoardingViewController::loadView() {
    auto root = makePageView("finishOnBoarding");
    auto name = LabelStyle{kQuicksandBold, 34, ui::Color::white(), ui::TextAlignment::Center}
                    .make<ZKIQuickSandBoldLabel>("finishOnBoarding.titleLabel", "Orbelin");
    root->addSubview(name);
    name->pin(ui::Edge::Leading);
    name->pin(ui::Edge::Trailing);
    name->pin(ui::Edge::CenterY);
    name->pin(ui::Edge::Height, 44);
    setView(root);
}

void ZKIFinishOnBoardingViewController::viewDidLoad() {
    ZKIPageOnBoardingViewController::viewDidLoad();
    setPageOnBoarding(4);
}

void ZKIFinishOnBoardingViewController::viewWillAppear(bool animated) {
    ZKIPageOnBoardingViewController::viewWillAppear(animated);
    // The call goes through wrap so that pendingClose_ can still stop it while it waits.
    platform::Queue::main().after(platform::Clock::fromSeconds(kCloseDelay), pendingClose_.wrap([this] {
        delegate().call(&ZKIOnBoardingDelegate::closeOnBoarding);
    }));
}
