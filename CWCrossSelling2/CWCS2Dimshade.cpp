/*
 * Builds a window of its own around the given content, animates it in and out, and hands the key
 * back at the end. A show takes a new generation_, assembles the window and queues present on the
 * main queue; present leads to settle, and hide to finishHiding, through animation completions.
 * These delayed steps carry the generation they were started for and return once generation_ has
 * moved on. window_ tells that something is up and hiding_ that it is leaving. cleanup resets both
 * and is the common end of a hide, a replacing show and destruction.
 */
#include "CWCrossSelling2/CWCS2Dimshade.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "CWCrossSelling2/CWCS2DimshadeCloseButton.h"
#include "CWCrossSelling2/CWCS2DimshadeContainerView.h"
#include "CWCrossSelling2/CWCS2DimshadeViewController.h"
#include "platform/runloop/Queue.h"
#include "platform/ui/app/AppDelegate.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/MainThread.h"
#include "platform/ui/views/Window.h"

namespace {

// The pop and settle times add up to the fade time, 0.2 + 0.1 = 0.3 s, so background and frame
// finish at about the same moment in both directions. A change to one needs the others adjusted.
constexpr double kFadeDuration = 0.3;
constexpr double kPopDuration = 0.2;
constexpr double kSettleDuration = 0.1;
constexpr double kShownScale = 1.0;
constexpr double kOvershootScale = 1.1;
constexpr double kSmallScale = 0.4;

// Reads the transform back and changes one field, so whatever else it holds besides the scale is
// kept.
void setScale(ui::View& view, double scale) {
    auto transform = view.layer().transform();
    transform.scale = scale;
    view.layer().setTransform(transform);
}

// The content's size grown by the margin on every side, centred in `screen` on whole points.
ui::Rect frameAround(ui::Size content, const ui::Rect& screen) {
    const double margin = CWCS2Dimshade::kContentMargin;
    const ui::Size size{content.width + 2 * margin, content.height + 2 * margin};
    // Only the origin is rounded. Content of 201 x 100 on a 320 x 480 screen gives a 235 x 134
    // frame; its x is 160 - 117.5 = 42.5, rounded to 43, and its y is 240 - 67 = 173.
    return {std::round(screen.midX() - size.width / 2), std::round(screen.midY() - size.height / 2),
            size.width, size.height};
}

// The window to make key again at the end: the key window, or the application delegate's.
std::shared_ptr<ui::Window> windowToRestore() {
    // May end up null, with no key window and no application or delegate; cleanup then gives the
    // key to nobody.
    if (auto key = ui::Window::keyWindow()) return key;
    auto application = ui::Application::shared();
    return application && application->delegate() ? application->delegate()->window() : nullptr;
}

}  // namespace

CWCS2Dimshade::CWCS2Dimshade() = default;

CWCS2Dimshade::~CWCS2Dimshade() {
    // With a window up, the last reference has to go on the main thread, because cleanup asserts
    // it.
    if (window_) cleanup();
}

std::shared_ptr<CWCS2Dimshade> CWCS2Dimshade::sharedInstance() {
    // Has to be owned by a shared_ptr: the button target, the tap observer and the animation
    // completions use weak_from_this, which is empty otherwise.
    return platform::SharedInstance<CWCS2Dimshade>::get([] { return std::make_shared<CWCS2Dimshade>(); });
}

void CWCS2Dimshade::showWithContentView(const std::shared_ptr<ui::View>& content, Animated animated) {
    ui::assertMainThread();
    setClosed(false);
    if (window_) cleanup();
    // The first show gets 1. A second one over it passes 2 in cleanup and gets 3, so a present
    // still queued with 1 does nothing.
    const std::uint64_t generation = ++generation_;
    // Taken now rather than when the window comes up: a second show in the same turn must not take
    // the first one's window for the application's.
    previousKeyWindow_ = windowToRestore();

    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds(), ui::Window::Level::Presenter);
    window->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    auto controller = std::make_shared<CWCS2DimshadeViewController>(backgroundDisplayStyle_);
    window->setRootViewController(controller);

    // The content must be non-null and already sized: the frame is derived from its bounds, and
    // below only its origin is set anew.
    const ui::Size size = content->bounds().size;
    auto container = std::make_shared<CWCS2DimshadeContainerView>(frameAround(size, window->bounds()),
                                                                  modalBackgroundColor_);
    container->setTestId("dimshade.containerView");
    container->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    content->setFrame({kContentMargin, kContentMargin, size.width, size.height});
    container->addSubview(content);
    controller->view()->addSubview(container);

    auto close = std::make_shared<CWCS2DimshadeCloseButton>();
    close->setTestId("dimshade.closeButton");
    close->setHidden(!showCloseButton_);
    close->addTarget(ui::TouchUpInside, weak_from_this(), &CWCS2Dimshade::closeAction);
    // Added after the content, whose corner it overlaps: the button spans 0 to 32 points and the
    // content starts at 17. It is added even when hidden, so that setShowCloseButton can reveal it
    // later.
    container->addSubview(close);

    window_ = std::move(window);
    viewController_ = controller;
    containerView_ = container;
    closeButton_ = close;
    // Background taps arrive by name over the default centre, not from a particular view, so the
    // presenter listens only while it has a window; cleanup drops the token.
    tapObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        CWCS2DimshadeGradientView::kTappedNotification,
        [weak = weak_from_this()](const platform::Notification&) {
            if (auto presenter = weak.lock()) presenter->tapCloseAction();
        });
    platform::Queue::main().async([weak = weak_from_this(), generation, animated] {
        if (auto presenter = weak.lock()) presenter->present(generation, animated);
    });
}

void CWCS2Dimshade::showWithContentViewController(const std::shared_ptr<ui::ViewController>& controller,
                                                  Animated animated) {
    showWithContentView(controller->view(), animated);
    // Set after the show, since the cleanup of an earlier window inside it resets
    // contentViewController_ and would drop the new one.
    contentViewController_ = controller;
}

ui::Size CWCS2Dimshade::spaceForContent(double margin) {
    const auto& screen = ui::Screen::main();
    const ui::Size size = screen.sizeFor(ui::Device::current().orientation);
    const double statusBar = screen.size.height - screen.applicationFrame().size.height;
    // With a 320 x 480 size, a 460-point application frame and a margin of 10, the status bar is
    // 20 and the result 300 x 420. A margin too large for the screen gives 0 rather than a
    // negative size.
    return {std::max(0.0, size.width - 2 * margin), std::max(0.0, size.height - 2 * (margin + statusBar))};
}

bool CWCS2Dimshade::isShowing(const ui::View& content) const {
    auto container = containerView_.lock();
    // True as soon as the show call returns, before the window is visible, and false from the
    // start of a hide.
    return window_ && !hiding_ && container && content.superview() == container;
}

void CWCS2Dimshade::present(std::uint64_t generation, Animated animated) {
    if (generation != generation_ || !window_) return;
    window_->makeKeyAndVisible();
    auto controller = viewController_.lock();
    auto background = controller ? controller->styleView() : nullptr;
    auto container = containerView_.lock();
    if (animated == Animated::No || !background || !container) return;
    // The start values are set outside the animation blocks, so that the blocks have something to
    // animate from.
    background->setAlpha(0);
    container->setAlpha(0);
    setScale(*container, kSmallScale);
    // Rasterized while it scales; the completion in settle turns this off once the frame is at
    // rest.
    container->layer().setShouldRasterize(true);
    // The change blocks capture locals by reference and so rely on running inside the call. The
    // completions run later and hold a weak pointer and a copy of the generation instead.
    ui::animate(kFadeDuration, [&] { background->setAlpha(1); });
    ui::animate(
        kPopDuration,
        [&] {
            container->setAlpha(1);
            setScale(*container, kOvershootScale);
        },
        [weak = weak_from_this(), generation](bool) {
            if (auto presenter = weak.lock()) presenter->settle(generation);
        });
}

void CWCS2Dimshade::settle(std::uint64_t generation) {
    auto container = containerView_.lock();
    // A hide keeps the generation of its show, so hiding_ is tested too; otherwise settling to 1.0
    // would work against the hide's own scaling.
    if (generation != generation_ || hiding_ || !container) return;
    ui::animate(
        {.duration = kSettleDuration, .curve = ui::Curve::EaseOut},
        [&] { setScale(*container, kShownScale); },
        [weak = weak_from_this(), generation](bool) {
            auto presenter = weak.lock();
            if (!presenter || generation != presenter->generation_ || presenter->hiding_) return;
            if (auto shown = presenter->containerView_.lock()) shown->layer().setShouldRasterize(false);
        });
}

void CWCS2Dimshade::hide(Animated animated, std::function<void()> completion) {
    ui::assertMainThread();
    // Completions collect in one list, so several callers can wait for the same hide. With no
    // window the list runs at once, inside the call, and the delegate hears nothing.
    if (completion) hideCompletions_.push_back(std::move(completion));
    if (!window_) return runHideCompletions();
    if (hiding_) return;
    hiding_ = true;
    const std::uint64_t generation = generation_;
    auto controller = viewController_.lock();
    auto background = controller ? controller->styleView() : nullptr;
    auto container = containerView_.lock();
    if (animated == Animated::No || !background || !container) return finishHiding(generation);
    ui::animate(kFadeDuration, [&] { background->setAlpha(0); });
    container->layer().setShouldRasterize(true);
    ui::animate(
        kSettleDuration, [&] { setScale(*container, kOvershootScale); },
        [weak = weak_from_this(), generation](bool) {
            auto presenter = weak.lock();
            if (!presenter || generation != presenter->generation_) return;
            auto shown = presenter->containerView_.lock();
            // With the frame gone halfway there is nothing left to animate, but the hide must
            // still finish, or hiding_ would stay set and block further closes.
            if (!shown) return presenter->finishHiding(generation);
            ui::animate(
                {.duration = kPopDuration, .curve = ui::Curve::EaseOut},
                [&] {
                    shown->setAlpha(0);
                    setScale(*shown, kSmallScale);
                },
                [weak, generation](bool) {
                    if (auto presenter = weak.lock()) presenter->finishHiding(generation);
                });
        });
}

void CWCS2Dimshade::finishHiding(std::uint64_t generation) {
    if (generation != generation_) return;
    // Taken out before cleanup, which would otherwise queue them for later. They run here with the
    // window already gone, so a completion may start a new show; the delegate is called after
    // them.
    auto completions = std::exchange(hideCompletions_, {});
    cleanup();
    for (const auto& completion : completions) completion();
    delegate_.call(&CWCS2DimshadeDelegate::onModalWindowDismissed);
}

void CWCS2Dimshade::runHideCompletions() {
    // The member list is emptied before the first completion runs, so one that calls hide again
    // does not alter the list being walked.
    for (const auto& completion : std::exchange(hideCompletions_, {})) completion();
}

void CWCS2Dimshade::closeAction() {
    closeByUser();
}

void CWCS2Dimshade::tapCloseAction() {
    if (tapOutsideToDismiss_) closeByUser();
}

void CWCS2Dimshade::closeByUser() {
    if (!window_ || hiding_) return;
    const std::uint64_t generation = generation_;
    delegate_.call(&CWCS2DimshadeDelegate::onClose);
    // The delegate showed something else in its place: that is not what the user closed.
    if (window_ && generation != generation_) return;
    // Also reached when the delegate hid the window itself in onClose: closed still becomes true,
    // and the hide below neither restarts the animation nor calls the delegate again.
    setClosed(true);
    hide(animateWhenDismissed_ ? Animated::Yes : Animated::No);
}

void CWCS2Dimshade::cleanup() {
    ui::assertMainThread();
    // From here on, a queued present or a pending animation completion of this window finds
    // another generation and stops.
    ++generation_;
    hiding_ = false;
    tapObserver_.reset();
    if (auto container = containerView_.lock()) container->removeFromSuperview();
    // Only from the presenter's own window: a window that took the key meanwhile keeps it.
    auto key = ui::Window::keyWindow();
    if (auto previous = previousKeyWindow_.lock(); previous && (!key || key == window_))
        previous->makeKeyWindow();
    previousKeyWindow_.reset();
    // Hidden explicitly, because a caller may hold a copy of the pointer from window() and keep
    // the object alive past the reset.
    if (window_) window_->setHidden(true);
    window_.reset();
    contentViewController_.reset();
    // A hide this clean-up overtook still ends for its callers.
    for (auto& completion : std::exchange(hideCompletions_, {}))
        platform::Queue::main().async(std::move(completion));
}

void CWCS2Dimshade::setClosed(bool closed) {
    if (closed == closed_) return;
    // Stored before the post, so an observer that reads closed() gets the new value.
    closed_ = closed;
    closedObservers_.post(kClosedNotification, closed);
}

platform::NotificationCenter::Token CWCS2Dimshade::observeClosed(std::function<void(bool closed)> observer) {
    return closedObservers_.addObserver(kClosedNotification,
                                        [observer = std::move(observer)](const platform::Notification& note) {
                                            // The type is tested before the value is taken; a note
                                            // without a boolean counts as false.
                                            observer(note.userInfo.is_boolean() && note.userInfo.get<bool>());
                                        });
}

void CWCS2Dimshade::setShowCloseButton(bool show) {
    if (show == showCloseButton_) return;
    showCloseButton_ = show;
    if (auto button = closeButton_.lock()) button->setHidden(!show);
}

void CWCS2Dimshade::setModalBackgroundColor(ui::Color color) {
    if (color == modalBackgroundColor_) return;
    modalBackgroundColor_ = color;
    if (auto container = containerView_.lock()) container->setModalBackgroundColor(color);
}
