/*
 * Turns views and windows into JSON trees. nodeJson() recurses through a subtree, taking each
 * view's own fields from nodeFields(), and windowsJson() wraps one such tree per visible window.
 * The small helpers each turn one value into JSON and keep no state between calls. Optional parts
 * follow one rule: a key is written when its value differs from the default, and a part that comes
 * out empty is left off its parent. A view's describe() runs last, on a node that already holds
 * the common fields.
 */
#include "platform/ui/views/NodeJson.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/ui/views/MainThread.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace ui {

namespace {

using nlohmann::json;

const char* curveName(Curve curve) {
    switch (curve) {
        case Curve::EaseInOut:
            return "easeInOut";
        case Curve::EaseIn:
            return "easeIn";
        case Curve::EaseOut:
            return "easeOut";
        case Curve::Linear:
            return "linear";
    }
    // Reached when the value matches no case above; the caller still gets a usable name.
    return "easeInOut";
}

const char* transitionName(ViewTransition kind) {
    switch (kind) {
        case ViewTransition::None:
            return "none";
        case ViewTransition::FlipFromLeft:
            return "flipFromLeft";
        case ViewTransition::FlipFromRight:
            return "flipFromRight";
        case ViewTransition::CrossDissolve:
            return "crossDissolve";
    }
    return "none";
}

// A braced list becomes a JSON object only if each element is a pair led by a string; plain
// numbers like these give an array.
json rectJson(const Rect& r) {
    return {r.minX(), r.minY(), r.size.width, r.size.height};
}

// zPosition is not part of this object. layerJson() writes it separately as "z", so the "tf" among
// an animation's start values does not carry it.
json transformJson(const LayerTransform& t) {
    return {{"s", t.scale}, {"ry", t.rotateY}, {"rz", t.rotateZ}, {"m34", t.m34}};
}

json roundedRectJson(const RoundedRect& r) {
    return {{"f", rectJson(r.rect)}, {"c", r.corners}, {"r", {r.radii.width, r.radii.height}}};
}

json pointJson(Point p) {
    return {p.x, p.y};
}

// [dx, dy, radius, opacity, colour], as the layer's own shadow.
json shadowJson(const Shadow& shadow) {
    return {shadow.offset.width, shadow.offset.height, shadow.radius, shadow.opacity, shadow.color.hex()};
}

json gradientJson(const Gradient& g) {
    // Starting from an explicit array makes a gradient without stops give [] instead of null.
    json stops = json::array();
    for (const auto& stop : g.stops) stops.push_back({stop.location, stop.color.hex()});
    json gradient = {{"k", g.kind == Gradient::Kind::Radial ? "radial" : "linear"},
                     {"p0", pointJson(g.start)},
                     {"p1", pointJson(g.end)},
                     {"ext", {g.extendsBeforeStart, g.extendsAfterEnd}},
                     {"s", std::move(stops)}};
    // The radii mean something for a radial gradient only, so a linear one has neither key.
    if (g.kind == Gradient::Kind::Radial) {
        gradient["r0"] = g.startRadius;
        gradient["r1"] = g.endRadius;
    }
    return gradient;
}

json shapeJson(const Shape& shape) {
    json node = json::object();
    // Any kind other than Ellipse is written as a polygon from its points.
    if (shape.kind == Shape::Kind::Ellipse) {
        node["ell"] = rectJson(shape.ellipse);
    } else {
        json points = json::array();
        for (const auto& point : shape.points) points.push_back(pointJson(point));
        node["poly"] = std::move(points);
    }
    // A gradient wins over a plain colour when both are set; with neither, the shape has no fill
    // key at all.
    if (shape.fillGradient) {
        node["fillGr"] = gradientJson(*shape.fillGradient);
    } else if (shape.fillColor) {
        node["fill"] = shape.fillColor->hex();
    }
    // The stroke colour goes out only with a positive width, so "sc" never appears without "lw".
    if (shape.lineWidth > 0) {
        node["lw"] = shape.lineWidth;
        node["sc"] = shape.strokeColor.hex();
    }
    if (shape.shadow && shape.shadow->opacity != 0) node["sh"] = shadowJson(*shape.shadow);
    return node;
}

// Starts as an empty object and gains a key per non-default value, so a plain layer stays empty
// and nodeFields() can drop it.
json layerJson(const Layer& layer) {
    json l = json::object();
    if (layer.cornerRadius() != 0) l["cr"] = layer.cornerRadius();
    if (layer.borderWidth() != 0) {
        l["bw"] = layer.borderWidth();
        l["bc"] = layer.borderColor().hex();
    }
    const Shadow& shadow = layer.shadow();
    if (shadow.opacity != 0) {
        l["sh"] = shadowJson(shadow);
        // The shadow's path sits inside the opacity check: a shadow that is not drawn sends no
        // path either.
        if (shadow.path) l["shp"] = roundedRectJson(*shadow.path);
    }
    if (const auto& mask = layer.mask())
        l["mask"] = {{"c", mask->corners}, {"r", {mask->radii.width, mask->radii.height}}};
    if (!layer.sublayers().empty()) {
        json sublayers = json::array();
        for (const auto& s : layer.sublayers()) {
            // The frame is the one key each sublayer has; the rest follow the same rule of leaving
            // out what is not set.
            json sub = {{"f", rectJson(s.frame)}};
            if (s.borderWidth != 0) {
                sub["bw"] = s.borderWidth;
                sub["bc"] = s.borderColor.hex();
            }
            if (s.strokePath) {
                sub["path"] = roundedRectJson(*s.strokePath);
                sub["lw"] = s.lineWidth;
                sub["sc"] = s.strokeColor.hex();
            }
            if (s.cornerRadius != 0) sub["cr"] = s.cornerRadius;
            if (s.backgroundColor.alpha != 0) sub["bg"] = s.backgroundColor.hex();
            if (s.shadow.opacity != 0) sub["sh"] = shadowJson(s.shadow);
            sublayers.push_back(std::move(sub));
        }
        l["sub"] = std::move(sublayers);
    }
    if (const auto& gradient = layer.gradient()) l["gr"] = gradientJson(*gradient);
    if (!layer.shapes().empty()) {
        json shapes = json::array();
        for (const auto& shape : layer.shapes()) shapes.push_back(shapeJson(shape));
        l["draw"] = std::move(shapes);
    }
    const LayerTransform& t = layer.transform();
    if (t != LayerTransform{}) l["tf"] = transformJson(t);
    if (t.zPosition != 0) l["z"] = t.zPosition;
    if (layer.shouldRasterize()) l["rast"] = true;
    // Collected first and attached below only if there are some, so a layer without animations has
    // no "la" key.
    json animations = json::array();
    for (const auto& key : layer.animationKeys()) {
        // The dereference relies on each key from animationKeys() still naming an animation of
        // this layer.
        const LayerAnimation& a = *layer.animation(key);
        // "rep" is -1 for an animation that repeats forever and 1 for one that runs once.
        json entry = {{"k", key},
                      {"p", a.keyPath},
                      {"d", a.duration},
                      {"cum", a.cumulative},
                      {"rep", a.repeatForever ? -1 : 1}};
        // by and to are optional; one that is not set is left out instead of being sent as null.
        if (a.by) entry["by"] = *a.by;
        if (a.to) entry["to"] = *a.to;
        animations.push_back(std::move(entry));
    }
    if (!animations.empty()) l["la"] = std::move(animations);
    return l;
}

// The start values under the node's own keys, so the page can draw the view as it was first.
json startJson(const std::vector<std::pair<AnimatedProperty, AnimatedValue>>& from) {
    // The type held in the variant picks the key. A value of another type, such as the empty one
    // of a view transition, matches no branch and adds nothing.
    json start = json::object();
    for (const auto& [property, value] : from) {
        if (const auto* frame = std::get_if<Rect>(&value)) {
            start["f"] = rectJson(*frame);
        } else if (const auto* alpha = std::get_if<double>(&value)) {
            start["a"] = *alpha;
        } else if (const auto* colour = std::get_if<Color>(&value)) {
            start["bg"] = colour->hex();
        } else if (const auto* transform = std::get_if<LayerTransform>(&value)) {
            start["tf"] = transformJson(*transform);
        }
    }
    return start;
}

json animationJson(const RunningAnimation& animation) {
    const Transition& transition = animation.transition;
    std::string curve = curveName(transition.curve);
    // A spring replaces the curve name: damping 0.7 and velocity 0 give "spring(0.7,0)". Each %g
    // takes at most 13 characters, so the text fits the 64-byte buffer.
    if (transition.spring) {
        char text[64];
        std::snprintf(text, sizeof text, "spring(%g,%g)", transition.spring->damping,
                      transition.spring->initialVelocity);
        curve = text;
    }
    json anim = {{"id", animation.id}, {"d", transition.duration}, {"dl", transition.delay}, {"c", curve}};
    // Left out when no record has a start value that startJson() writes.
    if (auto start = startJson(animation.from); !start.empty()) anim["from"] = std::move(start);
    return anim;
}

}  // namespace

json nodeFields(const View& view) {
    assertMainThread();
    const Rect& f = view.frame();
    json node = {{"id", view.id()},
                 {"t", view.kind()},
                 {"n", view.testId()},
                 {"f", rectJson(f)},
                 {"a", view.alpha()},
                 {"hid", view.isHidden()},
                 {"bg", view.backgroundColor().hex()},
                 {"clip", view.clipsToBounds()},
                 {"ui", view.isUserInteractionEnabled()}};
    if (auto layer = layerJson(view.layer()); !layer.empty()) node["l"] = std::move(layer);
    if (auto animation = view.runningAnimation()) node["anim"] = animationJson(*animation);
    if (auto transition = view.runningViewTransition()) {
        node["vt"] = {{"k", transitionName(transition->viewTransition)}, {"d", transition->duration}};
    }
    // Called after the common fields are set, so an override can add keys to the finished node or
    // replace one.
    view.describe(node);
    return node;
}

json nodeJson(const View& view) {
    json node = nodeFields(view);
    json children = json::array();
    // A hidden view still gets "c", as an empty array. View::snapshot() clears the hidden flag
    // around its call to get the children regardless.
    if (!view.isHidden()) {
        for (const auto& subview : view.subviews()) children.push_back(nodeJson(*subview));
    }
    node["c"] = std::move(children);
    return node;
}

json windowFields(const Window& window) {
    return {{"id", window.id()}, {"level", static_cast<int>(window.level())}, {"key", window.isKeyWindow()}};
}

json windowsJson() {
    auto windows = Window::visibleWindows();
    // visibleWindows() gives the front window first, while the list is sent back to front.
    std::reverse(windows.begin(), windows.end());
    json list = json::array();
    for (const auto& window : windows) {
        json entry = windowFields(*window);
        entry["root"] = nodeJson(*window);
        list.push_back(std::move(entry));
    }
    return {{"windows", std::move(list)}};
}

}  // namespace ui
