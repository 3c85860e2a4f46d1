#pragma once
// The country picker's way in: presentPanel shows the scene "countrySelectionViewController" of the
// storyboard "Settings" in a sheet 320 points wide on a tablet (as wide as the key window's root
// screen on a phone) and 0.7 times as high as that screen. The picker itself stands as a placeholder
// under that identifier until it is built.
//
// Main thread only. Throws what the storyboard throws for a scene that is not registered.

#include "platform/ui/views/Geometry.h"

class ZKICountrySelectionViewController {
public:
    ZKICountrySelectionViewController() = delete;

    static constexpr double kTabletWidth = 320;
    static constexpr double kHeightShare = 0.7;

    static void presentPanel();
    static ui::Size panelSize();
};
