/*
 * Shows a controller's view in a box beside a target rectangle, in a window of its own.
 * presentFromRect() tries the allowed arrow directions through place(), then builds the window or
 * reuses the one already up. A tap outside or a call to dismiss() fades the box out, and ended()
 * tears the window down and notifies the delegate and the handler. The window pointer and the
 * dismissing flag carry the state between these steps.
 */
#include "platform/ui/controllers/Popover.h"

#include <algorithm>
#include <optional>

#include "platform/ui/app/Device.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/views/MainThread.h"
#include "platform/ui/views/Window.h"

namespace ui {

namespace {

// Used when either side of the content's preferred size is zero or negative.
constexpr Size kDefaultSize{320, 480};

// The box for `arrow` next to `target` on `screen`; whether it fits without being moved.
std::pair<Rect, bool> place(ArrowDirection arrow, const Rect& target, Size size, const Rect& screen) {
    const double gap = Popover::kArrowLength;
    Rect box{0, 0, size.width, size.height};
    // The direction says where the arrow points, not where the box lies: ArrowUp puts the box
    // below the target, ArrowLeft to the right of it.
    switch (arrow) {
        case ArrowUp:
            box.origin = {target.midX() - size.width / 2, target.maxY() + gap};
            break;
        case ArrowDown:
            box.origin = {target.midX() - size.width / 2, target.minY() - gap - size.height};
            break;
        case ArrowLeft:
            box.origin = {target.maxX() + gap, target.midY() - size.height / 2};
            break;
        default:
            box.origin = {target.minX() - gap - size.width, target.midY() - size.height / 2};
            break;
    }
    const Rect inside =
        screen.inset({Popover::kMargin, Popover::kMargin, Popover::kMargin, Popover::kMargin});
    // Only the axis the arrow points along is tested. Moving the box on that axis could cover the
    // target, while sliding it along the other one does no harm.
    const bool acrossFits = arrow == ArrowUp || arrow == ArrowDown
                                ? box.minY() >= inside.minY() && box.maxY() <= inside.maxY()
                                : box.minX() >= inside.minX() && box.maxX() <= inside.maxX();
    // The inner max keeps the upper bound from falling below the lower one when the box is wider
    // than the space, which std::clamp does not allow.
    box.origin.x =
        std::clamp(box.origin.x, inside.minX(), std::max(inside.minX(), inside.maxX() - size.width));
    box.origin.y =
        std::clamp(box.origin.y, inside.minY(), std::max(inside.minY(), inside.maxY() - size.height));
    return {box, acrossFits};
}

}  // namespace

Popover::Popover(std::shared_ptr<ViewController> content) : content_(std::move(content)) {
    assertMainThread();
}

Popover::~Popover() {
    // The content hears that it left the screen; nobody else does.
    if (box_) box_->removeAllSubviews();
}

Rect Popover::frame() const {
    return box_ ? box_->frame() : Rect{};
}

void Popover::presentFromRect(const Rect& rect, View& view, unsigned arrowDirections, bool animated,
                              std::function<void()> completion) {
    assertMainThread();
    if (arrowDirections == 0) arrowDirections = ArrowAny;
    const Rect screen = Screen::main().bounds();
    // The target is turned into screen coordinates, since the popover's window covers the whole
    // screen.
    const Rect target{view.convertToScreen(rect.origin), rect.size};
    Size size = content_->preferredContentSize();
    if (size.width <= 0 || size.height <= 0) size = kDefaultSize;
    size = {std::min(size.width, screen.size.width - 2 * kMargin),
            std::min(size.height, screen.size.height - 2 * kMargin)};

    std::optional<std::pair<Rect, ArrowDirection>> chosen;
    for (ArrowDirection arrow : {ArrowUp, ArrowDown, ArrowLeft, ArrowRight}) {
        if (!(arrowDirections & arrow)) continue;
        auto [box, fits] = place(arrow, target, size, screen);
        // The first allowed direction is the fallback. With Up and Left allowed and only Left
        // fitting, Up is stored and then replaced by Left; if neither fits, Up stays with its box
        // pushed inside the margins.
        if (!chosen) chosen = {box, arrow};
        if (fits) {
            chosen = {box, arrow};
            break;
        }
    }
    arrow_ = chosen->second;
    dismissing_ = false;

    // While the popover is already up, a new call only moves the box, without a second appearance
    // transition or fade-in.
    const bool showing = window_ == nullptr;
    if (showing) {
        window_ = std::make_shared<Window>(screen, Window::Level::Presenter);
        auto outside = std::make_shared<Control>();
        outside->setTestId("popover.outside");
        outside->addTarget(TouchUpInside, [weak = weak_from_this()](Control&) {
            auto self = weak.lock();
            if (!self || !self->isVisible()) return;
            // Only this path sets the flag, so a dismissal made by code does not reach the
            // delegate.
            self->dismissedByUser_ = true;
            self->dismiss(true);
        });
        window_->addFillingSubview(outside);
        box_ = std::make_shared<View>();
        box_->setTestId("popover");
        box_->setBackgroundColor(Color::white());
        box_->setClipsToBounds(true);
        box_->layer().setCornerRadius(8);
        window_->addSubview(box_);
        content_->beginAppearanceTransition(true, animated);
    }
    box_->setFrame(chosen->first);
    box_->addFillingSubview(content_->view());
    window_->makeVisible();

    auto done = [weak = std::weak_ptr(content_), completion = std::move(completion)](bool) {
        if (auto content = weak.lock()) content->finishAppearing();
        if (completion) completion();
    };
    if (!animated || !showing) return done(true);
    box_->setAlpha(0);
    animate(
        kAnimationDuration, [&] { box_->setAlpha(1); }, std::move(done));
}

void Popover::dismiss(bool animated) {
    assertMainThread();
    // A repeated call during the fade is dropped, so the content hears its disappearance start
    // once.
    if (!window_ || dismissing_) return;
    dismissing_ = true;
    content_->beginAppearanceTransition(false, animated);
    auto ended = [weak = weak_from_this()](bool) {
        if (auto self = weak.lock()) self->ended();
    };
    if (!animated) return ended(true);
    animate(
        kAnimationDuration, [&] { box_->setAlpha(0); }, std::move(ended));
}

void Popover::ended() {
    if (!dismissing_) return;
    if (content_->isViewLoaded()) content_->viewIfLoaded()->removeFromSuperview();
    content_->finishDisappearing();
    // The window and box go before the callbacks, so a delegate or handler that presents again
    // starts with a new window.
    window_.reset();
    box_.reset();
    dismissing_ = false;
    auto self = shared_from_this();
    // Reading the flag also resets it, so it cannot carry over to the next dismissal.
    if (std::exchange(dismissedByUser_, false)) {
        delegate_.callOptional("popoverControllerDidDismissPopover:", &PopoverDelegate::popoverDidDismiss,
                               *this);
    }
    // Runs for every completed dismissal, by tap or by code. The copy lets the handler replace
    // dismissHandler_ while it is running.
    if (auto handler = dismissHandler_) handler();
}

}  // namespace ui
