/*
 * Fails the tap as soon as a control claims the touch or the finger strays, so a finger that goes
 * up nearby while the state is still Possible is a tap.
 */
#include "platform/ui/input/TapGestureRecognizer.h"

#include <cmath>

#include "platform/ui/controls/Control.h"

namespace ui {

namespace {

double distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

void TapGestureRecognizer::began() {
    auto own = view();
    // Climbs from the touched view and stops before the recogniser's own view, so a recogniser
    // carried by a control does not yield to that control.
    for (auto hit = touch().view.lock(); hit && hit != own; hit = hit->superview()) {
        auto control = std::dynamic_pointer_cast<Control>(hit);
        if (control && control->isEnabled()) {
            fail();
            return;
        }
    }
}

void TapGestureRecognizer::moved() {
    if (state() == State::Possible && distance(touch().location, touch().startLocation) > kSlop) fail();
}

void TapGestureRecognizer::ended() {
    if (state() != State::Possible) return;
    // Checked again because the finger can go up at a new point with no move before it.
    if (distance(touch().location, touch().startLocation) > kSlop) {
        fail();
    } else {
        setState(State::Ended);
    }
}

}  // namespace ui
