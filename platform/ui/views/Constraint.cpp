/*
 * Holds a pin's values and, when its constant or active flag really changes, marks the superview
 * of the pinned view for layout.
 */
#include "platform/ui/views/Constraint.h"

#include "platform/ui/views/MainThread.h"
#include "platform/ui/views/View.h"

namespace ui {

Constraint::Constraint(View& item, Edge edge, Target target, std::weak_ptr<View> sibling, Edge targetEdge,
                       double constant)
    : item_(&item),
      edge_(edge),
      target_(target),
      sibling_(std::move(sibling)),
      targetEdge_(targetEdge),
      constant_(constant) {}

void Constraint::setConstant(double constant) {
    assertMainThread();
    if (constant == constant_) return;
    constant_ = constant;
    changed();
}

void Constraint::setActive(bool active) {
    assertMainThread();
    if (active == active_) return;
    active_ = active;
    changed();
}

void Constraint::changed() {
    // A pin that outlives its view still stores new values but has nothing to lay out.
    if (!item_) return;
    // Without a superview no layout is requested.
    if (auto superview = item_->superview()) superview->setNeedsLayout();
}

}  // namespace ui
