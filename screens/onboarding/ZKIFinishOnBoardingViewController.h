#pragma once
// The onboarding's last page, which only closes it: 0.1 s after each time it is about to appear it
// asks the pager to close (kCloseDelay). It shows the application's name while the pager goes.
//
// The scene "finishOnBoardingVC" of the storyboard "Main_iPhone". Test id: "finishOnBoarding".
//
// Made with std::make_shared. Main thread only. Nothing here throws but std::bad_alloc.

#include "platform/runloop/Cancelable.h"
#include "screens/onboarding/ZKIPageOnBoardingViewController.h"

class ZKIFinishOnBoardingViewController : public ZKIPageOnBoardingViewController {
public:
    static constexpr const char* kSceneIdentifier = "finishOnBoardingVC";
    static constexpr double kCloseDelay = 0.1;

    ~ZKIFinishOnBoardingViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    platform::Cancelable pendingClose_;
};
