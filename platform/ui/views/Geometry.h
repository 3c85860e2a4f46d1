#pragma once
// Geometry values of the view model, in points (one point is one CSS pixel in the browser). The
// origin is the top-left corner; y grows downwards. Plain values: any thread, nothing throws.

#include <algorithm>

namespace ui {

struct Point {
    double x = 0;
    double y = 0;

    friend bool operator==(const Point&, const Point&) = default;
    friend Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
    friend Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
};

struct Size {
    double width = 0;
    double height = 0;

    friend bool operator==(const Size&, const Size&) = default;
};

// Distances inward from the four edges of a rectangle.
struct Insets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    friend bool operator==(const Insets&, const Insets&) = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point origin, Size size) : origin(origin), size(size) {}
    Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    Point center() const { return {midX(), midY()}; }

    // Whether `p` lies inside; the bottom and right edges are outside, as on the platform.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    Rect offsetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width, size.height};
    }
    Rect inset(const Insets& insets) const {
        return {origin.x + insets.left, origin.y + insets.top,
                std::max(0.0, size.width - insets.left - insets.right),
                std::max(0.0, size.height - insets.top - insets.bottom)};
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace ui
