#pragma once
// What the first bytes of an image file say: its type and its size in pixels. Raster types are known
// by their signature (PNG, JPEG, GIF, WebP), so that a page or a text served in place of an image is
// refused; SVG (only ever from the bundle) by its root element's width and height, or its view box.
// No pixel is decoded.
//
// Reads outside input (images fetched from the network): every read is bounded by the bytes given.
// Any thread; nothing throws but std::bad_alloc.

#include <optional>
#include <string_view>

#include "platform/ui/views/Geometry.h"

namespace ui {

struct ImageHeader {
    enum class Type { Png, Jpeg, Gif, WebP, Svg };

    Type type;
    Size pixels;

    // The header of a PNG, JPEG, GIF or WebP image with a size of at least one pixel each way; none
    // for anything else, or when the bytes end before the size.
    static std::optional<ImageHeader> raster(std::string_view bytes);
    // The size of an SVG document's root element; none when it has no positive width and height.
    static std::optional<ImageHeader> svg(std::string_view text);
};

const char* typeName(ImageHeader::Type type);

}  // namespace ui
