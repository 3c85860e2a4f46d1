#pragma once
// The system volume view: a slider over the whole view bound to the audio output's volume
// (OutputVolume.h). Moving the slider sets the volume; a change made elsewhere moves the slider
// unless a finger holds it. There is no route button. Main thread only.

#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/controls/Slider.h"

namespace ui {

class VolumeView : public View {
public:
    // Made with std::make_shared (it observes the volume through a weak reference to itself).
    explicit VolumeView(const Rect& frame = {});
    const char* kind() const override { return "VolumeView"; }

    Slider& slider() const { return *slider_; }
    bool showsRouteButton() const { return false; }
    // Where the slider goes within `bounds`: all of them.
    virtual Rect volumeSliderRect(const Rect& bounds) const { return bounds; }

    void layoutSubviews() override;

protected:
    // The slider joins the view when it first moves into a superview.
    void didMoveToSuperview() override;
    void didMoveToWindow() override;

private:
    std::shared_ptr<Slider> slider_;
    platform::NotificationCenter::Token observer_;
};

}  // namespace ui
