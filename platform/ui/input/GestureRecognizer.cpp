/*
 * Stores each touch, passes its phase to a hook that subclasses override, and tells the targets
 * about the state changes those hooks make.
 */
#include "platform/ui/input/GestureRecognizer.h"

namespace ui {

void GestureRecognizer::handleTouch(const Touch& touch) {
    touch_ = touch;
    switch (touch.phase) {
        case TouchPhase::Began:
            began();
            break;
        case TouchPhase::Moved:
            moved();
            break;
        case TouchPhase::Ended:
            ended();
            break;
        case TouchPhase::Cancelled:
            cancelled();
            break;
    }
}

void GestureRecognizer::cancelled() {
    if (state_ == State::Began || state_ == State::Changed) {
        setState(State::Cancelled);
    } else {
        // A gesture not under way fails by plain assignment, so its targets hear nothing.
        state_ = State::Failed;
    }
}

void GestureRecognizer::setState(State state) {
    state_ = state;
    if (state == State::Possible || state == State::Failed) return;
    // Runs over a copy, so a target may add another target without invalidating the loop.
    for (auto action : std::vector(actions_)) action(*this);
}

}  // namespace ui
