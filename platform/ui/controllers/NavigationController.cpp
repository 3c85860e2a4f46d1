/*
 * Keeps a stack of child controllers and shows the top one's view under a bar. The public calls
 * change the stack at once, note arriving and leaving screens in two pending lists, and pass the
 * old and new top to run(), which places and slides the views. transitionEnded() then removes
 * covered and popped views, completes the appearance calls and settles the parent links. A serial
 * number ties each end callback to its transition, so only the latest one does this work. All of
 * it also works before the view is loaded: the stack is kept, and loadView() shows whatever is on
 * top.
 */
#include "platform/ui/controllers/NavigationController.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/MainThread.h"

namespace ui {

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

void NavigationController::loadView() {
    auto root = std::make_shared<View>(Screen::main().bounds());
    root->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    root->setBackgroundColor(Color::white());
    setView(root);

    bar_ = std::make_shared<View>(Rect{0, 0, root->bounds().size.width, kBarHeight});
    bar_->setTestId("navigation.bar");
    bar_->setBackgroundColor(Color::rgb255(247, 247, 247));
    bar_->setAutoresizingMask(FlexibleWidth);
    bar_->setHidden(barHidden_);
    title_ = std::make_shared<Label>();
    title_->setTestId("navigation.title");
    title_->setAlignment(TextAlignment::Center);
    bar_->addSubview(title_);
    // The back button spans 8 to 88, so the title starts at 88; the same inset on the right keeps
    // it centred in the bar.
    title_->pinEdges({.left = 88, .right = 88});
    back_ = std::make_shared<Button>(Rect{8, 0, 80, kBarHeight});
    back_->setTestId("navigation.back");
    back_->setTitle("Back");
    back_->setTitleColor(tintColor_);
    // The button belongs to this controller, so a strong capture would keep the controller alive
    // for good. The cast is needed because weak_from_this() comes from the base class.
    back_->addTarget(TouchUpInside, [weak = weak_from_this()](Control&) {
        if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) self->pop(true);
    });
    bar_->addSubview(back_);
    root->addSubview(bar_);

    // Screens may have been pushed before the view existed; run() placed nothing then, so the top
    // one is put in here.
    if (auto top = topViewController()) {
        auto view = top->view();
        view->setFrame(contentFrame());
        view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        root->insertSubviewBelow(view, *bar_);
    }
    updateBar();
}

View& NavigationController::navigationBar() {
    // Called for its side effect: it loads the view, and loadView() creates bar_.
    view();
    return *bar_;
}

// A view 768 high with the bar shown gives y 44 and height 724. The height stops at 0 for a view
// lower than the bar.
Rect NavigationController::contentFrame() const {
    const Rect bounds = viewIfLoaded() ? viewIfLoaded()->bounds() : Screen::main().bounds();
    if (barHidden_) return bounds;
    return {0, kBarHeight, bounds.size.width, std::max(0.0, bounds.size.height - kBarHeight)};
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) {
    assertMainThread();
    // Drops null entries and keeps the first of each duplicate, so A, B, A becomes A, B.
    std::vector<std::shared_ptr<ViewController>> unique;
    for (auto& controller : controllers) {
        if (controller && std::find(unique.begin(), unique.end(), controller) == unique.end()) {
            unique.push_back(std::move(controller));
        }
    }
    auto from = topViewController();
    for (const auto& old : stack_) {
        if (std::find(unique.begin(), unique.end(), old) != unique.end()) continue;
        old->willMoveToParent(nullptr);
        popping_.push_back(old);
    }
    for (const auto& controller : unique) {
        // A screen kept from the old stack is already a child, so it is not added or announced
        // again.
        if (controller->parent().get() == this) continue;
        addChild(controller);
        pushing_.push_back(controller);
    }
    stack_ = std::move(unique);
    auto to = topViewController();
    if (to && to != from) return run(from, to, false, Direction::Push);
    // With the same top, or an empty stack, nothing slides. The new serial also makes a running
    // transition's callback stale, and the pending lists are settled right here.
    transitionEnded(++serial_);
}

void NavigationController::push(std::shared_ptr<ViewController> controller, bool animated) {
    assertMainThread();
    if (!controller || std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) {
        platform::log("ui: a push was ignored: no screen, or one already in the stack");
        return;
    }
    auto from = topViewController();
    stack_.push_back(controller);
    addChild(controller);
    pushing_.push_back(controller);
    run(from, controller, animated, Direction::Push);
}

std::shared_ptr<ViewController> NavigationController::pop(bool animated) {
    assertMainThread();
    if (stack_.size() < 2) return nullptr;
    auto popped = stack_.back();
    // Shrunk before run(), so topViewController() below is already the screen being uncovered.
    stack_.pop_back();
    popped->willMoveToParent(nullptr);
    popping_.push_back(popped);
    run(popped, topViewController(), animated, Direction::Pop);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRoot(bool animated) {
    assertMainThread();
    if (stack_.size() < 2) return {};
    // From A, B, C this takes B and C. Only C takes part in the slide, while B just joins the list
    // of leaving screens.
    std::vector<std::shared_ptr<ViewController>> popped(stack_.begin() + 1, stack_.end());
    auto from = stack_.back();
    stack_.resize(1);
    for (const auto& controller : popped) {
        controller->willMoveToParent(nullptr);
        popping_.push_back(controller);
    }
    run(from, topViewController(), animated, Direction::Pop);
    return popped;
}

void NavigationController::run(const std::shared_ptr<ViewController>& from,
                               const std::shared_ptr<ViewController>& to, bool animated,
                               Direction direction) {
    // Two quick pushes take, say, serials 1 and 2; the callback holding 1 then no longer matches
    // and does nothing.
    const unsigned serial = ++serial_;
    // Without a loaded view there is nothing to slide, but the parent links still have to be
    // settled.
    if (!isViewLoaded()) return transitionEnded(serial);
    updateBar();
    const bool onScreen = appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
    if (onScreen) {
        if (from) from->beginAppearanceTransition(false, animated);
        to->beginAppearanceTransition(true, animated);
    }
    const Rect content = contentFrame();
    const double width = content.size.width;
    auto toView = to->view();
    auto fromView = from ? from->view() : nullptr;
    toView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // A pushed view goes directly under the bar, above the old one. A popped view must stay in
    // front while it slides away, so the uncovered view goes beneath it, provided the old view is
    // still in this controller's view.
    if (direction == Direction::Push || !fromView || fromView->superview() != viewIfLoaded()) {
        view()->insertSubviewBelow(toView, *bar_);
    } else {
        view()->insertSubviewBelow(toView, *fromView);
    }
    auto ended = [weak = weak_from_this(), serial](bool) {
        if (auto self = std::static_pointer_cast<NavigationController>(weak.lock()))
            self->transitionEnded(serial);
    };
    if (!animated || !fromView) {
        toView->setFrame(content);
        return ended(true);
    }
    const bool pushing = direction == Direction::Push;
    // The lower screen moves a third as far as the upper one. At width 300 a push brings the new
    // view from 300 to 0 and sends the old one to -100; a pop runs the same path backwards.
    toView->setFrame(content.offsetBy(pushing ? width : -width / 3, 0));
    animate(
        kTransitionDuration,
        [&] {
            toView->setFrame(content);
            fromView->setFrame(content.offsetBy(pushing ? -width / 3 : width, 0));
        },
        std::move(ended));
}

void NavigationController::transitionEnded(unsigned serial) {
    // A later push or pop took over; its end finishes everything.
    if (serial != serial_) return;
    // The callbacks below may release the last outside reference to this controller.
    auto self = shared_from_this();
    auto top = topViewController();
    if (auto root = viewIfLoaded()) {
        for (const auto& controller : stack_) {
            if (controller == top) continue;
            if (controller->isViewLoaded() && controller->viewIfLoaded()->superview() == root) {
                controller->viewIfLoaded()->removeFromSuperview();
            }
            controller->finishDisappearing();
        }
        for (const auto& controller : popping_) {
            if (controller->isViewLoaded() && controller->viewIfLoaded()->superview() == root) {
                controller->viewIfLoaded()->removeFromSuperview();
            }
        }
        // An overtaken slide may have left the top view elsewhere, so its frame is set to the
        // final place.
        if (top && top->isViewLoaded()) top->viewIfLoaded()->setFrame(contentFrame());
    }
    // Both lists are emptied before any screen is called, so a push or pop made from a callback
    // starts with fresh lists.
    auto popped = std::exchange(popping_, {});
    auto pushed = std::exchange(pushing_, {});
    for (const auto& controller : popped) {
        controller->finishDisappearing();
        controller->removeFromParent();
    }
    if (top) top->finishAppearing();
    for (const auto& controller : pushed) {
        // A screen pushed and popped before the end is in both lists and has just left its parent,
        // so it must not hear that it moved in.
        if (controller->parent().get() == this) controller->didMoveToParent(this);
    }
}

void NavigationController::updateBar() {
    if (!bar_) return;
    auto top = topViewController();
    title_->setText(top ? top->title() : "");
    back_->setHidden(stack_.size() < 2);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    assertMainThread();
    if (hidden == barHidden_) return;
    // Set before the frame change, because contentFrame() reads it. Without a loaded bar this is
    // all that is needed, as loadView() applies the flag.
    barHidden_ = hidden;
    if (!bar_) return;
    auto top = topViewController();
    auto changes = [&] {
        if (top && top->isViewLoaded()) top->viewIfLoaded()->setFrame(contentFrame());
    };
    // The bar switches at once; only the top view's change of frame is animated.
    bar_->setHidden(hidden);
    if (animated) {
        animate(kTransitionDuration, changes);
    } else {
        changes();
    }
}

void NavigationController::setTintColor(Color color) {
    tintColor_ = color;
    if (back_) back_->setTitleColor(color);
}

}  // namespace ui
