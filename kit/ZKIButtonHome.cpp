/*
 * Dresses a button with a mask, image insets and a shadow.
 */
#include "kit/ZKIButtonHome.h"

#include "kit/OrbelinColors.h"

void ZKIButtonHome::defineStyle() {
    // Takes the bounds of this moment, so a resized button needs another call.
    layer().setMask(ui::RoundedRect{bounds(), ui::TopLeftCorner | ui::TopRightCorner, {5, 5}});
    setImageEdgeInsets({5, 5, 5, 5});
    ui::Shadow shadow;
    shadow.opacity = 1.0;
    shadow.radius = 2.0;
    shadow.offset = {1, 1};
    shadow.color = OrbelinColors::shadowMenuPlayerColor();
    layer().setShadow(shadow);
}
