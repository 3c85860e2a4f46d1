/*
 * Finds an image's type and size from its encoded bytes. raster() picks a parser by signature;
 * each parser checks that enough bytes are present, reads the dimensions through the small byte
 * helpers and passes them to sized(), which refuses a zero side. svg() works on text instead,
 * reading attributes of the first "<svg" tag with attribute() and number(). The byte helpers do
 * not check their index, so a length check has to come before each use.
 */
#include "platform/ui/resources/ImageHeader.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace ui {
namespace {

std::uint32_t byteAt(std::string_view bytes, std::size_t i) {
    // Plain char may be signed; without this cast 0xFF would widen to 0xFFFFFFFF and spoil the
    // shifts and comparisons built on it.
    return static_cast<unsigned char>(bytes[i]);
}

std::uint32_t bigEndian16(std::string_view bytes, std::size_t i) {
    // The first byte is the high one: 01 2C is 300.
    return byteAt(bytes, i) << 8 | byteAt(bytes, i + 1);
}

std::uint32_t bigEndian32(std::string_view bytes, std::size_t i) {
    return bigEndian16(bytes, i) << 16 | bigEndian16(bytes, i + 2);
}

std::uint32_t littleEndian16(std::string_view bytes, std::size_t i) {
    return byteAt(bytes, i) | byteAt(bytes, i + 1) << 8;
}

std::uint32_t littleEndian24(std::string_view bytes, std::size_t i) {
    return littleEndian16(bytes, i) | byteAt(bytes, i + 2) << 16;
}

std::optional<ImageHeader> sized(ImageHeader::Type type, std::uint32_t width, std::uint32_t height) {
    // A zero side counts as no image, which spares callers a division by zero when they work out
    // proportions.
    if (width == 0 || height == 0) return std::nullopt;
    return ImageHeader{type, {static_cast<double>(width), static_cast<double>(height)}};
}

std::optional<ImageHeader> png(std::string_view bytes) {
    // Signature, then the IHDR chunk: length, "IHDR", width, height (big-endian).
    if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR") return std::nullopt;
    // The 8 signature bytes, 4 of length and 4 of chunk name put the width at 16 and the height at
    // 20, hence the minimum of 24 bytes above.
    return sized(ImageHeader::Type::Png, bigEndian32(bytes, 16), bigEndian32(bytes, 20));
}

std::optional<ImageHeader> jpeg(std::string_view bytes) {
    // Segments follow the start marker: FF, a marker byte, a big-endian length that counts itself.
    // A start-of-frame segment (C0-CF but C4, C8, CC) holds precision, height, width.
    std::size_t i = 2;
    // Four bytes cover a marker and its length, so both can be read in the loop without a further
    // check.
    while (i + 4 <= bytes.size()) {
        if (byteAt(bytes, i) != 0xFF) return std::nullopt;
        const std::uint32_t marker = byteAt(bytes, i + 1);
        if (marker == 0xFF) {  // fill byte
            // Any number of FF bytes may come before a marker, so only one is skipped and the next
            // is looked at again.
            ++i;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            i += 2;
            continue;
        }
        const std::uint32_t length = bigEndian16(bytes, i + 2);
        // The length includes its own two bytes, so a smaller value is malformed and would put the
        // next step inside this field.
        if (length < 2) return std::nullopt;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // The frame's height is at i + 5 and its width at i + 7, so nine bytes from the marker
            // are needed. The height is stored first, which is why the arguments below look
            // swapped.
            if (i + 9 > bytes.size()) return std::nullopt;
            return sized(ImageHeader::Type::Jpeg, bigEndian16(bytes, i + 7), bigEndian16(bytes, i + 5));
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // end or scan before any frame
        // The marker's two bytes are not part of the length: a segment of length 16 moves i on by
        // 18.
        i += 2 + length;
    }
    return std::nullopt;
}

std::optional<ImageHeader> gif(std::string_view bytes) {
    if (bytes.size() < 10) return std::nullopt;
    // Width and height follow the 6-byte signature, low byte first: C8 00 is 200.
    return sized(ImageHeader::Type::Gif, littleEndian16(bytes, 6), littleEndian16(bytes, 8));
}

std::optional<ImageHeader> webp(std::string_view bytes) {
    // The furthest read below is the extended height in bytes 27 to 29. One check for 30 bytes
    // covers all three layouts.
    if (bytes.size() < 30) return std::nullopt;
    const std::string_view chunk = bytes.substr(12, 4);
    if (chunk == "VP8 ") {
        // Lossy: a key frame's start code, then 14-bit width and height.
        if (bytes.substr(23, 3) != "\x9d\x01\x2a") return std::nullopt;
        // The two high bits of each field hold a scaling hint, not size, and are masked off.
        return sized(ImageHeader::Type::WebP, littleEndian16(bytes, 26) & 0x3FFF,
                     littleEndian16(bytes, 28) & 0x3FFF);
    }
    if (chunk == "VP8L") {
        // Lossless: a signature byte, then width - 1 and height - 1 in 14 bits each.
        if (byteAt(bytes, 20) != 0x2F) return std::nullopt;
        // The four bytes form one little-endian number with the width in the lowest 14 bits and
        // the height in the next 14: 63 40 0C 00 gives 99 and 49, so the image is 100 by 50.
        const std::uint32_t bits =
            byteAt(bytes, 21) | byteAt(bytes, 22) << 8 | byteAt(bytes, 23) << 16 | byteAt(bytes, 24) << 24;
        return sized(ImageHeader::Type::WebP, (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
    }
    if (chunk == "VP8X") {
        // Extended: canvas width - 1 and height - 1 in 24 bits each.
        return sized(ImageHeader::Type::WebP, littleEndian24(bytes, 24) + 1, littleEndian24(bytes, 27) + 1);
    }
    return std::nullopt;
}

// The value of attribute `name` inside the tag text `tag`; empty when absent.
std::string_view attribute(std::string_view tag, std::string_view name) {
    // A match counts only after white space and before '=', so looking for "width" passes over
    // "stroke-width" and goes on to the next occurrence.
    for (std::size_t i = tag.find(name); i != std::string_view::npos; i = tag.find(name, i + 1)) {
        const bool startsWord =
            i > 0 && (tag[i - 1] == ' ' || tag[i - 1] == '\n' || tag[i - 1] == '\t' || tag[i - 1] == '\r');
        std::size_t j = i + name.size();
        while (j < tag.size() && tag[j] == ' ') ++j;
        if (!startsWord || j >= tag.size() || tag[j] != '=') continue;
        ++j;
        while (j < tag.size() && tag[j] == ' ') ++j;
        if (j >= tag.size() || (tag[j] != '"' && tag[j] != '\'')) continue;
        // The value ends at the same kind of quote that opened it, so the other kind may appear
        // inside.
        const std::size_t end = tag.find(tag[j], j + 1);
        if (end == std::string_view::npos) return {};
        return tag.substr(j + 1, end - j - 1);
    }
    return {};
}

// The leading number of `text` ("24", "24px", "12.5"), advancing past it and the blanks or commas
// after it; none when there is none.
std::optional<double> number(std::string_view& text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == ',')) text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts "inf" and "nan" as numbers, so those are refused separately.
    if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    while (!text.empty() && text.front() >= 'a' && text.front() <= 'z') text.remove_prefix(1);  // units
    return value;
}

}  // namespace

std::optional<ImageHeader> ImageHeader::raster(std::string_view bytes) {
    if (bytes.substr(0, 8) == "\x89PNG\r\n\x1a\n") return png(bytes);
    if (bytes.substr(0, 3) == "\xFF\xD8\xFF") return jpeg(bytes);
    if (bytes.substr(0, 6) == "GIF87a" || bytes.substr(0, 6) == "GIF89a") return gif(bytes);
    // substr() throws when its start lies beyond the end, so the length is tested before looking
    // at offset 8. The checks above start at 0 and merely compare unequal on short input.
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP")
        return webp(bytes);
    return std::nullopt;
}

std::optional<ImageHeader> ImageHeader::svg(std::string_view text) {
    const std::size_t start = text.find("<svg");
    if (start == std::string_view::npos) return std::nullopt;
    const std::size_t end = text.find('>', start);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view tag = text.substr(start, end - start);
    std::string_view width = attribute(tag, "width"), height = attribute(tag, "height");
    auto w = number(width), h = number(height);
    // If either side is missing, both come from the view box, so a lone width is not combined with
    // a height from elsewhere.
    if (!w || !h) {
        // No size of its own: the view box's width and height.
        std::string_view box = attribute(tag, "viewBox");
        auto x = number(box), y = number(box);
        // Each call consumes one number from box, so the order matters: "0 0 24 16" gives x and y
        // as 0, then 24 wide and 16 high.
        w = number(box);
        h = number(box);
        if (!x || !y) return std::nullopt;
    }
    // Sizes above 100000 on either side are refused along with zero and negative ones.
    if (!w || !h || *w <= 0 || *h <= 0 || *w > 100000 || *h > 100000) return std::nullopt;
    return ImageHeader{Type::Svg, {*w, *h}};
}

const char* typeName(ImageHeader::Type type) {
    switch (type) {
        case ImageHeader::Type::Png:
            return "png";
        case ImageHeader::Type::Jpeg:
            return "jpeg";
        case ImageHeader::Type::Gif:
            return "gif";
        case ImageHeader::Type::WebP:
            return "webp";
        case ImageHeader::Type::Svg:
            return "svg";
    }
    return "png";
}

}  // namespace ui
