#pragma once
// The first-use tip balloon: one view over the application's window (the application delegate's,
// taken when the balloon is made), a body with a text, an optional image above it and an optional
// button below it, and an arrow (BTBalloonArrow) on the body's top or bottom edge that points at a
// view. Between tips it stays in the window, transparent, which lets touches through.
//
//     auto balloon = BTBalloon::sharedInstance();          // made on first use, alpha 0
//     balloon->updateTitle(ui::L("tutorial_main_menu"), ui::ImageCatalog::named("TapGesture"));
//     balloon->anchorToView(menuButton);                   // below it, the arrow up, or above it
//     balloon->showWithAnimation(true);                    // fades in over kFadeDuration
//
// updateTitle() lays the body out with kPadding around and between its parts (the text wraps at
// the balloon's width less the padding) and gives the balloon the height they need plus the
// arrow's; the width stays. anchorToView() puts the balloon below the view, or above it when only
// there it fits, at least kPadding from the window's sides; when it fits neither way it goes below,
// cut to the room left. The arrow stands over the view's centre as far as the body's width lets it.
// A tap on the body hides the balloon with animation; the button runs the callback given with it.
//
// Look: each style value is read when a balloon is made from the appearance default
// "BTBalloon.<value>" (ui::Appearance: kTextFontKey...), else it is the built-in one: a 16-point
// system font for text and button, white text, white button titles on a blue button, and a black
// body at alpha 0.85. The setters change what the next updateTitle() uses; the body's colour is
// also the arrow's and changes both at once.
//
// Test ids: "balloon", "balloon.body", "balloon.arrow", "balloon.label", "balloon.image",
// "balloon.button"; pins "balloon.arrowHorizontal", "balloon.arrowTop", "balloon.top",
// "balloon.bottom".
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/tips/BTBalloonArrow.h"
#include "platform/SharedInstance.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/input/GestureRecognizer.h"
#include "platform/ui/resources/Image.h"
#include "platform/ui/views/Constraint.h"
#include "platform/ui/views/Font.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

class BTBalloon : public ui::View {
public:
    static constexpr double kWidth = 280;
    static constexpr double kInitialHeight = 200;
    static constexpr double kPadding = 10;
    static constexpr double kFadeDuration = 0.3;

    static constexpr const char* kButtonFontKey = "BTBalloon.buttonFont";
    static constexpr const char* kButtonTextColorKey = "BTBalloon.buttonTextColor";
    static constexpr const char* kButtonBackgroundColorKey = "BTBalloon.buttonBackgroundColor";
    static constexpr const char* kBalloonBackgroundColorKey = "BTBalloon.balloonBackgroundColor";
    static constexpr const char* kTextFontKey = "BTBalloon.textFont";
    static constexpr const char* kTextColorKey = "BTBalloon.textColor";

    using Callback = std::function<void()>;

    // The one balloon, made on first use in the application delegate's window (in none when there is
    // no application yet).
    static std::shared_ptr<BTBalloon> sharedInstance();
    using ScopedSharedInstanceForTesting = platform::SharedInstance<BTBalloon>::ScopedReplacement;
    // A balloon in `window` (none: in no window), kWidth x kInitialHeight at its origin, transparent.
    static std::shared_ptr<BTBalloon> create(const std::shared_ptr<ui::Window>& window);

    // For create() only.
    explicit BTBalloon(const std::shared_ptr<ui::Window>& window);

    // The body's content: `title`, `image` above it when there is one, and a button titled
    // `buttonTitle` below it that runs `callback`; then the balloon's height.
    void updateTitle(const std::string& title, const ui::Image& image = {},
                     const std::optional<std::string>& buttonTitle = std::nullopt,
                     Callback callback = nullptr);
    // Places the balloon and its arrow for `view` (see above); nothing without a window.
    void anchorToView(const ui::View& view);
    void showWithAnimation(bool animated);
    void hideWithAnimation(bool animated);

    const std::shared_ptr<ui::View>& balloonView() const { return balloonView_; }
    const std::shared_ptr<BTBalloonArrow>& arrowView() const { return arrowView_; }
    // Made on first use.
    const std::shared_ptr<ui::Label>& label() const { return label_; }
    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::Button>& button() const { return button_; }
    const std::shared_ptr<ui::Constraint>& arrowHorizontalConstraint() const {
        return arrowHorizontalConstraint_;
    }
    const std::shared_ptr<ui::Constraint>& arrowTopConstraint() const { return arrowTopConstraint_; }
    const std::shared_ptr<ui::Constraint>& topConstraint() const { return topConstraint_; }
    const std::shared_ptr<ui::Constraint>& bottomConstraint() const { return bottomConstraint_; }

    const ui::Font& buttonFont() const { return buttonFont_; }
    void setButtonFont(ui::Font font) { buttonFont_ = std::move(font); }
    ui::Color buttonTextColor() const { return buttonTextColor_; }
    void setButtonTextColor(ui::Color color) { buttonTextColor_ = color; }
    ui::Color buttonBackgroundColor() const { return buttonBackgroundColor_; }
    void setButtonBackgroundColor(ui::Color color) { buttonBackgroundColor_ = color; }
    ui::Color balloonBackgroundColor() const { return balloonBackgroundColor_; }
    void setBalloonBackgroundColor(ui::Color color);
    const ui::Font& textFont() const { return textFont_; }
    void setTextFont(ui::Font font) { textFont_ = std::move(font); }
    ui::Color textColor() const { return textColor_; }
    void setTextColor(ui::Color color) { textColor_ = color; }

private:
    // The body and the arrow, pinned, and the body's tap: once the balloon is owned, so that its
    // subviews know their superview.
    void setUp();
    // Up: the arrow on the body's top edge; down: on its bottom edge.
    void setArrowDirection(int direction);
    void fade(double alpha, bool animated);
    void bodyTapped(ui::GestureRecognizer& recognizer);
    void buttonPressed();

    std::weak_ptr<ui::Window> window_;
    std::shared_ptr<ui::View> balloonView_;
    std::shared_ptr<BTBalloonArrow> arrowView_;
    std::shared_ptr<ui::Label> label_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Button> button_;
    std::shared_ptr<ui::Constraint> arrowHorizontalConstraint_;
    std::shared_ptr<ui::Constraint> arrowTopConstraint_;
    std::shared_ptr<ui::Constraint> topConstraint_;
    std::shared_ptr<ui::Constraint> bottomConstraint_;
    Callback callbackBlock_;

    ui::Font buttonFont_;
    ui::Color buttonTextColor_;
    ui::Color buttonBackgroundColor_;
    ui::Color balloonBackgroundColor_;
    ui::Font textFont_;
    ui::Color textColor_;
};
