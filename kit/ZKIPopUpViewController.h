#pragma once
// The message banner: a strip that grows open with a message and closes itself after a given
// time. The main content controller embeds it under its top bar (segue "PopUpSegue") and shows the
// network state and the pop-up manager's confirmations in it.
//
// Showing: the text goes into the message label; the banner is one line of the label's font high
// on a tablet, and on a phone one line for every kPhoneLineLength characters begun, plus kMargin,
// cut to whole points. Within kAnimationDuration the message fades in and the banner grows; then
// the banner closes after the given number of seconds (PopUpPresenter::closeAfter). Hiding: within
// kAnimationDuration the message fades out and the banner closes, unless it shows the no-network
// message ("No wifi or cellular, Can't play any radio."), which stays until another message has
// replaced it and is hidden. A close already scheduled is never cancelled: the first message's
// time closes the banner whatever it shows then.
//
// Test ids: "popUp" (the banner's own view, as high as its container: 0), "popUp.view" (the
// strip, drawn below that view's edge), "popUp.message"; pins "popUp.viewHeigthConstant" and
// "popUp.labelHeigthConstant".
//
// Made with std::make_shared (the scene does it). Main thread only. Nothing here throws but
// std::bad_alloc.

#include <memory>
#include <string>

#include "kit/ZKIQuickSandRegularLabel.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Constraint.h"

class ZKIPopUpViewController : public ui::ViewController {
public:
    static constexpr const char* kSceneIdentifier = "ZKIPopUpViewController";
    static constexpr const char* kNoNetworkMessage = "No wifi or cellular, Can't play any radio.";
    static constexpr double kAnimationDuration = 0.6;
    static constexpr double kMargin = 20;
    static constexpr std::size_t kPhoneLineLength = 40;
    // The strip's height as its scene draws it, before the banner closes at load.
    static constexpr double kDesignedHeight = 40;
    static constexpr double kBackgroundAlpha = 0.85;

    // Registers the banner's scene under kSceneIdentifier in `storyboard`.
    static void registerScenes(const std::string& storyboard);

    void showMessage(const std::string& text, int duration);
    void hideMessage();
    // The banner's height for `text` on this device.
    double heightForMessage(const std::string& text) const;

    std::shared_ptr<ui::Constraint> viewHeigthConstant() const { return viewHeigthConstant_; }
    std::shared_ptr<ui::Constraint> labelHeigthConstant() const { return labelHeigthConstant_; }
    std::shared_ptr<ui::View> popUpView() const { return popUpView_.lock(); }
    std::shared_ptr<ZKIQuickSandRegularLabel> popUpMessage() const { return popUpMessage_.lock(); }
    double viewHeigthInit() const { return viewHeigthInit_; }

    void loadView() override;
    void viewDidLoad() override;

private:
    void setHeights(double height);

    std::shared_ptr<ui::Constraint> viewHeigthConstant_;
    std::shared_ptr<ui::Constraint> labelHeigthConstant_;
    std::weak_ptr<ui::View> popUpView_;
    std::weak_ptr<ZKIQuickSandRegularLabel> popUpMessage_;
    double viewHeigthInit_ = 0;
};
