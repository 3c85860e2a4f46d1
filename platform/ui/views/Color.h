#pragma once
// A colour with red, green, blue and alpha components between 0 and 1. A plain value: any thread,
// nothing throws.

#include <string>

namespace ui {

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;

    // From components between 0 and 255 (alpha between 0 and 1), as the screens write their palette.
    static Color rgb255(double red, double green, double blue, double alpha = 1.0) {
        return {red / 255, green / 255, blue / 255, alpha};
    }
    static Color clear() { return {}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color white() { return {1, 1, 1, 1}; }

    // "#RRGGBBAA", each component rounded to 0..255 (out-of-range components are clamped).
    std::string hex() const;

    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace ui
