#pragma once
// The colour addition on the image class: an image's shape in one colour (the left menu's row icons).
// Images are descriptions the renderer draws (platform/ui/resources/Image.h).
//
// Any thread (images are plain values). Nothing throws but std::bad_alloc.

#include "platform/ui/resources/Image.h"
#include "platform/ui/views/Color.h"

class Color {
public:
    Color() = delete;

    // A copy of the image at its size and scale whose opaque shape is filled with `color` (source-in):
    // its transparent areas stay transparent, and partly transparent ones keep their transparency.
    static ui::Image imageWithOverlayColor(const ui::Image& image, ui::Color color);
};
