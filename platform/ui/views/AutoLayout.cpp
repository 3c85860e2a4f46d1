/*
 * Puts a view into a container and ties it there with pins. Each helper goes through addView(),
 * which detaches the view, inserts it and clears its autoresizing mask. The pins are added after
 * that, because addView() strips the superview and sibling pins of a view that already has a
 * superview.
 */
#include "platform/ui/views/AutoLayout.h"

#include <stdexcept>
#include <vector>

#include "platform/ui/views/Constraint.h"

void AutoLayout::addView(ui::View& container, const std::shared_ptr<ui::View>& view, long zIndex) {
    ui::assertMainThread();
    if (!view) throw std::invalid_argument("AutoLayout: no view to add");
    // Checked before anything is changed, so a throw leaves both views where they were.
    if (view.get() == &container || container.isDescendantOf(*view)) {
        throw std::invalid_argument("AutoLayout: a view cannot contain itself");
    }
    if (view->superview()) {
        // Its pins to the old surroundings go with it; a size of its own stays.
        std::vector<std::shared_ptr<ui::Constraint>> surroundings;
        // The pins are gathered first, so that none is removed during the walk over pins().
        for (const auto& pin : view->pins()) {
            if (pin->target() != ui::Constraint::Target::Fixed) surroundings.push_back(pin);
        }
        for (const auto& pin : surroundings) view->removePin(*pin);
        view->removeFromSuperview();
    }
    if (zIndex < 0) {
        container.addSubview(view);
    } else {
        // zIndex is 0 or more here, so the cast cannot turn a negative index into a huge one.
        container.insertSubview(view, static_cast<std::size_t>(zIndex));
    }
    view->setAutoresizingMask(0);
}

void AutoLayout::addExpandingSubview(ui::View& container, const std::shared_ptr<ui::View>& view,
                                     const ui::Insets& edgeInsets, long zIndex) {
    addView(container, view, zIndex);
    view->pinEdges(edgeInsets);
}

void AutoLayout::addExpandingSubview(ui::View& container, const std::shared_ptr<ui::View>& view,
                                     const ui::Insets& edgeInsets) {
    addExpandingSubview(container, view, edgeInsets, -1);
}

void AutoLayout::addExpandingSubview(ui::View& container, const std::shared_ptr<ui::View>& view) {
    addExpandingSubview(container, view, ui::Insets{}, -1);
}

void AutoLayout::addPinnedToTopAndSidesSubview(ui::View& container, const std::shared_ptr<ui::View>& view,
                                               double height) {
    addView(container, view, -1);
    view->pin(ui::Edge::Top, ui::kStandardSpacing);
    // In a container 320 wide the side spacings of 8 leave the view 304 wide.
    view->pin(ui::Edge::Height, height);
    view->pin(ui::Edge::Leading, ui::kStandardSpacing);
    view->pin(ui::Edge::Trailing, ui::kStandardSpacing);
}
