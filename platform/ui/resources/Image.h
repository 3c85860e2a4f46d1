#pragma once
// An image as a description, never pixels: where it comes from (a name in the resources, a file, an
// image the loader fetched, or a frozen copy of a view subtree) with its size in points and scale,
// and the operations the screens apply (mirrored, tinted, resized, template), which the renderer
// carries out. A plain value: copies share the frozen subtree; any thread; nothing throws except
// std::bad_alloc.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "platform/ui/views/Color.h"
#include "platform/ui/views/Geometry.h"

namespace ui {

class Image {
public:
    enum class Source { None, Named, File, Loaded, Snapshot };

    // No image.
    Image() = default;
    static Image named(std::string name, Size size = {}, double scale = 1);
    static Image file(std::string path, Size size, double scale = 1);
    // An image the image loader keeps under `key` (its cache name).
    static Image loaded(std::string key, Size size, double scale = 1);
    // A frozen copy of a view subtree as its node JSON (View::snapshot()).
    static Image snapshot(std::shared_ptr<const nlohmann::json> subtree, Size size);

    Source source() const { return source_; }
    explicit operator bool() const { return source_ != Source::None; }
    // The name, path or key it was made from.
    const std::string& name() const { return name_; }
    Size size() const { return size_; }
    double scale() const { return scale_; }
    const std::shared_ptr<const nlohmann::json>& subtree() const { return subtree_; }

    bool isMirrored() const { return mirrored_; }
    const std::optional<Color>& tint() const { return tint_; }
    bool isTemplate() const { return template_; }

    // The same image drawn left-right mirrored (the mirrored-up orientation; mirroring a mirrored
    // image keeps it mirrored).
    Image mirrored() const;
    // Only the image's opaque shape, filled with `color` (source-in); transparent areas stay so.
    Image tinted(Color color) const;
    // Redrawn at `size`, made whole points.
    Image resized(Size size) const;
    Image withTemplate(bool isTemplate) const;

    friend bool operator==(const Image&, const Image&) = default;

private:
    Source source_ = Source::None;
    std::string name_;
    Size size_;
    double scale_ = 1;
    std::shared_ptr<const nlohmann::json> subtree_;
    bool mirrored_ = false;
    std::optional<Color> tint_;
    bool template_ = false;
};

}  // namespace ui
