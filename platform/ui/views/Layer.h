#pragma once
// The drawing attributes of a view (corner radius, border, shadow, mask, extra border layers,
// transform) and the layer animations the renderer replays. Held by value in its View; the renderer
// draws it, nothing here draws. Main thread only, like its view.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/runloop/Clock.h"
#include "platform/ui/views/Color.h"
#include "platform/ui/views/Geometry.h"

namespace ui {

class View;

// Corners of a rectangle, combined as flags.
enum CornerMask : unsigned {
    TopLeftCorner = 1,
    TopRightCorner = 2,
    BottomLeftCorner = 4,
    BottomRightCorner = 8,
    AllCorners = 15,
};

// A rectangle whose chosen corners are rounded by `radii`.
struct RoundedRect {
    Rect rect;
    unsigned corners = AllCorners;
    Size radii;

    friend bool operator==(const RoundedRect&, const RoundedRect&) = default;
};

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

struct Shadow {
    Color color = Color::black();
    double opacity = 0;
    double radius = 3;
    Size offset{0, -3};
    std::optional<RoundedRect> path;

    friend bool operator==(const Shadow&, const Shadow&) = default;
};

// An extra layer over the view's own: a plain border (one-sided borders are border layers placed
// partly outside the view) or a stroked rounded rectangle.
struct Sublayer {
    Rect frame;
    double borderWidth = 0;
    Color borderColor;
    std::optional<RoundedRect> strokePath;
    double lineWidth = 0;
    Color strokeColor;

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
    // Changes inside an animation block are animated.
    const LayerTransform& transform() const { return transform_; }
    void setTransform(const LayerTransform& transform);
    bool shouldRasterize() const { return shouldRasterize_; }
    void setShouldRasterize(bool rasterize);

    // Adds (or replaces) the animation under `key`; it starts now on the process clock. Animations
    // change no model value.
    void addAnimation(const std::string& key, LayerAnimation animation);
    void removeAnimation(const std::string& key);
    void removeAllAnimations();
    // The keys of the animations still running (repeating ones run until removed), in the order added.
    std::vector<std::string> animationKeys() const;
    const LayerAnimation* animation(const std::string& key) const;

private:
    struct Running {
        std::string key;
        LayerAnimation animation;
        platform::Clock::TimePoint start;
    };
    bool isRunning(const Running& running) const;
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
    LayerTransform transform_;
    bool shouldRasterize_ = false;
    std::vector<Running> animations_;
};

}  // namespace ui
