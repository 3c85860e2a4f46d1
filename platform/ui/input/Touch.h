#pragma once
// One finger on the screen, as the TouchRouter hands it to views and gesture recognisers.
// Main thread only.

#include <memory>

#include "platform/ui/views/Geometry.h"
#include "platform/ui/views/View.h"

namespace ui {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct Touch {
    TouchPhase phase = TouchPhase::Began;
    // In screen coordinates.
    Point location;
    Point previousLocation;
    Point startLocation;
    // The view the touch began on; none once it is gone.
    std::weak_ptr<View> view;

    // In `view`'s coordinates (nullptr: the screen's).
    Point locationIn(const View* in) const { return in ? in->convertFromScreen(location) : location; }
    Point previousLocationIn(const View* in) const {
        return in ? in->convertFromScreen(previousLocation) : previousLocation;
    }
};

}  // namespace ui
