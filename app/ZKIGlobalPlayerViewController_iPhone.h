#pragma once
// The phone's player panel as the phone main screen docks it, until the phone player issue builds
// the mini and full player: the player's bar (ZKIGlobalPlayerViewController) on top of the space the
// full player will fill. A drag of the panel (the bar while closed, the full player while open) goes
// to the gesture delegate, a tap on the closed bar opens the panel and the full player's close
// button closes it. The main screen moves the panel;
// the panel keeps its animation state (0 closed, 1 open), turns its bar's gestures off while the
// main screen bounces it, and shows its bar with the opacity the main screen gives.
//
// Test ids: "phonePlayer" (the panel), "phonePlayer.full", "phonePlayer.closeButton", and the bar's
// own ("player", "player.titleLabel", ...).
//
// Made with std::make_shared (the scene does it). Main thread only. Nothing here throws but
// std::bad_alloc.

#include <memory>
#include <string>

#include "app/ZKIGestureRecognizePlayerDelegate.h"
#include "app/ZKIGlobalPlayerViewController.h"
#include "platform/ui/input/PanGestureRecognizer.h"
#include "platform/ui/input/TapGestureRecognizer.h"

class ZKIGlobalPlayerViewController_iPhone : public ZKIGlobalPlayerViewController {
public:
    static constexpr const char* kSceneIdentifier = "ZKIGlobalPlayerViewController_iPhone";
    enum AnimationState : int { kClosed = 0, kOpen = 1 };

    static void registerScene(const std::string& storyboard);

    void setGestureRecognizeDelegate(const std::shared_ptr<ZKIGestureRecognizePlayerDelegate>& delegate) {
        gestureDelegate_ = delegate;
    }
    int animationState() const { return animationState_; }
    void setAnimationState(int state) { animationState_ = state; }
    // Whether a person may drag or tap the bar.
    bool allowUserAnimation() const { return allowUserAnimation_; }
    void setAllowUserAnimation(bool allow);
    // The bar's opacity: 1 closed, 0 open.
    void updateMinimizedPlayerWithAlpha(double alpha);
    std::shared_ptr<ui::View> minimizedPlayer() const { return bar_.lock(); }

    void loadView() override;

private:
    void barDragged(ui::PanGestureRecognizer& gesture);
    void barTapped(ui::TapGestureRecognizer& gesture);

    std::weak_ptr<ZKIGestureRecognizePlayerDelegate> gestureDelegate_;
    std::weak_ptr<ui::View> bar_;
    std::weak_ptr<ui::PanGestureRecognizer> pan_;
    std::weak_ptr<ui::TapGestureRecognizer> tap_;
    int animationState_ = kClosed;
    bool allowUserAnimation_ = true;
};
