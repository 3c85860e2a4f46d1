/*
 * Keeps an image with its content mode and blur, and turns them into the "img" fields of the
 * view's node. The setters pass through setProperty(); describe() later reads the stored values
 * and leaves the common fields to imageJson(), which needs no view.
 */
#include "platform/ui/views/ImageView.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace ui {

namespace {

const char* modeName(ContentMode mode) {
    switch (mode) {
        case ContentMode::ScaleToFill:
            return "fill";
        case ContentMode::AspectFit:
            return "aspectFit";
        case ContentMode::AspectFill:
            return "aspectFill";
        case ContentMode::Center:
            return "center";
    }
    // Reached only by a value outside the enumeration.
    return "fill";
}

const char* sourceName(Image::Source source) {
    switch (source) {
        case Image::Source::None:
            return "none";
        case Image::Source::Named:
            return "named";
        case Image::Source::File:
            return "file";
        case Image::Source::Loaded:
            return "loaded";
        case Image::Source::Snapshot:
            return "snapshot";
    }
    return "none";
}

}  // namespace

// The base class is built before image_, so the size is read before the image is moved away.
ImageView::ImageView(Image image) : View({{0, 0}, image.size()}), image_(std::move(image)) {
    setUserInteractionEnabled(false);
}

void ImageView::setImage(Image image) {
    setProperty(image_, std::move(image));
}

void ImageView::setContentMode(ContentMode mode) {
    setProperty(contentMode_, mode);
}

void ImageView::setBlurRadius(double points) {
    // Negative values become 0, and so does NaN, because its comparison with 0.0 is false.
    setProperty(blurRadius_, std::max(0.0, points));
}

void ImageView::describe(nlohmann::json& node) const {
    if (!image_) return;
    node["img"] = imageJson(image_, contentMode_);
    // Must follow the assignment above, which replaces the whole "img" value.
    if (blurRadius_ > 0) node["img"]["blur"] = blurRadius_;
}

// A missing tint is written as null, so that field is present for every image; "name", "key" and
// "snap" appear only when they apply.
nlohmann::json imageJson(const Image& image, ContentMode mode) {
    // Paths stay in the process: the renderer serves images by opaque number, found from the name of
    // a named image or the image loader's cache key of a loaded one (which it drops from what it sends).
    nlohmann::json json = {{"src", sourceName(image.source())},
                           {"w", image.size().width},
                           {"h", image.size().height},
                           {"mode", modeName(mode)},
                           {"mirror", image.isMirrored()},
                           {"tint", image.tint() ? nlohmann::json(image.tint()->hex()) : nlohmann::json()},
                           {"tpl", image.isTemplate()}};
    if (image.source() == Image::Source::Named) json["name"] = image.name();
    // "key" carries the same name() value as "name" does for a named image; the source decides
    // which field is used.
    if (image.source() == Image::Source::Loaded) json["key"] = image.name();
    if (image.subtree()) json["snap"] = *image.subtree();
    return json;
}

}  // namespace ui
