/*
 * Keeps a page index within a page count and steps it by taps on either half of the control. Each
 * route to the index passes through setCurrentPage(), which clamps it; the touch handler then
 * compares the index before and after to decide whether to send ValueChanged.
 */
#include "platform/ui/controls/PageControl.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/ui/input/Touch.h"

namespace ui {

void PageControl::setNumberOfPages(int pages) {
    setProperty(pages_, std::max(pages, 0));
    // Clamps the page again for the new count: on page 4 of 5, a cut to 3 pages moves it to page
    // 2.
    setCurrentPage(page_);
    updateHidden();
}

void PageControl::setCurrentPage(int page) {
    // With no pages the upper bound would be -1, below the lower one, which std::clamp doesn't
    // allow; the inner max makes it 0.
    setProperty(page_, std::clamp(page, 0, std::max(pages_ - 1, 0)));
}

void PageControl::setHidesForSinglePage(bool hides) {
    hidesForSinglePage_ = hides;
    updateHidden();
}

void PageControl::updateHidden() {
    if (hidesForSinglePage_) setHidden(pages_ <= 1);
}

void PageControl::setPageIndicatorTintColor(Color color) {
    setProperty(dot_, color);
}

void PageControl::setCurrentPageIndicatorTintColor(Color color) {
    setProperty(currentDot_, color);
}

Size PageControl::sizeThatFits(Size) const {
    return {pages_ * 16.0, 37};
}

void PageControl::touchesEnded(const Touch& touch) {
    const Point point = touch.locationIn(this);
    const bool inside = isTracking() && pointInside(point);
    Control::touchesEnded(touch);
    if (!inside) return;
    const int before = page_;
    setCurrentPage(point.x < bounds().center().x ? page_ - 1 : page_ + 1);
    // A tap on the left half at page 0 is clamped back to 0 and sends nothing.
    if (page_ != before) sendActions(ValueChanged);
}

void PageControl::describe(nlohmann::json& node) const {
    Control::describe(node);
    node["st"]["pages"] = pages_;
    node["st"]["page"] = page_;
    node["dot"] = dot_.hex();
    node["dotOn"] = currentDot_.hex();
}

}  // namespace ui
