/*
 * Turns a touch's distance from its starting point into the began, changed and ended states of a
 * drag.
 */
#include "platform/ui/input/PanGestureRecognizer.h"

#include <cmath>

namespace ui {

Point PanGestureRecognizer::translationIn(const View*) const {
    return touch().location - touch().startLocation;
}

void PanGestureRecognizer::moved() {
    if (state() == State::Possible) {
        const Point moved = touch().location - touch().startLocation;
        // The distance must exceed the threshold: a move of (6, 8) is exactly 10 and does not
        // begin the drag.
        if (std::hypot(moved.x, moved.y) <= kThreshold) return;
        setState(State::Began);
    }
    if (state() == State::Began || state() == State::Changed) setState(State::Changed);
}

void PanGestureRecognizer::ended() {
    if (state() == State::Began || state() == State::Changed) {
        setState(State::Ended);
    } else {
        fail();
    }
}

}  // namespace ui
