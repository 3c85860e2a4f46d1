#pragma once
// The first-use tip balloon's arrow: a triangle of kWidth x kHeight points in its fill colour, its
// point up (towards an anchor above the balloon's body) or down. It draws itself again whenever its
// direction or its colour changes.
//
// Test id "balloon.arrow". Main thread only. Nothing here throws but std::bad_alloc.

#include "platform/ui/views/View.h"

class BTBalloonArrow : public ui::View {
public:
    static constexpr double kWidth = 35;
    static constexpr double kHeight = 20;

    enum Direction : int { kDirectionDown = 0, kDirectionUp = 1 };

    BTBalloonArrow();

    ui::Color fillColour() const { return fillColour_; }
    void setFillColour(ui::Color colour);
    int direction() const { return direction_; }
    void setDirection(int direction);

    // The triangle's corners in the arrow's bounds, for a direction.
    static std::vector<ui::Point> triangle(int direction, ui::Size size);

    void layoutSubviews() override;

private:
    void redraw();

    ui::Color fillColour_ = ui::Color::black();
    int direction_ = kDirectionUp;
};
