/*
 * Holds a boolean that a completed tap inside the bounds flips, sending ValueChanged after the new
 * value is stored.
 */
#include "platform/ui/controls/Switch.h"

#include <nlohmann/json.hpp>

#include "platform/ui/input/Touch.h"

namespace ui {

Switch::Switch(Point origin) : Control({origin, kSize}) {}

void Switch::setOn(bool on, Animated) {
    setProperty(on_, on);
}

void Switch::touchesEnded(const Touch& touch) {
    // Taken before the base handler, which may end the tracking this depends on.
    const bool inside = isTracking() && pointInside(touch.locationIn(this));
    Control::touchesEnded(touch);
    if (!inside) return;
    setOn(!on_, Animated::Yes);
    sendActions(ValueChanged);
}

void Switch::describe(nlohmann::json& node) const {
    Control::describe(node);
    node["st"]["on"] = on_;
}

}  // namespace ui
