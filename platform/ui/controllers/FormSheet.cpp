/*
 * Puts a controller's view in a sheet inside a window of its own and takes it down again.
 * present() builds the window, dimmed background and sheet, adds the sheet to a static list that
 * keeps it alive, and starts the content's appearance transition. dismiss() starts the opposite
 * transition, and ended() then does the teardown, gives key status back and runs the callbacks.
 * Both animations and the keyboard handlers take their frames from restingFrame() and
 * offscreenFrame(), so placement is worked out in one place. The window pointer and the dismissing
 * flag together tell whether a sheet is up, leaving or gone.
 */
#include "platform/ui/controllers/FormSheet.h"

#include <algorithm>

#include "platform/notifications/ApplicationNotifications.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/MainThread.h"
#include "platform/ui/views/Window.h"

namespace ui {

namespace {

// This opacity is part of the background's colour; the animations run the view's own alpha between
// 0 and 1 on top of it.
constexpr double kFormSheetDimAlpha = 0.4;

// Holds strong references in order of presentation, so a caller may drop its own pointer while the
// sheet is up. ended() and dismissAll() take sheets out.
std::vector<std::shared_ptr<FormSheet>>& shownSheets() {
    static std::vector<std::shared_ptr<FormSheet>> sheets;
    return sheets;
}

}  // namespace

FormSheet::FormSheet(std::shared_ptr<ViewController> content, Size size)
    : presentedFormSheetSize(size), content_(std::move(content)) {
    assertMainThread();
}

FormSheet::~FormSheet() = default;

Rect FormSheet::frame() const {
    return sheet_ ? sheet_->frame() : Rect{};
}

// With a 320 by 340 sheet on a 1024 by 768 screen, x is 352 and y is 66, or 214 when centred. A
// keyboard 352 high leaves 416 above it, so CenterVertically gives y 38 and AboveKeyboard gives
// 76.
Rect FormSheet::restingFrame(double keyboardHeight) const {
    const Rect screen = Screen::main().bounds();
    const Size size = presentedFormSheetSize;
    const double x = (screen.size.width - size.width) / 2;
    double y = shouldCenterVertically ? (screen.size.height - size.height) / 2 : portraitTopInset;
    if (keyboardHeight > 0) {
        const double above = screen.size.height - keyboardHeight;
        switch (movementWhenKeyboardAppears) {
            case KeyboardMovement::DoNothing:
                break;
            case KeyboardMovement::CenterVertically:
                y = (above - size.height) / 2;
                break;
            case KeyboardMovement::MoveToTop:
                y = Device::kStatusBarHeight;
                break;
            case KeyboardMovement::AboveKeyboard:
                y = above - size.height;
                break;
        }
        // A sheet taller than the space left would get a negative y: 416 - 500 is -84. The top
        // edge stops at the status bar instead, and the bottom may run under the keyboard.
        y = std::max(y, Device::kStatusBarHeight);
    }
    return {x, y, size.width, size.height};
}

// Shifts the resting frame just far enough to clear one screen edge. From y 66 and height 340,
// SlideFromTop moves it up by 406 to y -340, so its bottom edge lies at 0. Fade and None keep the
// resting frame.
Rect FormSheet::offscreenFrame() const {
    const Rect screen = Screen::main().bounds();
    const Rect rest = restingFrame(0);
    switch (transitionStyle) {
        case TransitionStyle::SlideFromTop:
            return rest.offsetBy(0, -rest.maxY());
        case TransitionStyle::SlideFromBottom:
            return rest.offsetBy(0, screen.size.height - rest.minY());
        case TransitionStyle::SlideFromLeft:
            return rest.offsetBy(-rest.maxX(), 0);
        case TransitionStyle::SlideFromRight:
            return rest.offsetBy(screen.size.width - rest.minX(), 0);
        default:
            return rest;
    }
}

void FormSheet::present(ViewController* from, bool animated, std::function<void()> completion) {
    assertMainThread();
    if (window_) return;
    // The sheet must already be owned by a shared_ptr, else this throws std::bad_weak_ptr before
    // any state has changed.
    auto self = shared_from_this();
    presenting_ = from ? from->weak_from_this() : std::weak_ptr<ViewController>();
    // Read before the new window becomes key, since ended() hands key status back to this one.
    previousKeyWindow_ = Window::keyWindow();
    animated = animated && transitionStyle != TransitionStyle::None;
    const Rect screen = Screen::main().bounds();

    window_ = std::make_shared<Window>(screen, Window::Level::Presenter);
    dim_ = std::make_shared<Control>();
    dim_->setTestId("sheet.dim");
    dim_->setBackgroundColor(Color{0, 0, 0, kFormSheetDimAlpha});
    // The sheet owns the background and so this handler; a strong capture would be a cycle that
    // keeps both alive.
    dim_->addTarget(TouchUpInside, [weak = weak_from_this()](Control&) {
        auto sheet = weak.lock();
        if (sheet && sheet->shouldDismissOnBackgroundViewTap) sheet->dismiss(true);
    });
    window_->addFillingSubview(dim_);
    sheet_ = std::make_shared<View>(animated ? offscreenFrame() : restingFrame(0));
    sheet_->setTestId("sheet");
    sheet_->setBackgroundColor(Color::white());
    Shadow shadow;
    shadow.opacity = shadowOpacity;
    shadow.radius = shadowRadius;
    sheet_->layer().setShadow(shadow);
    window_->addSubview(sheet_);
    shownSheets().push_back(self);

    auto& centre = platform::NotificationCenter::defaultCenter();
    keyboardObservers_.push_back(centre.addObserver(
        platform::kKeyboardWillShowNotification,
        [weak = weak_from_this()](const platform::Notification& note) {
            auto sheet = weak.lock();
            const auto& info = note.userInfo;
            const auto key = platform::kKeyboardHeightUserInfoKey;
            // The height comes from loosely typed user info, so a missing or non-numeric value is
            // ignored rather than thrown on.
            if (!sheet || !info.is_object() || !info.contains(key) || !info[key].is_number()) {
                return;
            }
            sheet->keyboardMoved(info[key].get<double>());
        }));
    keyboardObservers_.push_back(centre.addObserver(platform::kKeyboardWillHideNotification,
                                                    [weak = weak_from_this()](const platform::Notification&) {
                                                        if (auto sheet = weak.lock()) sheet->keyboardMoved(0);
                                                    }));

    // The content is told it will appear before its view enters the window; finishAppearing()
    // follows in done, after the animation or at once without one.
    content_->beginAppearanceTransition(true, animated);
    sheet_->addFillingSubview(content_->view());
    window_->makeKeyAndVisible();

    auto done = [weak = std::weak_ptr(content_), completion = std::move(completion)](bool) {
        if (auto content = weak.lock()) content->finishAppearing();
        if (completion) completion();
    };
    if (!animated) return done(true);
    dim_->setAlpha(0);
    if (transitionStyle == TransitionStyle::Fade) sheet_->setAlpha(0);
    animate(
        kAnimationDuration,
        [&] {
            dim_->setAlpha(1);
            sheet_->setAlpha(1);
            sheet_->setFrame(restingFrame(0));
        },
        std::move(done));
}

// Height 0 means the keyboard has gone and yields the resting place again. The lambda captures
// height by reference, so it relies on animate() running the changes before it returns.
void FormSheet::keyboardMoved(double height) {
    if (!isPresented() || movementWhenKeyboardAppears == KeyboardMovement::DoNothing) return;
    animate(0.25, [&] { sheet_->setFrame(restingFrame(height)); });
}

void FormSheet::dismiss(bool animated, std::function<void()> completion) {
    assertMainThread();
    // Queued before the check below, so a second call during a running dismissal still gets its
    // completion run by the same ended().
    if (completion) dismissCompletions_.push_back(std::move(completion));
    if (!window_ || dismissing_) return;
    dismissing_ = true;
    keyboardObservers_.clear();
    animated = animated && transitionStyle != TransitionStyle::None;
    content_->beginAppearanceTransition(false, animated);
    auto ended = [weak = weak_from_this()](bool) {
        if (auto sheet = weak.lock()) sheet->ended();
    };
    if (!animated) return ended(true);
    animate(
        kAnimationDuration,
        [&] {
            dim_->setAlpha(0);
            if (transitionStyle == TransitionStyle::Fade) sheet_->setAlpha(0);
            sheet_->setFrame(offscreenFrame());
        },
        std::move(ended));
}

void FormSheet::ended() {
    if (!dismissing_) return;
    // Erasing the sheet from the list may drop its last other owner, so this reference keeps it
    // alive through the callbacks.
    auto self = shared_from_this();
    if (content_->isViewLoaded()) content_->viewIfLoaded()->removeFromSuperview();
    content_->finishDisappearing();
    window_.reset();
    dim_.reset();
    sheet_.reset();
    // State is cleared before any callback runs, so didDismissHandler can present the same sheet
    // again.
    dismissing_ = false;
    std::erase(shownSheets(), self);
    if (auto previous = previousKeyWindow_.lock(); previous && !previous->isHidden())
        previous->makeKeyWindow();
    if (didDismissHandler) didDismissHandler(*this);
    // The list is swapped out first, so a completion that calls dismiss() does not change the
    // vector being walked.
    for (const auto& completion : std::exchange(dismissCompletions_, {})) completion();
}

std::shared_ptr<FormSheet> FormSheet::containing(const ViewController& controller) {
    // Climbs from the controller through its parents, so a screen inside a navigation controller
    // finds the sheet whose content is that navigation controller. The nearest match wins.
    for (auto current = std::const_pointer_cast<ViewController>(controller.shared_from_this()); current;
         current = current->parent()) {
        for (const auto& sheet : shownSheets()) {
            if (sheet->content_ == current) return sheet;
        }
    }
    return nullptr;
}

std::vector<std::shared_ptr<FormSheet>> FormSheet::presentedSheets() {
    // Returns a copy, so a caller can dismiss sheets while looping over it.
    return shownSheets();
}

void FormSheet::dismissAll() {
    for (const auto& sheet : std::exchange(shownSheets(), {})) {
        sheet->keyboardObservers_.clear();
        sheet->window_.reset();
        sheet->dim_.reset();
        sheet->sheet_.reset();
    }
}

}  // namespace ui
