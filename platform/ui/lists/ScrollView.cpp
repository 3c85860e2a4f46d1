/*
 * Holds the scroll position as the origin of the view's bounds and reports its changes. A person's
 * offset enters through scrollFromUser(), is clamped, may be rounded to a page, and then goes to
 * setContentOffset(), which writes the bounds. From there the subclass hook runs before the
 * delegate, so a subclass has caught up by the time outside code looks at the view.
 */
#include "platform/ui/lists/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace ui {

void ScrollView::setContentSize(Size size) {
    setProperty(contentSize_, size);
}

void ScrollView::setPagingEnabled(bool paging) {
    setProperty(pagingEnabled_, paging);
}

Point ScrollView::maximumContentOffset() const {
    const Size size = frame().size;
    // The floor of 0 also keeps the upper bound that clamped() gives std::clamp from falling below
    // the lower one. Content 300 high in a view 500 high gives 0, not -200.
    return {std::max(0.0, contentSize_.width - size.width), std::max(0.0, contentSize_.height - size.height)};
}

Rect ScrollView::overscanArea() const {
    const Rect shown = bounds();
    // A view 480 high at offset 1000 gets the range 520 to 1960.
    return {shown.minX() - shown.size.width, shown.minY() - shown.size.height, 3 * shown.size.width,
            3 * shown.size.height};
}

Point ScrollView::clamped(Point offset) const {
    const Point most = maximumContentOffset();
    return {std::clamp(offset.x, 0.0, most.x), std::clamp(offset.y, 0.0, most.y)};
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    assertMainThread();
    // An unchanged offset reaches neither the hook nor the delegate, so setting the same offset
    // from within a callback ends here.
    if (offset == contentOffset()) return;
    const Size size = frame().size;
    if (animated) {
        animate(kScrollAnimationDuration, [&] { setBounds({offset, size}); });
    } else {
        setBounds({offset, size});
    }
    contentOffsetChanged();
    delegate_.callOptional("scrollViewDidScroll:", &ScrollViewDelegate::scrollViewDidScroll, *this);
}

void ScrollView::scrollFromUser(Point offset, ScrollPhase phase) {
    assertMainThread();
    // The delegate may drop this view while it hears of the scroll.
    auto keep = shared_from_this();
    if (phase == ScrollPhase::Begin && !dragging_) {
        dragging_ = true;
        delegate_.callOptional(
            "scrollViewWillBeginDragging:", &ScrollViewDelegate::scrollViewWillBeginDragging, *this);
    }
    Point target = clamped(offset);
    if (phase == ScrollPhase::End && pagingEnabled_) {
        const Size size = frame().size;
        // With a width of 320, x = 500 is 1.56 pages, rounds to 2 and settles at 640. An empty
        // view is left out, as it would divide by zero.
        if (size.width > 0) target.x = std::round(target.x / size.width) * size.width;
        if (size.height > 0) target.y = std::round(target.y / size.height) * size.height;
        // Rounding can pass the end: 800 of content in a width of 320 allows 480, which is 1.5
        // pages and rounds up to 640.
        target = clamped(target);
    }
    setContentOffset(target);
    if (phase == ScrollPhase::End) {
        // Cleared after the last offset is set, so did-scroll for that offset still finds the drag
        // going on.
        dragging_ = false;
        delegate_.callOptional(
            "scrollViewDidEndDecelerating:", &ScrollViewDelegate::scrollViewDidEndDecelerating, *this);
        scrollDidSettle();
    }
}

void ScrollView::describe(nlohmann::json& node) const {
    View::describe(node);
    const Point offset = contentOffset();
    node["sc"] = {{"w", contentSize_.width},
                  {"h", contentSize_.height},
                  {"x", offset.x},
                  {"y", offset.y},
                  {"pg", pagingEnabled_}};
}

}  // namespace ui
