#pragma once
// A horizontal slider: a value between a minimum and a maximum, the thumb's image per control state
// and the tint of the track left of the thumb (the appearance default
// "Slider.minimumTrackTintColor" when set). A touch sends TouchDown as it begins (a drag starts),
// moves the value to the finger (ValueChanged on each change), and TouchUpInside or TouchUpOutside
// as it ends. The page's range input reports the same three steps through slideFromUser(). Values
// from code are clamped and send nothing. The node carries "st":{..,"val","min","max"}, "minTint"
// and the thumb image ("thumb"). Main thread only.

#include <map>

#include "platform/ui/controls/Control.h"
#include "platform/ui/resources/Image.h"

namespace ui {

class Slider : public Control {
public:
    explicit Slider(const Rect& frame = {});
    const char* kind() const override { return "Slider"; }

    float value() const { return value_; }
    void setValue(float value);
    float minimumValue() const { return minimum_; }
    void setMinimumValue(float minimum);
    float maximumValue() const { return maximum_; }
    void setMaximumValue(float maximum);

    void setThumbImage(Image image, unsigned state = Normal);
    // The state's image, else the normal state's.
    Image thumbImage(unsigned state = Normal) const;
    std::optional<Color> minimumTrackTintColor() const { return minimumTrackTint_; }
    void setMinimumTrackTintColor(std::optional<Color> color);

    // A drag by a person through the page: Begin first sends TouchDown; every step moves the value
    // to `value` (clamped; ValueChanged when it changed); End then sends TouchUpInside.
    enum class Slide { Begin, Change, End };
    void slideFromUser(Slide step, float value);

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void describe(nlohmann::json& node) const override;

private:
    // Moves the value to where the finger is along the track.
    void follow(const Touch& touch);
    void changeFromUser(float value);

    float value_ = 0;
    float minimum_ = 0;
    float maximum_ = 1;
    std::map<unsigned, Image> thumbImages_;
    std::optional<Color> minimumTrackTint_;
};

}  // namespace ui
