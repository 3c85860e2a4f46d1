#pragma once
// The onboarding's sign-in page: an invitation over the sign-in navigation ("setting_nav_login_vc"
// of the storyboard "Settings"), whose sign-in screen has this page as its onboarding delegate. A
// sign-in or registration started here closes the whole onboarding first and then goes on
// (closeOnBoardingWithCompletedBlock); the tutorial is not stored as seen on that road.
//
// The scene "loginOnBoardingVC" of the storyboard "Main_iPhone". Test ids: "loginOnBoarding",
// "loginOnBoarding.messageLabel", "loginOnBoarding.contentView" (holding the sign-in form).
//
// Made with std::make_shared. Main thread only. Throws what the storyboard throws for a scene that
// is not registered.

#include <functional>
#include <memory>
#include <string_view>

#include "platform/ui/views/Label.h"
#include "screens/onboarding/ZKILoginOnBoardingDelegate.h"
#include "screens/onboarding/ZKIPageOnBoardingViewController.h"

class ZKILoginOnBoardingViewController : public ZKIPageOnBoardingViewController,
                                         public ZKILoginOnBoardingDelegate {
public:
    static constexpr const char* kSceneIdentifier = "loginOnBoardingVC";
    static constexpr const char* kScreenName = "ONBOARDING_LOGIN";
    // The sign-in navigation sits this far below the content view's top.
    static constexpr double kContentTopSpace = 20;

    std::shared_ptr<ui::Label> messageLabel() const { return messageLabel_.lock(); }
    std::shared_ptr<ui::View> contentView() const { return contentView_.lock(); }

    // ZKILoginOnBoardingDelegate.
    void moveToNext() override;
    void closeOnBoardingWithCompletedBlock(std::function<void()> completion) override;
    bool respondsToSelector(std::string_view selector) const override;

    void loadView() override;
    void viewDidLoad() override;

private:
    std::weak_ptr<ui::Label> messageLabel_;
    std::weak_ptr<ui::View> contentView_;
};
