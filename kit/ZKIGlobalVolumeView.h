#pragma once
// The player's volume slider: the system volume view (platform/ui/controls/VolumeView.h, which has
// no route button to hide) whose slider always takes the view's whole size, at the origin, whatever
// bounds it is laid out in. The output volume it moves is the player's while a PlayerOutputVolume
// binds them.
//
// Made with std::make_shared. Main thread only.

#include "platform/ui/controls/VolumeView.h"

class ZKIGlobalVolumeView : public ui::VolumeView {
public:
    using ui::VolumeView::VolumeView;

    ui::Rect volumeSliderRect(const ui::Rect& bounds) const override;
};
