/*
 * Keeps up to three child controllers around the current page and rebuilds that window when the
 * page, the data source or the strip's width changes. Each of these goes through arrange():
 * setPage() replaces the current page and calls it, and a settled swipe does the same between two
 * delegate calls. The current page sits at index 1 when a page comes before it, else at 0.
 */
#include "platform/ui/lists/PageViewController.h"

#include <algorithm>

#include "platform/SharedFrom.h"
#include "platform/runloop/Clock.h"
#include "platform/runloop/Queue.h"
#include "platform/ui/app/Device.h"

namespace ui {

void PageViewController::loadView() {
    auto root = std::make_shared<View>(Screen::main().bounds());
    root->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    strip_ = std::make_shared<PageStrip>(root->bounds());
    strip_->setTestId("pageView.pages");
    strip_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // The strip holds these closures and the controller holds the strip, so a strong reference
    // here would keep both alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    strip_->onSettle = [weak](int index) {
        if (auto self = std::static_pointer_cast<PageViewController>(weak.lock())) self->settled(index);
    };
    // The neighbours' copies were taken at the old width.
    strip_->onResize = [weak] {
        if (auto self = std::static_pointer_cast<PageViewController>(weak.lock())) self->arrange();
    };
    root->addSubview(strip_);
    setView(root);
    arrange();
}

void PageViewController::setDataSource(platform::WeakDelegate<PageViewControllerDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    if (isViewLoaded()) arrange();
}

void PageViewController::arrange() {
    if (!strip_) return;
    std::vector<std::shared_ptr<ViewController>> slots;
    auto self = platform::sharedFrom(this);
    if (current_) {
        auto before =
            dataSource_.call(&PageViewControllerDataSource::pageBefore, *this, current_).value_or(nullptr);
        auto after =
            dataSource_.call(&PageViewControllerDataSource::pageAfter, *this, current_).value_or(nullptr);
        if (before) slots.push_back(before);
        slots.push_back(current_);
        if (after) slots.push_back(after);
    }
    // Pages that leave the strip leave this controller.
    for (const auto& old : slots_) {
        if (std::find(slots.begin(), slots.end(), old) != slots.end()) continue;
        old->willMoveToParent(nullptr);
        if (old->isViewLoaded()) old->viewIfLoaded()->removeFromSuperview();
        old->removeFromParent();
    }
    std::vector<std::shared_ptr<ViewController>> joining;
    std::map<int, std::shared_ptr<View>> views;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const auto& page = slots[i];
        if (page->parent().get() != this) {
            addChild(page);
            joining.push_back(page);
        }
        views[static_cast<int>(i)] = page == current_ ? page->view() : strip_->pageCopy(*page->view());
    }
    // The views go in before the count: shrinking the count from 3 to 1 first would take the
    // current view out at its old index 1, although it now belongs at index 0.
    strip_->setPageViews(std::move(views));
    strip_->setPageCount(static_cast<int>(slots.size()));
    // Told once the views are in the strip; pages that were already children are not told again.
    for (const auto& page : joining) page->didMoveToParent(this);
    slots_ = std::move(slots);
    const auto at = std::find(slots_.begin(), slots_.end(), current_);
    // After a swipe from B to C in A, B, C the strip may hold B, C, D: C goes from index 2 to 1,
    // and the offset jumps along with it without animation.
    strip_->showPage(static_cast<int>(at - slots_.begin()), false);
}

void PageViewController::setPage(std::shared_ptr<ViewController> page, PageDirection direction, bool animated,
                                 std::function<void(bool)> completion) {
    assertMainThread();
    if (!page) return;
    current_ = std::move(page);
    view();
    arrange();
    if (animated) {
        // The new page slides in from the side it comes from.
        const double width = strip_->frame().size.width;
        const Point shown = strip_->contentOffset();
        // arrange() left the offset on the new page. At width 320 with that page at 320, Forward
        // starts from 0 and Reverse from 640, and both then animate to 320.
        strip_->setContentOffset({shown.x + (direction == PageDirection::Forward ? -width : width), 0});
        strip_->setContentOffset(shown, true);
    }
    if (!completion) return;
    // The completion waits a fixed time and does not listen for the end of the scroll. Without
    // animation it is still queued, so the caller gets control back from setPage() first.
    if (animated) {
        platform::Queue::main().after(platform::Clock::fromSeconds(kTransitionDuration),
                                      [completion = std::move(completion)] { completion(true); });
    } else {
        platform::Queue::main().async([completion = std::move(completion)] { completion(true); });
    }
}

void PageViewController::settled(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= slots_.size() ||
        slots_[static_cast<std::size_t>(index)] == current_)
        return;
    // The delegate may let go of this controller during its calls, so it is held until both are
    // done.
    auto keep = shared_from_this();
    auto pending = slots_[static_cast<std::size_t>(index)];
    delegate_.callOptional("pageViewController:willTransitionToViewControllers:",
                           &PageViewControllerDelegate::willTransition, *this, pending);
    // willTransition still finds the old page as the current one; didFinish finds the new one.
    auto previous = std::exchange(current_, pending);
    arrange();
    delegate_.callOptional(
        "pageViewController:didFinishAnimating:previousViewControllers:transitionCompleted:",
        &PageViewControllerDelegate::didFinish, *this, true, previous, true);
}

}  // namespace ui
