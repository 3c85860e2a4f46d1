#pragma once
// The circular play control of every player surface: a play image, a pause image or a turning
// "loading" ring, dimmed while there is nothing to play. A tap is reported to analytics by where the
// button sits (type: 1 the mini player, 2 the full player, anything else reports nothing) and then
// handed to the delegate, when it implements "playButtonDidPress".
//
// States (setState): 0 play, 1 pause, 2 loading, each applied again however often it is set. The
// ring's animation (a fifth of a turn every 0.1 s, cumulative, without end) is installed once, however
// often the loading state repeats; an interstitial that disappears while loading
// (kInterstitialDidDisappearNotification, InterstitialPause.h) installs it afresh.
//
// The content comes from the nib "ZKIGlobalPlayButton" (registerScenes(), called by registerKitScenes()):
// the ring under the state image, both white, and a transparent button over both that takes the taps.
// Test ids: "<testId>" for the control, "<testId>.customView", "<testId>.stateImageView",
// "<testId>.animationImageView" and "<testId>.button".
//
// Made with make(). Main thread only. Nothing throws but std::bad_alloc and what the nib registry throws
// when the nib is not registered.

#include <memory>
#include <string>

#include "platform/Protocol.h"
#include "platform/WeakDelegate.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/View.h"

class ZKIGlobalPlayButtonDelegate : public platform::Protocol {
public:
    static constexpr const char* kPlayButtonDidPressSelector = "playButtonDidPress";

    // Optional.
    virtual void playButtonDidPress() {}
};

class ZKIGlobalPlayButton : public ui::View {
public:
    static constexpr const char* kNibName = "ZKIGlobalPlayButton";
    enum State : int { kPlay = 0, kPause = 1, kLoading = 2 };
    enum Type : int { kMiniPlayer = 1, kDetailPlayer = 2 };
    static constexpr const char* kRotationAnimationKey = "rotationAnimation";
    static constexpr const char* kRotationKeyPath = "transform.rotation.z";
    // A fifth of a turn every 0.1 s: one turn a second.
    static constexpr double kRotationStep = 0.6283185;
    static constexpr double kRotationStepDuration = 0.1;
    static constexpr double kDisabledAlpha = 0.7;

    // For make() only.
    ZKIGlobalPlayButton(const ui::Rect& frame, std::string testId);
    // A button `frame` big with its content loaded, in the play state, listening for interstitials.
    static std::shared_ptr<ZKIGlobalPlayButton> make(const ui::Rect& frame, std::string testId);

    static void registerScenes();

    const std::shared_ptr<ui::View>& customView() const { return customView_; }
    std::shared_ptr<ui::ImageView> stateImageView() const { return stateImageView_.lock(); }
    std::shared_ptr<ui::ImageView> animationImageView() const { return animationImageView_.lock(); }
    std::shared_ptr<ui::Button> button() const { return button_.lock(); }

    int state() const { return state_; }
    void setState(int state);
    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    bool animated() const { return animated_; }
    void setDelegate(platform::WeakDelegate<ZKIGlobalPlayButtonDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    void startButtonAnimation();
    void stopButtonAnimation();
    // The ring turns again when the state is loading.
    void restartState();
    void enableButton();
    void disableButton();
    // The tap: its report, then the delegate's playButtonDidPress.
    void playButtonAction();

private:
    void loadView();
    void showStateImage(const char* name);

    std::string testId_;
    std::shared_ptr<ui::View> customView_;
    std::weak_ptr<ui::ImageView> stateImageView_;
    std::weak_ptr<ui::ImageView> animationImageView_;
    std::weak_ptr<ui::Button> button_;
    int state_ = kPlay;
    int type_ = 0;
    bool animated_ = false;
    platform::WeakDelegate<ZKIGlobalPlayButtonDelegate> delegate_;
    platform::NotificationCenter::Token interstitialObserver_;
};
