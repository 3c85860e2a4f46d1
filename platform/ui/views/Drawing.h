#pragma once
// The values a layer draws with, as descriptions the renderer carries out (no pixels here): rounded
// rectangles, shadows, gradients and simple filled or stroked shapes. Coordinates are points in the
// drawing layer's own bounds. Plain values: any thread, nothing throws except std::bad_alloc.

#include <optional>
#include <vector>

#include "platform/ui/views/Color.h"
#include "platform/ui/views/Geometry.h"

namespace ui {

// Corners of a rectangle, combined as flags.
enum CornerMask : unsigned {
    TopLeftCorner = 1,
    TopRightCorner = 2,
    BottomLeftCorner = 4,
    BottomRightCorner = 8,
    AllCorners = 15,
};

// A rectangle whose chosen corners are rounded by `radii`.
struct RoundedRect {
    Rect rect;
    unsigned corners = AllCorners;
    Size radii;

    friend bool operator==(const RoundedRect&, const RoundedRect&) = default;
};

// A shadow cast by what it belongs to: `color` at `opacity`, blurred over `radius` points and moved by
// `offset`.
struct Shadow {
    Color color = Color::black();
    double opacity = 0;
    double radius = 3;
    Size offset{0, -3};
    std::optional<RoundedRect> path;

    friend bool operator==(const Shadow&, const Shadow&) = default;
};

struct GradientStop {
    // From 0 (the start) to 1 (the end).
    double location = 0;
    Color color;

    friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

// Colours blending along a line (linear) or between two circles (radial). Beyond its ends a gradient
// draws nothing unless it extends there with its first or last colour.
struct Gradient {
    enum class Kind { Linear, Radial };

    Kind kind = Kind::Linear;
    std::vector<GradientStop> stops;
    // Linear: the line from `start` to `end`. Radial: from the circle around `start` of `startRadius`
    // to the circle around `end` of `endRadius`.
    Point start;
    Point end;
    double startRadius = 0;
    double endRadius = 0;
    bool extendsBeforeStart = false;
    bool extendsAfterEnd = false;

    static Gradient linear(Point start, Point end, std::vector<GradientStop> stops) {
        Gradient gradient;
        gradient.stops = std::move(stops);
        gradient.start = start;
        gradient.end = end;
        return gradient;
    }
    // Circles around one centre, from radius 0 to `radius`.
    static Gradient radial(Point center, double radius, std::vector<GradientStop> stops) {
        Gradient gradient;
        gradient.kind = Kind::Radial;
        gradient.stops = std::move(stops);
        gradient.start = center;
        gradient.end = center;
        gradient.endRadius = radius;
        return gradient;
    }

    friend bool operator==(const Gradient&, const Gradient&) = default;
};

// A closed polygon or an ellipse, filled with a colour or a gradient (clipped to the shape), its outline
// stroked, and casting a shadow.
struct Shape {
    enum class Kind { Polygon, Ellipse };

    Kind kind = Kind::Polygon;
    // The polygon's corners, in order.
    std::vector<Point> points;
    // The rectangle the ellipse fills.
    Rect ellipse;
    std::optional<Color> fillColor;
    std::optional<Gradient> fillGradient;
    double lineWidth = 0;
    Color strokeColor;
    std::optional<Shadow> shadow;

    static Shape polygon(std::vector<Point> points) {
        Shape shape;
        shape.points = std::move(points);
        return shape;
    }
    static Shape ellipseIn(Rect rect) {
        Shape shape;
        shape.kind = Kind::Ellipse;
        shape.ellipse = rect;
        return shape;
    }

    friend bool operator==(const Shape&, const Shape&) = default;
};

}  // namespace ui
