#pragma once
// The sleep timer's segmented control: a tap on the segment that is already selected reports
// ValueChanged too (the platform's control reports only a change), so choosing the same time again
// starts the timer again. Every tap that ends on the control reports ValueChanged once: the platform
// for a new segment, this control for the same one. A touch lifted outside the control, or taken by
// a gesture, reports nothing.
//
// Main thread only.

#include "platform/ui/controls/SegmentedControl.h"

class ZKISleepSegmentedControl : public ui::SegmentedControl {
public:
    using ui::SegmentedControl::SegmentedControl;

    // The segment that was selected when the touch began.
    int current = -1;

    void touchesBegan(const ui::Touch& touch) override;
    void touchesEnded(const ui::Touch& touch) override;
};
