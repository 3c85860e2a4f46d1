#pragma once
// The phone's root screen: a slide-out container holding the left menu (ZKILeftMenuViewController,
// "leftSegue") and, over it, the main screen (ZKIMainViewController_iPhone, "rightSegue"). The menu
// button slides the main screen right by the menu's width in 0.3 s, uncovering the menu, and a
// button over the uncovered strip of the main screen slides it back. Choosing a menu item routes it
// in the main screen, slides the main screen fully off to the right (0.2 s) and then back. The open
// flag changes only when a slide finishes; an interrupted slide leaves it as it was.
//
// First-use tips: every slide hides the tip on screen and, once finished, shows the tip of the page
// it uncovered (the menu's page 1 or the main page 0). Two seconds after each activation of the
// application the tip of the visible page shows again, unless an interstitial is on screen.
//
// Its scene (kSceneIdentifier) is the initial scene of "Main_iPhone". Test ids: "root",
// "root.leftContainer", "root.rightContainer", "root.button". Pins: "root.rightContainerLeading",
// "root.rightContainerTrailing".
//
// Made with std::make_shared (its scene does it). Main thread only. Nothing here throws but
// std::bad_alloc.

#include <memory>
#include <string>

#include "app/navigation/phone/ZKILeftDelegate.h"
#include "app/navigation/phone/ZKILeftMenuViewController.h"
#include "app/navigation/phone/ZKIMainViewController_iPhone.h"
#include "app/navigation/phone/ZKIRightDelegate.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"

class ZKIViewController : public ui::ViewController, public ZKIRightDelegate, public ZKILeftDelegate {
public:
    static constexpr const char* kSceneIdentifier = "ZKIViewController";
    static constexpr const char* kLeftSegue = "leftSegue";
    static constexpr const char* kRightSegue = "rightSegue";
    static constexpr double kMenuWidth = 260;
    static constexpr double kSlideDuration = 0.3;
    static constexpr double kSlideOffDuration = 0.2;
    static constexpr double kTipDelay = 2.0;

    // The whole window: the menu reaches under the status bar.
    ZKIViewController() { setWantsFullScreenLayout(true); }

    // Registers the phone's storyboard scenes: this one as the initial scene, and those it embeds.
    static void registerScenes(const std::string& storyboard);

    const std::shared_ptr<ZKILeftMenuViewController>& leftVC() const { return leftVC_; }
    const std::shared_ptr<ZKIMainViewController_iPhone>& rightVC() const { return rightVC_; }
    bool leftIsShowing() const { return leftIsShowing_; }

    void showLeftVC();
    void hideLeftVC();
    // The covering button's action.
    void buttonAction() { hideLeftVC(); }

    // ZKIRightDelegate.
    void hamburgerButtonPressed() override;

    // ZKILeftDelegate.
    void openMenuWithMenuItem(const std::shared_ptr<ZKIMenuItem>& item) override;
    void openSearchView() override;
    void reloadHome() override;
    void closeMenuleft() override { hideLeftVC(); }

    void loadView() override;
    void prepareForSegue(ui::Segue& segue) override;
    void viewDidLoad() override;

private:
    // Slides the main screen so that its leading edge lies `offset` points right, then runs `done`
    // when the slide finished.
    void slide(double offset, double duration, std::function<void()> done);
    // The tip of the page on screen: the menu's while it is open, else the main screen's.
    void showPageTip();
    // Two seconds after an activation.
    void activationTipCheck();

    std::shared_ptr<ZKILeftMenuViewController> leftVC_;
    std::shared_ptr<ZKIMainViewController_iPhone> rightVC_;
    std::weak_ptr<ui::Constraint> rightContainerLeadingConstraint_;
    std::weak_ptr<ui::Constraint> rightConstraintTrailingConstraint_;
    std::weak_ptr<ui::Button> button_;
    bool leftIsShowing_ = false;
    platform::NotificationCenter::Token activeObserver_;
};
