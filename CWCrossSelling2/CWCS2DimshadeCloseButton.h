#pragma once
// The cross-selling presenter's round close button, 32 x 32 points: a dark disc with a white,
// shadowed ring and a white cross. Its picture is described once per process and shared by every
// button. Main thread only.

#include <vector>

#include "platform/ui/controls/Button.h"

class CWCS2DimshadeCloseButton final : public ui::Button {
public:
    static constexpr double kSize = 32;

    CWCS2DimshadeCloseButton();

    // The disc, its ring and the cross, in the button's points.
    static const std::vector<ui::Shape>& picture();
};
