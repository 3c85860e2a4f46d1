/*
 * Derives new images by mirroring or resizing.
 */
#include "kit/Transformations.h"

#include <cmath>

ui::Image Transformations::invertedImage(const ui::Image& image) {
    return image.mirrored();
}

ui::Image Transformations::resizeImage(const ui::Image& image, ui::Size size) {
    // The sign goes before the rounding: -10.2 gives 11, not 10.
    return image.resized({std::ceil(std::abs(size.width)), std::ceil(std::abs(size.height))});
}
