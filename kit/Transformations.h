#pragma once
// The transformation addition on the image class. Images are descriptions the renderer draws
// (platform/ui/resources/Image.h): these answer new descriptions.
//
// Any thread (images are plain values). Nothing throws but std::bad_alloc.

#include "platform/ui/resources/Image.h"

class Transformations {
public:
    Transformations() = delete;

    // The same image and scale drawn mirrored left to right (an image that is mirrored already stays
    // so: the orientation is set, not turned).
    static ui::Image invertedImage(const ui::Image& image);
    // A copy redrawn at `size` made integral: each side rounded up to whole points (a negative side
    // counts as its length), as the drawing rectangle at the origin is.
    static ui::Image resizeImage(const ui::Image& image, ui::Size size);
};
