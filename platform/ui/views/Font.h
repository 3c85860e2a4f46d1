#pragma once
// A font of the view model: a family name from the font registry and a size in points. A plain
// value: any thread, nothing throws.

#include <string>

namespace ui {

struct Font {
    std::string family;
    double size = 17;

    friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace ui
