/*
 * Ignores the proposed bounds and gives the slider the view's size.
 */
#include "kit/ZKIGlobalVolumeView.h"

ui::Rect ZKIGlobalVolumeView::volumeSliderRect(const ui::Rect&) const {
    return {{0, 0}, frame().size};
}
