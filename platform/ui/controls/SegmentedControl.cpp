/*
 * Manages a row of equally wide segment views, each with a label, and the index of the selected
 * one. segments_ is the source for titles, layout, hit testing and the described node; the
 * subviews mirror it once the control is owned. Changes to the selection, the tint or the set of
 * segments go through restyle(), which recolours the whole row. A tap is mapped to an index by its
 * horizontal position, then takes the same setter as code does, with ValueChanged sent afterwards.
 */
#include "platform/ui/controls/SegmentedControl.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/ui/input/Touch.h"
#include "platform/ui/views/Label.h"

namespace ui {

SegmentedControl::SegmentedControl(std::vector<std::string> titles, const Rect& frame) : Control(frame) {
    layer().setCornerRadius(4);
    layer().setBorderWidth(1);
    layer().setBorderColor(tint_);
    setClipsToBounds(true);
    // Inserting at the current count appends, which keeps the given order. No shared pointer owns
    // the control yet, so these segments wait in segments_ for attachSegments().
    for (auto& title : titles) insertSegment(std::move(title), numberOfSegments());
}

std::string SegmentedControl::titleForSegment(int index) const {
    if (index < 0 || index >= numberOfSegments()) return {};
    return segments_[static_cast<std::size_t>(index)].label->text();
}

void SegmentedControl::setTitle(std::string title, int index) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_[static_cast<std::size_t>(index)].label->setText(std::move(title));
    // The control's node lists the titles.
    setNeedsRedraw();
}

void SegmentedControl::insertSegment(std::string title, int index) {
    // Clamping up to the count, not count - 1, allows insertion after the last segment.
    index = std::clamp(index, 0, numberOfSegments());
    Segment segment{std::make_shared<View>(), std::make_shared<Label>()};
    segment.label->setText(std::move(title));
    segment.label->setFont({"System", 13});
    segment.label->setAlignment(TextAlignment::Center);
    segment.view->addFillingSubview(segment.label);
    segment.view->layer().setBorderColor(tint_);
    segments_.insert(segments_.begin() + index, std::move(segment));
    attachSegments();
    // Segments from `index` on moved one place right. With 1 selected, inserting at 0 or 1 makes
    // it 2 and inserting at 2 leaves it; -1 is below any clamped index and stays.
    if (selected_ >= index) ++selected_;
    // Needed even when the selection didn't move: the new segment has no colours yet, and a former
    // first segment now needs its border.
    restyle();
    setNeedsLayout();
}

void SegmentedControl::attachSegments() {
    if (weak_from_this().expired()) return;
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        // Segments already attached are skipped, so this can run after each insertion. Using the
        // position in segments_ puts a new view in the matching place among the subviews.
        if (segments_[i].view->superview().get() != this) insertSubview(segments_[i].view, i);
    }
}

void SegmentedControl::didMoveToSuperview() {
    attachSegments();
}

void SegmentedControl::removeAllSegments() {
    // The views must leave the control before segments_ is cleared, or they would remain as
    // subviews with nothing here to reach them by.
    for (auto& segment : segments_) segment.view->removeFromSuperview();
    segments_.clear();
    setSelectedSegmentIndex(-1);
}

std::shared_ptr<View> SegmentedControl::segment(int index) const {
    if (index < 0 || index >= numberOfSegments()) return nullptr;
    return segments_[static_cast<std::size_t>(index)].view;
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    // Covers the call from removeAllSegments() too: with no segments, every index becomes -1.
    if (index < 0 || index >= numberOfSegments()) index = -1;
    setProperty(selected_, index);
    restyle();
}

void SegmentedControl::setTintColor(Color color) {
    setProperty(tint_, color);
    layer().setBorderColor(tint_);
    restyle();
}

void SegmentedControl::restyle() {
    for (int i = 0; i < numberOfSegments(); ++i) {
        const Segment& segment = segments_[static_cast<std::size_t>(i)];
        const bool selected = i == selected_;
        segment.view->setBackgroundColor(selected ? tint_ : Color::clear());
        segment.label->setTextColor(selected ? Color::white() : tint_);
        // A hairline between neighbours.
        segment.view->layer().setBorderColor(tint_);
        segment.view->layer().setBorderWidth(i > 0 ? 0.5 : 0);
    }
}

void SegmentedControl::layoutSubviews() {
    Control::layoutSubviews();
    if (segments_.empty()) return;
    // The empty case has returned above, so this never divides by zero.
    const double width = bounds().size.width / numberOfSegments();
    for (int i = 0; i < numberOfSegments(); ++i) {
        const Segment& segment = segments_[static_cast<std::size_t>(i)];
        segment.view->setFrame({i * width, 0, width, bounds().size.height});
        // Ids follow position, so the layout requested by an insertion renumbers the segments
        // after it.
        if (!testId().empty()) segment.view->setTestId(testId() + ".segment." + std::to_string(i));
    }
}

int SegmentedControl::segmentAt(Point point) const {
    // Written as a negated comparison so that a NaN width is refused as well as zero or less.
    if (segments_.empty() || !(bounds().size.width > 0)) return -1;
    const double fraction = (point.x - bounds().minX()) / bounds().size.width;
    // With 3 segments over a width of 300, x = 150 gives 0.5 * 3 = 1.5, so segment 1. The right
    // edge, x = 300, gives 3 and is clamped to 2.
    return std::clamp(static_cast<int>(std::floor(fraction * numberOfSegments())), 0, numberOfSegments() - 1);
}

void SegmentedControl::touchesEnded(const Touch& touch) {
    const Point point = touch.locationIn(this);
    // Read before the base handler runs, since ending the touch may change the tracking state.
    const bool inside = isTracking() && pointInside(point);
    Control::touchesEnded(touch);
    if (!inside) return;
    const int index = segmentAt(point);
    // A tap on the segment already selected sends nothing.
    if (index == selected_) return;
    setSelectedSegmentIndex(index);
    sendActions(ValueChanged);
}

void SegmentedControl::describe(nlohmann::json& node) const {
    Control::describe(node);
    nlohmann::json titles = nlohmann::json::array();
    for (const auto& segment : segments_) titles.push_back(segment.label->text());
    node["st"]["seg"] = std::move(titles);
    node["st"]["idx"] = selected_;
}

}  // namespace ui
