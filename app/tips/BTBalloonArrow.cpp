/*
 * The arrow is one filled polygon on the view's layer, rebuilt whole from the current bounds,
 * direction and colour; the constructor, both setters and layout all end in redraw().
 */
#include "app/tips/BTBalloonArrow.h"

BTBalloonArrow::BTBalloonArrow() : ui::View(ui::Rect{0, 0, kWidth, kHeight}) {
    setTestId("balloon.arrow");
    setBackgroundColor(ui::Color::clear());
    redraw();
}

void BTBalloonArrow::setFillColour(ui::Color colour) {
    if (fillColour_ == colour) return;
    fillColour_ = colour;
    redraw();
}

void BTBalloonArrow::setDirection(int direction) {
    if (direction_ == direction) return;
    direction_ = direction;
    redraw();
}

std::vector<ui::Point> BTBalloonArrow::triangle(int direction, ui::Size size) {
    const double w = size.width;
    const double h = size.height;
    // The tip sits at half the width: 35 by 20 pointing up gives (0,20), (17.5,0), (35,20). Any
    // value but kDirectionUp falls through to the triangle pointing down.
    if (direction == kDirectionUp) return {{0, h}, {w / 2, 0}, {w, h}};
    return {{0, 0}, {w / 2, h}, {w, 0}};
}

void BTBalloonArrow::layoutSubviews() {
    ui::View::layoutSubviews();
    // The triangle spans the bounds, which the balloon's pins may have changed.
    redraw();
}

void BTBalloonArrow::redraw() {
    auto shape = ui::Shape::polygon(triangle(direction_, bounds().size));
    shape.fillColor = fillColour_;
    layer().setShapes({std::move(shape)});
}
