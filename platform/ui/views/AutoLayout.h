#pragma once
// Layout helpers on the view class: insert a subview into a container at a z-index and pin it to the
// container's edges, so that ad views, house ads and screens fill a container without frame
// arithmetic. Every operation is called on the container with the view to insert.
//
//     AutoLayout::addExpandingSubview(*frame.contentView(), content->view());   // fills it, on top
//
// Inserting takes the view out of the superview it had first, with the pins that tied it to that
// superview or to its siblings (its own width and height stay), as the platform drops a view's
// constraints to its old surroundings; so moving a view between containers, or adding it again with
// other insets, leaves exactly the new pins. Insets may be negative (the view then reaches past that
// edge).
//
// Main thread only. Nothing throws but std::bad_alloc and std::invalid_argument for a view that
// contains the container.

#include <memory>

#include "platform/ui/views/Geometry.h"
#include "platform/ui/views/View.h"

class AutoLayout {
public:
    AutoLayout() = delete;

    // Takes `view` out of its superview, then adds it to `container` on top of every subview when
    // `zIndex` is below 0, else at that index among the subviews (0: below all; past the end: on top).
    // The view stops following the container by its autoresizing flags: its pins place it.
    static void addView(ui::View& container, const std::shared_ptr<ui::View>& view, long zIndex);
    // addView(), then "V:|-top-[subview]-bottom-|" and "H:|-left-[subview]-right-|": the view keeps
    // these distances to the container's four edges as the container changes size.
    static void addExpandingSubview(ui::View& container, const std::shared_ptr<ui::View>& view,
                                    const ui::Insets& edgeInsets, long zIndex);
    // On top.
    static void addExpandingSubview(ui::View& container, const std::shared_ptr<ui::View>& view,
                                    const ui::Insets& edgeInsets);
    // On top, filling the container.
    static void addExpandingSubview(ui::View& container, const std::shared_ptr<ui::View>& view);
    // On top, "V:|-[subview(viewHeight)]" and "H:|-[subview]-|": the standard spacing from the top
    // and the sides, and `height` high.
    static void addPinnedToTopAndSidesSubview(ui::View& container, const std::shared_ptr<ui::View>& view,
                                              double height);
};
