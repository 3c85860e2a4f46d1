/*
 * Turns touches into control events for the stored targets. A touch counts from touchesBegan()
 * until it ends or is cancelled, with tracking_ marking that span, and the highlight follows
 * whether the touch is inside the bounds.
 */
#include "platform/ui/controls/Control.h"

#include <nlohmann/json.hpp>

#include "platform/ui/input/Touch.h"
#include "platform/ui/views/MainThread.h"

namespace ui {

void Control::setEnabled(bool enabled) {
    setProperty(enabled_, enabled);
}

void Control::setSelected(bool selected) {
    setProperty(selected_, selected);
}

void Control::setHighlighted(bool highlighted) {
    setProperty(highlighted_, highlighted);
}

unsigned Control::state() const {
    // Computed from the flags on each call: a disabled, selected control gives 2 | 4 = 6.
    return (highlighted_ ? Highlighted : 0u) | (enabled_ ? 0u : Disabled) | (selected_ ? Selected : 0u);
}

void Control::addTarget(unsigned events, Action action) {
    assertMainThread();
    targets_.push_back({events, std::move(action)});
}

void Control::sendActions(unsigned events) {
    assertMainThread();
    auto self = weak_from_this().lock();  // alive through its targets
    // The loop runs over a copy because an action may add or remove targets; such a change counts
    // from the next send.
    for (const auto& target : std::vector(targets_)) {
        if (target.events & events) target.action(*this);
    }
}

void Control::touchesBegan(const Touch&) {
    tracking_ = true;
    setHighlighted(true);
    sendActions(TouchDown);
}

void Control::touchesMoved(const Touch& touch) {
    if (tracking_) setHighlighted(pointInside(touch.locationIn(this)));
}

void Control::touchesEnded(const Touch& touch) {
    if (!tracking_) return;
    // Tracking and highlight are cleared first, so the actions see the control already at rest.
    tracking_ = false;
    setHighlighted(false);
    sendActions(pointInside(touch.locationIn(this)) ? TouchUpInside : TouchUpOutside);
}

void Control::touchesCancelled(const Touch&) {
    if (!tracking_) return;
    tracking_ = false;
    setHighlighted(false);
    sendActions(TouchCancel);
}

void Control::describe(nlohmann::json& node) const {
    node["st"] = {{"en", enabled_}, {"sel", selected_}, {"hl", highlighted_}};
}

}  // namespace ui
