/*
 * Writes a colour as text by scaling each component to a byte.
 */
#include "platform/ui/views/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ui {

std::string Color::hex() const {
    auto byte = [](double component) {
        if (!(component > 0)) return 0;  // also NaN
        // 0.5 gives 127.5, rounded to 128 and printed as 80.
        return static_cast<int>(std::lround(std::min(component, 1.0) * 255));
    };
    // Nine characters and the terminating null.
    char text[10];
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", byte(red), byte(green), byte(blue), byte(alpha));
    return text;
}

}  // namespace ui
