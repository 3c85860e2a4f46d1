#include "kit/ZKISleepSegmentedControl.h"

#include "platform/ui/input/Touch.h"

void ZKISleepSegmentedControl::touchesBegan(const ui::Touch& touch) {
    current = selectedSegmentIndex();
    ui::SegmentedControl::touchesBegan(touch);
}

void ZKISleepSegmentedControl::touchesEnded(const ui::Touch& touch) {
    // A finger lifted outside the control chose nothing, though the selection is unchanged.
    const bool endedInside = isTracking() && pointInside(touch.locationIn(this));
    ui::SegmentedControl::touchesEnded(touch);
    if (endedInside && selectedSegmentIndex() == current) sendActions(ui::ValueChanged);
}
