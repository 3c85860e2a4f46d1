#pragma once
// A button with the home button's look: its top corners rounded, its image inset by 5 points, and a
// soft shadow in the palette's shadow colour (defineStyle()). Nothing in the application uses it yet.
//
// Main thread only.

#include "platform/ui/controls/Button.h"

class ZKIButtonHome : public ui::Button {
public:
    using ui::Button::Button;

    // Styles the button for its current bounds: a mask of its bounds with the top-left and top-right
    // corners rounded by 5 by 5, image insets of 5 on every side, and a shadow of opacity 1, radius 2
    // and offset 1 by 1 in OrbelinColors::shadowMenuPlayerColor().
    void defineStyle();
};
