#pragma once
// An on/off switch (51 x 31 points, as on the platform). A tap inside it flips it and sends
// ValueChanged; setOn() from code sends nothing. Its node carries "st":{..,"on":true}; the page draws
// the track and the knob. Main thread only.

#include "platform/ui/controls/Control.h"

namespace ui {

class Switch : public Control {
public:
    static constexpr Size kSize{51, 31};

    // The switch keeps its own size whatever the frame's.
    explicit Switch(Point origin = {});
    const char* kind() const override { return "Switch"; }

    // The knob's slide is the page's own (a CSS transition), animated or not.
    enum class Animated { No, Yes };
    bool isOn() const { return on_; }
    void setOn(bool on, Animated animated = Animated::No);

    Size sizeThatFits(Size) const override { return kSize; }
    void touchesEnded(const Touch& touch) override;
    void describe(nlohmann::json& node) const override;

private:
    bool on_ = false;
};

}  // namespace ui
