#pragma once
// Recognises a drag: it begins once the finger has moved more than 10 points from where it went
// down (its targets then see began, and changed for that same move), then reports changed for every
// move and ended when the finger goes up (cancelled when the touch is cancelled).
// Main thread only.

#include "platform/ui/input/GestureRecognizer.h"

namespace ui {

class PanGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kThreshold = 10;

    // How far the finger moved since the touch began. Views have no rotation or scale in their
    // geometry, so it is the same in every view's coordinates.
    Point translationIn(const View* in) const;

protected:
    void moved() override;
    void ended() override;
};

}  // namespace ui
