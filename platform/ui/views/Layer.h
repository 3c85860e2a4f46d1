#pragma once
// The drawing attributes of a view (corner radius, border, shadow, mask, extra layers, gradient,
// shapes, transform) and the layer animations the renderer replays. Held by value in its View; the renderer
// draws it, nothing here draws. Main thread only, like its view.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/runloop/Timer.h"
#include "platform/ui/views/Color.h"
#include "platform/ui/views/Drawing.h"
#include "platform/ui/views/Geometry.h"

namespace ui {

class View;

// The layer's 3-D transform as the screens use it: a uniform scale, turns about the vertical (y)
// and the depth (z) axes in radians, the perspective element m34 and the z position.
struct LayerTransform {
    double scale = 1;
    double rotateY = 0;
    double rotateZ = 0;
    double m34 = 0;
    double zPosition = 0;

    friend bool operator==(const LayerTransform&, const LayerTransform&) = default;
};

// An extra layer over the view's own, behind its subviews: a plain border (one-sided borders are
// border layers placed partly outside the view), a stroked rounded rectangle, or a backdrop with
// rounded corners, a fill, a border and a shadow (a shadowed outline).
struct Sublayer {
    Rect frame;
    double borderWidth = 0;
    Color borderColor;
    std::optional<RoundedRect> strokePath;
    double lineWidth = 0;
    Color strokeColor;
    double cornerRadius = 0;
    Color backgroundColor;
    Shadow shadow;

    friend bool operator==(const Sublayer&, const Sublayer&) = default;
};

// A basic layer animation of one key path ("transform.rotation.z"), by or to a value.
struct LayerAnimation {
    std::string keyPath;
    std::optional<double> by;
    std::optional<double> to;
    double duration = 0;
    bool cumulative = false;
    bool repeatForever = false;
};

class Layer {
public:
    explicit Layer(View& owner) : owner_(owner) {}
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    Color borderColor() const { return borderColor_; }
    void setBorderColor(Color color);
    const Shadow& shadow() const { return shadow_; }
    void setShadow(const Shadow& shadow);
    // The same flag as the view's clipsToBounds.
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);
    const std::optional<RoundedRect>& mask() const { return mask_; }
    void setMask(std::optional<RoundedRect> mask);
    const std::vector<Sublayer>& sublayers() const { return sublayers_; }
    void addSublayer(Sublayer sublayer);
    void setSublayers(std::vector<Sublayer> sublayers);
    // Drawn over the background colour, below the shapes: the layer's own content, as a view that
    // draws itself paints it.
    const std::optional<Gradient>& gradient() const { return gradient_; }
    void setGradient(std::optional<Gradient> gradient);
    // Drawn in order, over the gradient and below the sublayers and subviews.
    const std::vector<Shape>& shapes() const { return shapes_; }
    void setShapes(std::vector<Shape> shapes);
    // Changes inside an animation block are animated.
    const LayerTransform& transform() const { return transform_; }
    void setTransform(const LayerTransform& transform);
    bool shouldRasterize() const { return shouldRasterize_; }
    void setShouldRasterize(bool rasterize);

    // Adds (or replaces) the animation under `key`; it starts now on the process clock and runs until
    // removed, or, unless it repeats for ever, until its duration has passed on the main queue (then
    // the view is drawn without it). Animations change no model value.
    void addAnimation(const std::string& key, LayerAnimation animation);
    void removeAnimation(const std::string& key);
    void removeAllAnimations();
    // The keys of the animations running, in the order added.
    std::vector<std::string> animationKeys() const;
    const LayerAnimation* animation(const std::string& key) const;

private:
    struct Running {
        std::string key;
        LayerAnimation animation;
        // Removes a finite animation once it has run.
        platform::Timer end;
    };
    void changed();
    template <class T>
    void set(T& field, const T& value) {
        if (field == value) return;
        field = value;
        changed();
    }

    View& owner_;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    Color borderColor_ = Color::black();
    Shadow shadow_;
    bool masksToBounds_ = false;
    std::optional<RoundedRect> mask_;
    std::vector<Sublayer> sublayers_;
    std::optional<Gradient> gradient_;
    std::vector<Shape> shapes_;
    LayerTransform transform_;
    bool shouldRasterize_ = false;
    std::vector<Running> animations_;
};

}  // namespace ui
