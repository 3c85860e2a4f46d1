#pragma once
// The phone's player panel as the phone main screen docks it: the mini player (ZKIMinimizedPlayer.h),
// the 46-point bar, on top of the space the full player fills, with the player's artwork behind it. The
// bar follows the player state (loading and buffering turn its ring, playing shows pause, anything else
// play) and every item, song, message and seek position the player shows. The bar has one line for
// the message and the song: a song still heard comes back to it when the station plays again after a
// stall.
//
// The panel hands the user's gestures to its gesture delegate, the main screen, which moves it: a drag
// anywhere on the panel, a tap on the bar's background and the full player's close button. Drags and
// taps are passed on only while an item is shown and the main screen allows them (not during its
// bounce); a drag is judged once, when it begins, and then passed on to its end. The bar's own
// touch-up on its text opens the panel whenever an item is shown, bounce or not.
//
// The main screen sets the animation state (0 closed, 1 open); each change between the two is reported
// once to analytics as "OPEN" or "CLOSE".
//
// Test ids: "phonePlayer" (the panel), "phonePlayer.full" (the place of the full player),
// "phonePlayer.backgroungImageView", the bar's ("miniPlayer", "miniPlayer.titleLabel", ...) and the full
// player's ("expandedPlayer", ...).
// Pin: "phonePlayer.minimizePlayerHeight" (the bar's height).
//
// Made with std::make_shared (the scene does it). Main thread only. Nothing here throws but
// std::bad_alloc and what the services it calls throw.

#include <memory>
#include <string>

#include "app/player/ZKIGestureRecognizePlayerDelegate.h"
#include "app/player/ZKIGlobalPlayerViewController.h"
#include "app/player/ZKIMinimizedPlayer.h"
#include "platform/ui/input/PanGestureRecognizer.h"
#include "platform/ui/input/TapGestureRecognizer.h"
#include "platform/ui/views/Constraint.h"

class ZKIGlobalPlayerViewController_iPhone : public ZKIGlobalPlayerViewController,
                                             public ZKIMinimizedPlayerDelegate {
public:
    static constexpr const char* kSceneIdentifier = "ZKIGlobalPlayerViewController_iPhone";
    enum AnimationState : int { kClosed = 0, kOpen = 1 };

    static void registerScenes(const std::string& storyboard);

    std::shared_ptr<ZKIMinimizedPlayer> minimizedPlayer() const { return minimizedPlayer_.lock(); }
    std::shared_ptr<ui::Constraint> minimizePlayerHeight() const { return minimizePlayerHeight_.lock(); }
    std::shared_ptr<ZKIGestureRecognizePlayerDelegate> gestureRecognizeDelegate() const {
        return gestureRecognizeDelegate_.lock();
    }
    void setGestureRecognizeDelegate(const std::shared_ptr<ZKIGestureRecognizePlayerDelegate>& delegate) {
        gestureRecognizeDelegate_ = delegate;
    }
    int animationState() const { return animationState_; }
    // Reports "OPEN" for 1 and "CLOSE" for 0 when the state changes; any other value is only stored.
    void setAnimationState(int state);
    // Whether the user's drags and taps on the panel are passed on.
    bool allowUserAnimation() const { return allowUserAnimation_; }
    void setAllowUserAnimation(bool allow) { allowUserAnimation_ = allow; }
    // The bar's opacity.
    void updateMinimizedPlayerWithAlpha(double alpha);
    // Gestures on, closed, the bar 46 points high.
    void setupLayout();

    // The panel's drag and the bar's tap.
    void updatePlayerPosition(ui::PanGestureRecognizer& gesture);
    void tapGestureAction(ui::TapGestureRecognizer& gesture);

    // ZKIMinimizedPlayerDelegate: the bar's touch-up opens the panel.
    void expandPlayer() override;

    // The base's hooks, then the bar's.
    void updatePlayerWithObject(const Object& object) override;
    void updatePlayerWithMetadata(const std::shared_ptr<ENTMusic>& song) override;
    void updateMessage(const std::string& message) override;
    void didStartPlaying() override;
    std::shared_ptr<ui::Label> getTitleLabel() const override;
    void hideTitleLabel() override;
    void showTitleLabel() override;
    // The bar's heart while the panel is closed, the full player's station heart while it is open.
    std::shared_ptr<ui::View> getFavoriteButton() const override;
    void closeExpandedPlayer() override;
    void presentShareViewController(const std::shared_ptr<ui::ViewController>& share) override;

    // The base's, then the bar's.
    void setPlayerState(int state) override;
    void updateScrubbableCurrentTime(double currentTime, double totalTime) override;

    void loadView() override;
    void viewDidLoad() override;

private:
    // Whether an item is shown and the main screen allows the user's gestures.
    bool acceptsUserGestures() const;

    std::weak_ptr<ZKIMinimizedPlayer> minimizedPlayer_;
    std::weak_ptr<ui::Constraint> minimizePlayerHeight_;
    std::weak_ptr<ZKIGestureRecognizePlayerDelegate> gestureRecognizeDelegate_;
    int animationState_ = kClosed;
    bool allowUserAnimation_ = true;
    // Whether the drag under way is passed on.
    bool passingDrag_ = false;
};
