/*
 * Holds a view's drawing attributes and running animations, and asks the owning view to redraw
 * when they change. Most setters share set(), which skips equal values; the transform takes its
 * own path so that it can be animated. Each finite animation carries a timer that removes it by
 * key through the same method callers use.
 */
#include "platform/ui/views/Layer.h"

#include <algorithm>

#include "platform/ui/views/MainThread.h"
#include "platform/ui/views/View.h"

namespace ui {

// set() stores the new value before calling this, and an equal value never gets here.
void Layer::changed() {
    assertMainThread();
    owner_.setNeedsRedraw();
}

void Layer::setCornerRadius(double radius) {
    set(cornerRadius_, radius);
}

void Layer::setBorderWidth(double width) {
    set(borderWidth_, width);
}

void Layer::setBorderColor(Color color) {
    set(borderColor_, color);
}

void Layer::setShadow(const Shadow& shadow) {
    set(shadow_, shadow);
}

void Layer::setMasksToBounds(bool masks) {
    set(masksToBounds_, masks);
}

void Layer::setMask(std::optional<RoundedRect> mask) {
    set(mask_, mask);
}

void Layer::addSublayer(Sublayer sublayer) {
    // Appends without comparing, so adding an equal sublayer twice keeps both.
    sublayers_.push_back(std::move(sublayer));
    changed();
}

void Layer::setSublayers(std::vector<Sublayer> sublayers) {
    set(sublayers_, sublayers);
}

void Layer::setGradient(std::optional<Gradient> gradient) {
    set(gradient_, gradient);
}

void Layer::setShapes(std::vector<Shape> shapes) {
    set(shapes_, shapes);
}

void Layer::setTransform(const LayerTransform& transform) {
    assertMainThread();
    if (transform == transform_) return;
    // Called while transform_ still holds the old value; this setter does not call changed().
    owner_.noteAnimatedChange(AnimatedProperty::Transform);
    transform_ = transform;
}

void Layer::setShouldRasterize(bool rasterize) {
    set(shouldRasterize_, rasterize);
}

void Layer::addAnimation(const std::string& key, LayerAnimation animation) {
    // Keeps keys unique and discards the old entry with its timer; a replaced animation moves to
    // the end of the order.
    removeAnimation(key);
    Running running{key, std::move(animation), {}};
    if (!running.animation.repeatForever) {
        // The key is captured by copy because the caller's string may be gone when the timer
        // fires.
        running.end =
            platform::Timer(platform::Queue::main(), platform::Clock::fromSeconds(running.animation.duration),
                            platform::Timer::Repeat::Once, [this, key] { removeAnimation(key); });
    }
    animations_.push_back(std::move(running));
    changed();
}

void Layer::removeAnimation(const std::string& key) {
    // erase_if returns the number removed, so an unknown key causes no redraw.
    if (std::erase_if(animations_, [&](const Running& running) { return running.key == key; })) changed();
}

void Layer::removeAllAnimations() {
    if (animations_.empty()) return;
    animations_.clear();
    changed();
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& running : animations_) keys.push_back(running.key);
    return keys;
}

// The pointer refers into animations_, so adding or removing an animation can invalidate it; an
// unknown key gives null.
const LayerAnimation* Layer::animation(const std::string& key) const {
    for (const auto& running : animations_) {
        if (running.key == key) return &running.animation;
    }
    return nullptr;
}

}  // namespace ui
