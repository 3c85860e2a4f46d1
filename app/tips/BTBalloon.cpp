/*
 * Builds and places a balloon with an optional image, a text and an optional button, whose arrow
 * points at a given view. updateTitle lays out the content and sets the height, anchorToView uses
 * that height to choose a side and a position, and the show and hide methods only change the
 * opacity. Call them in that order: new content changes the height but neither moves the balloon
 * nor adjusts the arrow. Four stored constraints carry the arrow's side and offset between setUp,
 * setArrowDirection and anchorToView.
 */
#include "app/tips/BTBalloon.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/SharedFrom.h"
#include "platform/ui/app/AppDelegate.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/input/TapGestureRecognizer.h"
#include "platform/ui/resources/Appearance.h"

namespace {

constexpr double kBodyAlpha = 0.85;
constexpr double kDefaultFontSize = 16;

// Null when there is no application or no delegate. The balloon is then still made, but it is
// added to no window and anchorToView returns at once.
std::shared_ptr<ui::Window> applicationWindow() {
    const auto application = ui::Application::shared();
    return application && application->delegate() ? application->delegate()->window() : nullptr;
}

ui::Color colorOr(const char* key, ui::Color fallback) {
    return ui::Appearance::color(key).value_or(fallback);
}

ui::Font fontOr(const char* key, ui::Font fallback) {
    return ui::Appearance::font(key).value_or(std::move(fallback));
}

// Works on a copy of the list, since removing a pin changes the view's own list during the loop.
void removeAllPins(ui::View& view) {
    const auto pins = view.pins();
    for (const auto& pin : pins) view.removePin(*pin);
}

// Pins `view` across `body` with the padding on both sides.
void pinAcross(ui::View& view) {
    view.pin(ui::Edge::Leading, BTBalloon::kPadding);
    view.pin(ui::Edge::Trailing, BTBalloon::kPadding);
}

}  // namespace

std::shared_ptr<BTBalloon> BTBalloon::sharedInstance() {
    return platform::SharedInstance<BTBalloon>::get([] { return create(applicationWindow()); });
}

// setUp is separate from the constructor because it hands out weak references to the balloon,
// which exist only once a shared pointer owns it.
std::shared_ptr<BTBalloon> BTBalloon::create(const std::shared_ptr<ui::Window>& window) {
    auto balloon = std::make_shared<BTBalloon>(window);
    balloon->setUp();
    if (window) window->addSubview(balloon);
    return balloon;
}

// The appearance values are read here once, each with a fallback, so a later change to the
// appearance does not reach an existing balloon. The opacity starts at 0, which keeps the balloon
// invisible until it is shown.
BTBalloon::BTBalloon(const std::shared_ptr<ui::Window>& window)
    : ui::View(ui::Rect{0, 0, kWidth, kInitialHeight}),
      window_(window),
      balloonView_(std::make_shared<ui::View>(ui::Rect{0, 0, kWidth, kInitialHeight})),
      arrowView_(std::make_shared<BTBalloonArrow>()),
      buttonFont_(fontOr(kButtonFontKey, {"System", kDefaultFontSize})),
      buttonTextColor_(colorOr(kButtonTextColorKey, ui::Color::white())),
      buttonBackgroundColor_(colorOr(kButtonBackgroundColorKey, ui::Color::rgb255(0, 122, 255))),
      balloonBackgroundColor_(colorOr(kBalloonBackgroundColorKey, ui::Color{0, 0, 0, kBodyAlpha})),
      textFont_(fontOr(kTextFontKey, {"System", kDefaultFontSize})),
      textColor_(colorOr(kTextColorKey, ui::Color::white())) {
    setTestId("balloon");
    setBackgroundColor(ui::Color::clear());
    setAlpha(0);
}

void BTBalloon::setUp() {
    balloonView_->setTestId("balloon.body");
    balloonView_->setBackgroundColor(balloonBackgroundColor_);
    addSubview(balloonView_);
    balloonView_->pin(ui::Edge::Leading);
    balloonView_->pin(ui::Edge::Trailing);
    // The body leaves a strip as high as the arrow free at its top, and none at its bottom. This
    // is the state for an arrow pointing up; setArrowDirection moves the strip to the other end.
    topConstraint_ = balloonView_->pin(ui::Edge::Top, BTBalloonArrow::kHeight);
    topConstraint_->setIdentifier("balloon.top");
    bottomConstraint_ = balloonView_->pin(ui::Edge::Bottom);
    bottomConstraint_->setIdentifier("balloon.bottom");

    arrowView_->setFillColour(balloonBackgroundColor_);
    addSubview(arrowView_);
    arrowHorizontalConstraint_ = arrowView_->pin(ui::Edge::Leading);
    arrowHorizontalConstraint_->setIdentifier("balloon.arrowHorizontal");
    arrowTopConstraint_ = arrowView_->pin(ui::Edge::Top);
    arrowTopConstraint_->setIdentifier("balloon.arrowTop");
    arrowView_->pin(ui::Edge::Width, BTBalloonArrow::kWidth);
    arrowView_->pin(ui::Edge::Height, BTBalloonArrow::kHeight);
    layoutIfNeeded();

    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    // The target is weak because the balloon owns the body, which owns the recogniser; a strong
    // reference would close a cycle. Only the body listens, so a tap on the arrow does not hide
    // the balloon.
    tap->addTarget(platform::weakFrom(this), &BTBalloon::bodyTapped);
    balloonView_->addGestureRecognizer(std::move(tap));
}

// Body and arrow are separate views that must look like one shape, so both take the colour.
void BTBalloon::setBalloonBackgroundColor(ui::Color color) {
    balloonBackgroundColor_ = color;
    balloonView_->setBackgroundColor(color);
    arrowView_->setFillColour(color);
}

void BTBalloon::updateTitle(const std::string& title, const ui::Image& image,
                            const std::optional<std::string>& buttonTitle, Callback callback) {
    // The old callback goes first, so it cannot outlive its button. When no button title is given,
    // the new callback is not stored either.
    callbackBlock_ = nullptr;
    // The part views are reused between calls. All are taken out with their pins, because a part
    // absent this time must disappear and old pins would conflict with the new ones.
    for (const auto& part :
         {std::static_pointer_cast<ui::View>(label_), std::static_pointer_cast<ui::View>(button_),
          std::static_pointer_cast<ui::View>(imageView_)}) {
        if (!part) continue;
        part->removeFromSuperview();
        removeAllPins(*part);
    }

    const double width = frame().size.width;
    const double inner = width - 2 * kPadding;
    // Running height of the body: padding above each part and one more below the last. With a
    // padding of 10, an image of 100, a text of 40 and a button of 44 it ends at 10 + 110 + 40 +
    // 54 + 10 = 224, before the arrow is added.
    double height = kPadding;

    if (image) {
        if (!imageView_) {
            imageView_ = std::make_shared<ui::ImageView>();
            imageView_->setTestId("balloon.image");
            imageView_->setContentMode(ui::ContentMode::AspectFit);
            imageView_->setBackgroundColor(ui::Color::clear());
        }
        imageView_->setImage(image);
        const double imageHeight = imageView_->sizeThatFits({inner, 0}).height;
        balloonView_->addSubview(imageView_);
        pinAcross(*imageView_);
        imageView_->pin(ui::Edge::Top, kPadding);
        imageView_->pin(ui::Edge::Height, imageHeight);
        height += imageHeight + kPadding;
    }

    if (!label_) {
        label_ = std::make_shared<ui::Label>();
        label_->setTestId("balloon.label");
        label_->setNumberOfLines(0);
        label_->setAlignment(ui::TextAlignment::Center);
    }
    label_->setTextColor(textColor_);
    label_->setFont(textFont_);
    label_->setPreferredMaxWidth(inner);
    label_->setText(title);
    // Measured with unlimited height at the width the label will have, so that every wrapped line
    // counts; the result is then pinned as its height.
    const double labelHeight = label_->sizeThatFits({inner, std::numeric_limits<double>::infinity()}).height;
    balloonView_->addSubview(label_);
    pinAcross(*label_);
    // Tests the image, not imageView_, which may remain from an earlier call while being outside
    // the body.
    if (image) {
        label_->pin(ui::Edge::Top, imageView_, ui::Edge::Bottom, kPadding);
    } else {
        label_->pin(ui::Edge::Top, kPadding);
    }
    label_->pin(ui::Edge::Height, labelHeight);
    height += labelHeight;

    if (buttonTitle) {
        callbackBlock_ = std::move(callback);
        if (!button_) {
            button_ = std::make_shared<ui::Button>();
            button_->setTestId("balloon.button");
            // Added only when the button is made; adding it on each reuse would run the callback
            // several times per press.
            button_->addTarget(ui::TouchUpInside, platform::weakFrom(this), &BTBalloon::buttonPressed);
        }
        button_->setBackgroundColor(buttonBackgroundColor_);
        button_->titleLabel().setFont(buttonFont_);
        button_->setTitleColor(buttonTextColor_);
        button_->setTitle(*buttonTitle);
        const double buttonHeight = button_->sizeThatFits({inner, 0}).height;
        balloonView_->addSubview(button_);
        pinAcross(*button_);
        button_->pin(ui::Edge::Top, label_, ui::Edge::Bottom, kPadding);
        button_->pin(ui::Edge::Height, buttonHeight);
        height += kPadding + buttonHeight;
    }
    height += kPadding;

    auto resized = frame();
    // The frame covers the body and the arrow's strip, so the arrow's height is added to the
    // content's.
    resized.size.height = std::round(height + BTBalloonArrow::kHeight);
    setFrame(resized);
    layoutIfNeeded();
}

// Works in window coordinates, because the view may sit deep in another hierarchy; a view without
// a superview has its frame taken as it stands.
void BTBalloon::anchorToView(const ui::View& view) {
    const auto window = window_.lock();
    if (!window) return;
    const auto superview = view.superview();
    const ui::Rect anchor = superview ? superview->convert(view.frame(), window.get()) : view.frame();
    const ui::Point centre = superview ? superview->convert(view.center(), window.get()) : view.center();
    const ui::Size room = window->bounds().size;

    ui::Rect placed = frame();
    const double w = placed.size.width;
    const double h = placed.size.height;
    const double above = anchor.minY();
    const double below = room.height - (above + view.frame().size.height);
    int direction = BTBalloonArrow::kDirectionUp;
    // Below is preferred; above is used only when the balloon does not fit below but does fit
    // above. In a window 800 high with the anchor from 700 to 740, 60 remain below: a balloon of
    // 120 goes above at y 580, while one of 720 fits neither side and is placed below, cut to 60.
    if (h > below && h <= above) {
        placed.origin.y = anchor.minY() - h;
        direction = BTBalloonArrow::kDirectionDown;
    } else {
        placed.origin.y = anchor.maxY();
        // An anchor lower than the window's bottom leaves no room at all, never less.
        if (h > below) placed.size.height = std::max(0.0, below);
    }
    // Centred on the anchor, then kept a padding away from the window's sides; the left limit is
    // applied last and wins when the balloon is too wide. With a width of 200, a padding of 10 and
    // a window of 320, an anchor centred at 300 asks for 200 and gets 110.
    placed.origin.x = std::max(kPadding, std::min(anchor.midX() - w / 2, room.width - w - kPadding));
    placed = {std::round(placed.origin.x), std::round(placed.origin.y), std::round(placed.size.width),
              std::round(placed.size.height)};
    setFrame(placed);

    // Must follow setFrame, since the arrow's offset is computed from the new height.
    setArrowDirection(direction);
    const double bodyWidth = placed.size.width;
    // The anchor's centre in the balloon's own coordinates, less half the arrow. Continuing the
    // example with an arrow 20 wide: 300 - 10 - 110 = 180, which is also the upper limit, 200 -
    // 20. The inner max keeps that limit from falling below 0, as std::clamp requires ordered
    // bounds.
    const double arrowX = centre.x - BTBalloonArrow::kWidth / 2 - placed.origin.x;
    arrowHorizontalConstraint_->setConstant(
        std::clamp(arrowX, 0.0, std::max(0.0, bodyWidth - BTBalloonArrow::kWidth)));
    layoutIfNeeded();
}

// Moves the free strip and the arrow together, so that they stay at the same end. For an arrow
// pointing down the offset depends on the current height, so it has to be set again whenever the
// height changes.
void BTBalloon::setArrowDirection(int direction) {
    const double height = frame().size.height;
    if (direction == BTBalloonArrow::kDirectionUp) {
        topConstraint_->setConstant(BTBalloonArrow::kHeight);
        bottomConstraint_->setConstant(0);
        arrowTopConstraint_->setConstant(0);
    } else {
        topConstraint_->setConstant(0);
        bottomConstraint_->setConstant(BTBalloonArrow::kHeight);
        arrowTopConstraint_->setConstant(height - BTBalloonArrow::kHeight);
    }
    arrowView_->setDirection(direction);
}

void BTBalloon::showWithAnimation(bool animated) {
    // Views added to the window since the last showing would cover the balloon. It is raised only
    // while the window is still its direct parent.
    if (const auto window = window_.lock(); window && superview() == window)
        window->bringSubviewToFront(*this);
    fade(1, animated);
}

void BTBalloon::hideWithAnimation(bool animated) {
    fade(0, animated);
}

// Starting from the current state lets a show interrupt a running hide without a jump in opacity.
// Hiding does not remove the balloon from its window, so it can be shown again.
void BTBalloon::fade(double alpha, bool animated) {
    ui::animate({.duration = animated ? kFadeDuration : 0, .options = ui::BeginFromCurrentState},
                [&] { setAlpha(alpha); });
}

void BTBalloon::bodyTapped(ui::GestureRecognizer&) {
    hideWithAnimation(true);
}

void BTBalloon::buttonPressed() {
    // The button object survives an update that shows no button, so its place in the body is
    // checked as well as the callback. A press does not itself hide the balloon; that is left to
    // the callback.
    if (button_ && button_->superview() == balloonView_ && callbackBlock_) callbackBlock_();
}
