/*
 * Hands the tinting to the image, leaving the source image untouched.
 */
#include "kit/Color.h"

ui::Image Color::imageWithOverlayColor(const ui::Image& image, ui::Color color) {
    return image.tinted(color);
}
