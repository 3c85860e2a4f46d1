#pragma once
// The border addition on the view class: a line along one edge of a view, and an outline around a
// view with only some corners rounded.
//
// Main thread only, as the views are. Nothing throws but std::bad_alloc.

#include "platform/ui/views/Color.h"
#include "platform/ui/views/Geometry.h"
#include "platform/ui/views/View.h"

class Border {
public:
    Border() = delete;

    // A line of `borderWidth` points in `color` along the inside of the view's right, left or bottom
    // edge. The view clips to its bounds, and a border layer is added over it whose other three
    // edges lie just outside the view, so only the chosen one shows, at any width. Placed from the
    // view's size now: a view that changes size later needs it again.
    static void addRightBorder(ui::View& view, ui::Color color, double borderWidth);
    static void addLeftBorder(ui::View& view, ui::Color color, double borderWidth);
    static void addBottonBorder(ui::View& view, ui::Color color, double borderWidth);

    // Rounds the `corners` (ui::CornerMask flags) of the view by `cornerRadii` and outlines the
    // rounded shape: the shape becomes the view's mask, and a 2-point stroke of it in `color`, with
    // nothing filled, is added over the view.
    static void addBorderWithCorners(ui::View& view, unsigned corners, ui::Size cornerRadii, ui::Color color);

    static constexpr double kOutlineWidth = 2.0;
};
