#pragma once
// The invitation to sign in that the main content controller presents (its segue "loginAlertSegue"):
// a message, what the catalogue offers in four lines, and two buttons. "Skip" dismisses it,
// animated; "Log in" dismisses it, animated, and once it is gone opens the sign-in sheet
// (ZKILoginOrRegisterViewController::presentLoginPanel) from the screen that presented it.
//
// On a phone whose screen is at least 568 points high the message is set at 18 points and sized to
// its text, and the logo stands 40 points from the top; tablets and smaller phones keep the plain
// layout.
//
// Test ids: "loginAlert", "loginAlert.logo", ".messageLabel", ".radioLabel", ".podcastLabel",
// ".musicLabel", ".countryLabel", ".orbelinLoginButton", ".skipButton"; the pin "loginAlert.logoTopSpace".
//
// Made with std::make_shared. Main thread only.

#include <memory>

#include "kit/ZKIQuickSandBoldButton.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Constraint.h"
#include "platform/ui/views/Label.h"

class ZKILoginAlertViewController : public ui::ViewController {
public:
    static constexpr const char* kSceneIdentifier = "ZKILoginAlertViewController";
    static constexpr double kCornerRadius = 5;
    static constexpr double kTallPhoneMessageSize = 18;
    static constexpr double kTallPhoneLogoTopSpace = 40;
    // The widest the content gets.
    static constexpr double kColumnWidth = 420;

    std::shared_ptr<ui::Label> messageLabel() const { return messageLabel_.lock(); }
    std::shared_ptr<ZKIQuickSandBoldButton> orbelinLoginButton() const { return orbelinLoginButton_.lock(); }
    std::shared_ptr<ZKIQuickSandBoldButton> skipButton() const { return skipButton_.lock(); }
    std::shared_ptr<ui::Label> radioLabel() const { return radioLabel_.lock(); }
    std::shared_ptr<ui::Label> podcastLabel() const { return podcastLabel_.lock(); }
    std::shared_ptr<ui::Label> musicLabel() const { return musicLabel_.lock(); }
    std::shared_ptr<ui::Label> countryLabel() const { return countryLabel_.lock(); }
    std::shared_ptr<ui::Constraint> logoTopSpaceConstant() const { return logoTopSpaceConstant_.lock(); }

    void orbelinButtonAction();
    void skipButtonAction();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    std::weak_ptr<ui::Label> messageLabel_;
    std::weak_ptr<ui::Constraint> messageHeight_;
    std::weak_ptr<ZKIQuickSandBoldButton> orbelinLoginButton_;
    std::weak_ptr<ZKIQuickSandBoldButton> skipButton_;
    std::weak_ptr<ui::Label> radioLabel_;
    std::weak_ptr<ui::Label> podcastLabel_;
    std::weak_ptr<ui::Label> musicLabel_;
    std::weak_ptr<ui::Label> countryLabel_;
    std::weak_ptr<ui::Constraint> logoTopSpaceConstant_;
    std::weak_ptr<ui::Constraint> columnWidth_;
    bool fitsMessage_ = false;
};
