#pragma once
// A row of segments with titles, one of them selected (-1: none). The segments are subviews that
// pass their touches on to the control, so a subclass that overrides the touch handlers sees every
// touch on any segment. A tap inside selects the segment under the finger and sends ValueChanged
// when the selection changed; setSelectedSegmentIndex() from code sends nothing. The selected
// segment is filled with the tint colour and the others outlined. The segments get the test ids
// "<control>.segment.<i>" when laid out. The node carries "st":{..,"seg":[titles],"idx":i}.
// Main thread only.

#include <string>
#include <vector>

#include "platform/ui/controls/Control.h"

namespace ui {

class Label;

class SegmentedControl : public Control {
public:
    explicit SegmentedControl(std::vector<std::string> titles = {}, const Rect& frame = {});
    const char* kind() const override { return "SegmentedControl"; }

    int numberOfSegments() const { return static_cast<int>(segments_.size()); }
    // The title of a segment; empty outside 0..count-1.
    std::string titleForSegment(int index) const;
    void setTitle(std::string title, int index);
    // At `index` (clamped to 0..count); the selection stays on the segment it was on.
    void insertSegment(std::string title, int index);
    void removeAllSegments();
    // The segment view (a subview), or none outside 0..count-1.
    std::shared_ptr<View> segment(int index) const;

    int selectedSegmentIndex() const { return selected_; }
    // An index outside 0..count-1 selects none.
    void setSelectedSegmentIndex(int index);
    Color tintColor() const { return tint_; }
    void setTintColor(Color color);

    void layoutSubviews() override;
    void touchesEnded(const Touch& touch) override;
    void describe(nlohmann::json& node) const override;

protected:
    void didMoveToSuperview() override;

private:
    struct Segment {
        std::shared_ptr<View> view;
        std::shared_ptr<Label> label;
    };
    // Subviews join a view only once it is owned (made with std::make_shared): segments made in the
    // constructor join when the control first moves into a superview.
    void attachSegments();
    // The colours of each segment for the selection and the tint.
    void restyle();
    int segmentAt(Point point) const;

    std::vector<Segment> segments_;
    int selected_ = -1;
    Color tint_ = Color::rgb255(0, 122, 255);
};

}  // namespace ui
