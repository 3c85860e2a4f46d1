/*
 * Keeps a cell's subviews in one order, the plain background lowest, then the selection's, then
 * the content, and shows the middle one while the selected or highlighted flag is set. Both flag
 * setters end in the same refresh, which may also create the default background. The touch tracker
 * drives the highlight, remembering one row from touch down until the touch ends, strays or is
 * replaced.
 */
#include "platform/ui/lists/ListCell.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace ui {

const std::shared_ptr<View>& ListCell::contentView() {
    if (!contentView_) {
        contentView_ = std::make_shared<View>(bounds());
        addSubview(contentView_);
        setNeedsLayout();
    }
    return contentView_;
}

void ListCell::placeContent(const Rect& frame) {
    if (contentView_) contentView_->setFrame(frame);
}

void ListCell::placeBehindContent(const std::shared_ptr<View>& view) {
    view->setFrame(bounds());
    view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    insertSubview(view, 0);
}

void ListCell::setBackgroundView(std::shared_ptr<View> view) {
    if (view == backgroundView_) return;
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) placeBehindContent(backgroundView_);
    // The selection's background stays in front of the plain one.
    if (selectedBackgroundView_) insertSubview(selectedBackgroundView_, backgroundView_ ? 1 : 0);
}

void ListCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    selectedBackgroundChosen_ = true;
    installSelectedBackgroundView(std::move(view));
}

void ListCell::installSelectedBackgroundView(std::shared_ptr<View> view) {
    if (view == selectedBackgroundView_) return;
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    if (!selectedBackgroundView_) return;
    placeBehindContent(selectedBackgroundView_);
    // placeBehindContent() has just put the view at index 0, under the plain background, so it
    // moves up one.
    if (backgroundView_) insertSubview(selectedBackgroundView_, 1);
    showSelectionBackground();
}

void ListCell::showSelectionBackground() {
    const bool shown = selected_ || highlighted_;
    // Installing the default calls back into this method with selectedBackgroundView_ set, so the
    // second pass skips this branch and just unhides the view.
    if (shown && !selectedBackgroundChosen_ && !selectedBackgroundView_) {
        if (auto view = defaultSelectedBackgroundView())
            return installSelectedBackgroundView(std::move(view));
    }
    if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!shown);
}

void ListCell::setSelected(bool selected, bool) {
    setProperty(selected_, selected);
    showSelectionBackground();
}

void ListCell::setHighlighted(bool highlighted, bool) {
    setProperty(highlighted_, highlighted);
    showSelectionBackground();
}

void ListCell::describe(nlohmann::json& node) const {
    View::describe(node);
    node["st"] = {{"sel", selected_}, {"hl", highlighted_}};
}

void CellTouch::begin(std::optional<IndexPath> row) {
    cancel();
    row_ = row;
    if (!row_) return;
    if (auto* cell = cellAt_(*row_)) cell->setHighlighted(true);
}

void CellTouch::moved(const Touch& touch) {
    constexpr double kTapSlop = 10;
    const Point moved = touch.location - touch.startLocation;
    // A drift of (6, 8) is exactly 10 and still a tap; (8, 8) is about 11.3 and drops the row, and
    // moving back does not restore it.
    if (std::hypot(moved.x, moved.y) > kTapSlop) cancel();
}

std::optional<IndexPath> CellTouch::ended(const Touch& touch) {
    moved(touch);
    // Copied before cancel() clears it; empty when the touch strayed, at this last location or
    // earlier.
    auto tapped = row_;
    cancel();
    return tapped;
}

void CellTouch::cancel() {
    if (!row_) return;
    // Looked up afresh instead of being kept from begin(), as the row may have no cell by now.
    if (auto* cell = cellAt_(*row_)) cell->setHighlighted(false);
    row_.reset();
}

}  // namespace ui
