/*
 * Builds image descriptions and derives new ones from them without touching the original: each
 * operation copies the whole value, changes one property and returns the copy, so calls can be
 * chained. file() and loaded() go through named() and then replace the source, so whatever named()
 * sets applies to all three.
 */
#include "platform/ui/resources/Image.h"

#include <cmath>

namespace ui {

Image Image::named(std::string name, Size size, double scale) {
    Image image;
    image.source_ = Source::Named;
    image.name_ = std::move(name);
    image.size_ = size;
    image.scale_ = scale;
    return image;
}

Image Image::file(std::string path, Size size, double scale) {
    Image image = named(std::move(path), size, scale);
    image.source_ = Source::File;
    return image;
}

Image Image::loaded(std::string key, Size size, double scale) {
    Image image = named(std::move(key), size, scale);
    image.source_ = Source::Loaded;
    return image;
}

// The scale keeps its default of 1 and the name stays empty.
Image Image::snapshot(std::shared_ptr<const nlohmann::json> subtree, Size size) {
    Image image;
    image.source_ = Source::Snapshot;
    image.subtree_ = std::move(subtree);
    image.size_ = size;
    return image;
}

Image Image::mirrored() const {
    Image image = *this;
    image.mirrored_ = true;
    return image;
}

Image Image::tinted(Color color) const {
    Image image = *this;
    image.tint_ = color;
    return image;
}

Image Image::resized(Size size) const {
    Image image = *this;
    // Halves round away from zero, so 12.5 becomes 13. Only the size changes; the scale is kept.
    image.size_ = {std::round(size.width), std::round(size.height)};
    return image;
}

Image Image::withTemplate(bool isTemplate) const {
    Image image = *this;
    image.template_ = isTemplate;
    return image;
}

}  // namespace ui
