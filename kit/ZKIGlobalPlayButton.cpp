/*
 * Builds the play control and keeps its images, ring animation and taps in step with one state
 * number. make() creates the object, loads the nib content that fills the weak outlets, then
 * applies the first state and subscribes to the interstitial notification. From then on setState()
 * swaps images and starts or stops the ring, while a tap goes through playButtonAction() to
 * analytics and the delegate. The animated_ flag records whether the ring's animation is
 * installed, and the start, stop and restart operations all depend on it.
 */
#include "kit/ZKIGlobalPlayButton.h"

#include "kit/InterstitialPause.h"
#include "kit/ZKIFeebackManager.h"
#include "platform/SharedFrom.h"
#include "platform/ui/controllers/Nib.h"
#include "platform/ui/resources/ImageCatalog.h"

namespace {

constexpr const char* kPlayImage = "global_player_play";
constexpr const char* kPauseImage = "global_player_pause";
constexpr const char* kRingImage = "global_player_loading";

// The player surfaces are dark: the images are drawn white.
ui::Image whiteImage(const char* name) {
    return ui::ImageCatalog::named(name).tinted(ui::Color::white());
}

}  // namespace

ZKIGlobalPlayButton::ZKIGlobalPlayButton(const ui::Rect& frame, std::string testId)
    : ui::View(frame), testId_(std::move(testId)) {
    // Reads the member, because the parameter has already been moved from.
    setTestId(testId_);
}

std::shared_ptr<ZKIGlobalPlayButton> ZKIGlobalPlayButton::make(const ui::Rect& frame, std::string testId) {
    auto button = std::make_shared<ZKIGlobalPlayButton>(frame, std::move(testId));
    // Loading waits until a shared_ptr owns the button: the nib takes a weak reference to it for
    // the tap target, which a constructor could not supply. The state comes after, since it draws
    // into outlets that are null until then.
    button->loadView();
    button->setState(kPlay);
    // The observer holds the button weakly; a strong capture would let the subscription keep alive
    // the button that stores its token.
    const std::weak_ptr weak(button);
    button->interstitialObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        kit::kInterstitialDidDisappearNotification, [weak](const platform::Notification&) {
            if (auto self = weak.lock()) self->restartState();
        });
    return button;
}

void ZKIGlobalPlayButton::registerScenes() {
    ui::Nib::registerNib(kNibName, [](ui::Responder* owner) {
        // The owner must be a ZKIGlobalPlayButton; another class makes this cast throw
        // std::bad_cast.
        auto& playButton = dynamic_cast<ZKIGlobalPlayButton&>(*owner);
        const auto& name = playButton.testId_;
        auto content = std::make_shared<ui::View>(ui::Rect{0, 0, 44, 44});
        content->setTestId(name + ".customView");
        content->setBackgroundColor(ui::Color::clear());

        // Each call adds its image above the earlier ones, so the order of calls is the stacking
        // order. The content owns the image, which lets the outlets be weak.
        const auto imageView = [&](const char* outlet) {
            auto image = std::make_shared<ui::ImageView>();
            image->setFrame(content->bounds());
            image->setTestId(name + outlet);
            image->setContentMode(ui::ContentMode::AspectFit);
            image->setUserInteractionEnabled(false);
            image->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
            content->addSubview(image);
            return image;
        };
        // The ring lies under the state image: it shows alone while loading.
        auto ring = imageView(".animationImageView");
        ring->setImage(whiteImage(kRingImage));
        playButton.animationImageView_ = ring;
        playButton.stateImageView_ = imageView(".stateImageView");

        auto button = std::make_shared<ui::Button>(content->bounds());
        button->setTestId(name + ".button");
        button->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
        button->addTarget(ui::TouchUpInside, platform::weakFrom(&playButton),
                          &ZKIGlobalPlayButton::playButtonAction);
        content->addSubview(button);
        playButton.button_ = button;
        return std::vector<std::shared_ptr<ui::View>>{content};
    });
}

void ZKIGlobalPlayButton::loadView() {
    customView_ = ui::Nib::loadLast<ui::View>(kNibName, this);
    // The nib's content is 44 points square; in a 60 by 60 button this stretches it to 60 by 60,
    // and the flexible masks carry the images and the tap button along.
    customView_->setFrame({{0, 0}, bounds().size});
    addSubview(customView_);
}

// An unknown number is stored but changes nothing on screen: after setState(7), state() answers 7
// while the previous image and ring stay.
void ZKIGlobalPlayButton::setState(int state) {
    state_ = state;
    switch (state) {
        case kPlay:
            stopButtonAnimation();
            showStateImage(kPlayImage);
            return;
        case kPause:
            stopButtonAnimation();
            showStateImage(kPauseImage);
            return;
        case kLoading:
            startButtonAnimation();
            showStateImage(kPauseImage);
            // Must follow showStateImage(), which unhides the image. The ring is then seen alone,
            // with the pause image already set beneath the hiding.
            if (auto image = stateImageView()) image->setHidden(true);
            return;
        default:
            return;
    }
}

void ZKIGlobalPlayButton::showStateImage(const char* name) {
    if (auto image = stateImageView()) {
        image->setHidden(false);
        image->setImage(whiteImage(name));
    }
}

void ZKIGlobalPlayButton::startButtonAnimation() {
    const auto ring = animationImageView();
    // Without a ring the flag stays false, so a later call can still install the animation.
    if (animated_ || !ring) return;
    // Cumulative makes each repeat start at the angle where the last one ended; otherwise the ring
    // would jump back every 0.1 s.
    ring->layer().addAnimation(kRotationAnimationKey, {.keyPath = kRotationKeyPath,
                                                       .by = std::nullopt,
                                                       .to = kRotationStep,
                                                       .duration = kRotationStepDuration,
                                                       .cumulative = true,
                                                       .repeatForever = true});
    animated_ = true;
}

void ZKIGlobalPlayButton::stopButtonAnimation() {
    if (auto ring = animationImageView()) ring->layer().removeAllAnimations();
    // Cleared even without a ring, or the next start would return early.
    animated_ = false;
}

void ZKIGlobalPlayButton::restartState() {
    if (state_ != kLoading) return;
    // The stop is needed first: with animated_ still true, the start would do nothing.
    stopButtonAnimation();
    startButtonAnimation();
}

void ZKIGlobalPlayButton::enableButton() {
    setAlpha(1.0);
    if (auto tap = button()) tap->setEnabled(true);
}

void ZKIGlobalPlayButton::disableButton() {
    // Only the dimming and the taps change; a loading ring keeps turning.
    setAlpha(kDisabledAlpha);
    if (auto tap = button()) tap->setEnabled(false);
}

void ZKIGlobalPlayButton::playButtonAction() {
    // The initial type, 0, matches neither branch, so such a tap goes to the delegate unreported.
    if (type_ == kMiniPlayer) {
        ZKIFeebackManager::sendReportPlayerMinimized(ZKIFeebackManager::kClickedPlayButton);
    } else if (type_ == kDetailPlayer) {
        ZKIFeebackManager::sendReportPlayerDetail(ZKIFeebackManager::kClickedPlayButton);
    }
    delegate_.callOptional(ZKIGlobalPlayButtonDelegate::kPlayButtonDidPressSelector,
                           &ZKIGlobalPlayButtonDelegate::playButtonDidPress);
}
