/*
 * Lays pages out by index along the x axis and turns the scroll offset back into an index. The
 * page last asked for or settled on is remembered apart from the offset, and a layout at a new
 * width scrolls back to it. The page count has to be set before a page is shown, because the index
 * is clamped to it.
 */
#include "platform/ui/lists/PageStrip.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/views/ImageView.h"

namespace ui {

PageStrip::PageStrip(const Rect& frame) : ScrollView(frame) {
    setPagingEnabled(true);
    setClipsToBounds(true);
}

Rect PageStrip::pageFrame(int index) const {
    const Size size = frame().size;
    return {index * size.width, 0, size.width, size.height};
}

void PageStrip::setPageCount(int count) {
    pageCount_ = std::max(0, count);
    for (auto it = pages_.begin(); it != pages_.end();) {
        if (it->first >= pageCount_) {
            it->second->removeFromSuperview();
            it = pages_.erase(it);
        } else {
            ++it;
        }
    }
    setContentSize({pageCount_ * frame().size.width, frame().size.height});
}

int PageStrip::currentPage() const {
    const double width = frame().size.width;
    if (width <= 0 || pageCount_ == 0) return 0;
    // Rounds to the nearer page: at width 320 an offset of 500 is 1.56, so page 2 if there is one.
    // The clamp covers offsets past either end and needs the zero count ruled out above.
    return std::clamp(static_cast<int>(std::lround(contentOffset().x / width)), 0, pageCount_ - 1);
}

void PageStrip::setPageViews(std::map<int, std::shared_ptr<View>> views) {
    for (const auto& page : pages_) {
        const auto& view = page.second;
        // Matched by view, not by index, so a view that moves from page 0 to page 1 is not taken
        // out of the tree.
        const bool stays =
            std::any_of(views.begin(), views.end(), [&](const auto& entry) { return entry.second == view; });
        if (!stays) view->removeFromSuperview();
    }
    pages_ = std::move(views);
    for (auto& [index, view] : pages_) {
        view->setAutoresizingMask(0);
        view->setFrame(pageFrame(index));
        if (view->superview().get() != this) addSubview(view);
    }
}

std::shared_ptr<View> PageStrip::pageCopy(View& view) const {
    view.setFrame({{0, 0}, frame().size});
    view.layoutIfNeeded();
    auto copy = view.snapshot();
    copy->setClipsToBounds(true);
    return copy;
}

void PageStrip::showPage(int index, bool animated) {
    shownPage_ = std::clamp(index, 0, std::max(0, pageCount_ - 1));
    setContentOffset({pageFrame(shownPage_).minX(), 0}, animated);
}

void PageStrip::layoutSubviews() {
    ScrollView::layoutSubviews();
    setContentSize({pageCount_ * frame().size.width, frame().size.height});
    for (auto& [index, view] : pages_) view->setFrame(pageFrame(index));
    // A new width moves the pages: the shown one stays in view.
    if (frame().size.width != laidOutWidth_) {
        // laidOutWidth_ starts at -1, so the first layout places the shown page without reporting
        // a resize.
        const bool resized = laidOutWidth_ >= 0;
        laidOutWidth_ = frame().size.width;
        setContentOffset({pageFrame(shownPage_).minX(), 0});
        if (resized && onResize) onResize();
    }
}

void PageStrip::contentOffsetChanged() {
    if (onScroll) onScroll();
}

void PageStrip::scrollDidSettle() {
    // Stored before the callback, so that a showPage() made from it is not overwritten afterwards.
    shownPage_ = currentPage();
    if (onSettle) onSettle(shownPage_);
}

}  // namespace ui
