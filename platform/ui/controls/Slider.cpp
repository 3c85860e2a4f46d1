/*
 * Keeps a value inside an adjustable range and moves it from touches or from drag steps reported
 * by the page. Both kinds of input meet in changeFromUser(), which sets the value and sends
 * ValueChanged only if the clamped result differs. Setters called from code stop at setValue() and
 * send nothing. The range setters keep the minimum no greater than the maximum, which the clamp in
 * setValue() relies on.
 */
#include "platform/ui/controls/Slider.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/ui/input/Touch.h"
#include "platform/ui/resources/Appearance.h"
#include "platform/ui/views/ImageView.h"

namespace ui {

Slider::Slider(const Rect& frame) : Control(frame) {
    minimumTrackTint_ = Appearance::color("Slider.minimumTrackTintColor");
}

void Slider::setValue(float value) {
    // NaN would pass through std::clamp unchanged and then be stored.
    if (std::isnan(value)) return;
    setProperty(value_, std::clamp(value, minimum_, maximum_));
}

void Slider::setMinimumValue(float minimum) {
    if (std::isnan(minimum)) return;
    setProperty(minimum_, minimum);
    // A minimum above the maximum pushes the maximum up with it. From 0..1, a minimum of 5 gives
    // the range 5..5, and the call below brings the value to 5. The range must be in order before
    // that clamp.
    if (maximum_ < minimum_) setProperty(maximum_, minimum_);
    setValue(value_);
}

void Slider::setMaximumValue(float maximum) {
    if (std::isnan(maximum)) return;
    setProperty(maximum_, maximum);
    if (minimum_ > maximum_) setProperty(minimum_, maximum_);
    setValue(value_);
}

void Slider::setThumbImage(Image image, unsigned state) {
    // try_emplace() is given a copy, so `image` can still be compared and moved below.
    auto [entry, added] = thumbImages_.try_emplace(state, image);
    if (!added && entry->second == image) return;
    entry->second = std::move(image);
    setNeedsRedraw();
}

Image Slider::thumbImage(unsigned state) const {
    if (auto found = thumbImages_.find(state); found != thumbImages_.end()) return found->second;
    if (auto normal = thumbImages_.find(Normal); normal != thumbImages_.end()) return normal->second;
    return {};
}

void Slider::setMinimumTrackTintColor(std::optional<Color> color) {
    setProperty(minimumTrackTint_, color);
}

void Slider::changeFromUser(float value) {
    const float before = value_;
    setValue(value);
    // Compared after clamping, so dragging on past either end sends no repeats.
    if (value_ != before) sendActions(ValueChanged);
}

void Slider::slideFromUser(Slide step, float value) {
    if (step == Slide::Begin) {
        setHighlighted(true);
        sendActions(TouchDown);
    }
    // Placed between the two steps so that TouchDown goes out before the first change, and
    // TouchUpInside receivers already see the final value.
    changeFromUser(value);
    if (step == Slide::End) {
        setHighlighted(false);
        sendActions(TouchUpInside);
    }
}

void Slider::follow(const Touch& touch) {
    const double width = bounds().size.width;
    if (!(width > 0)) return;
    // In a range of 0..10 on a track 200 wide, a finger at x = 150 gives 0.75 and so 7.5. A finger
    // beyond the track counts as being at its end.
    const double fraction = std::clamp((touch.locationIn(this).x - bounds().minX()) / width, 0.0, 1.0);
    changeFromUser(minimum_ + static_cast<float>(fraction) * (maximum_ - minimum_));
}

void Slider::touchesBegan(const Touch& touch) {
    // The base handler goes first, so whatever it sends comes before the ValueChanged from
    // follow().
    Control::touchesBegan(touch);
    follow(touch);
}

void Slider::touchesMoved(const Touch& touch) {
    Control::touchesMoved(touch);
    if (isTracking()) follow(touch);
}

void Slider::describe(nlohmann::json& node) const {
    Control::describe(node);
    node["st"]["val"] = value_;
    node["st"]["min"] = minimum_;
    node["st"]["max"] = maximum_;
    if (minimumTrackTint_) node["minTint"] = minimumTrackTint_->hex();
    // The image follows the control's present state, falling back as thumbImage() does.
    if (auto thumb = thumbImage(state())) node["thumb"] = imageJson(thumb);
}

}  // namespace ui
