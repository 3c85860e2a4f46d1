/*
 * Both public functions decode one sequence at the front of the view, cut it off and go on until
 * nothing is left. The decoder answers length 0 for a malformed start: validation stops there,
 * while printing puts in a replacement character, drops one byte and tries again.
 */
#include "platform/text/Utf8.h"

#include <cstddef>
#include <cstdint>

namespace platform {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `bytes` (0 when there is none),
// and its code point.
std::size_t sequenceAt(std::string_view bytes, char32_t& c) {
    // Reads the first byte unchecked, so the view must not be empty; both loops test that first.
    const auto b = static_cast<std::uint8_t>(bytes[0]);
    if (b < 0x80) {
        c = b;
        return 1;
    }
    std::size_t length;
    // C0 and C1 could only begin overlong forms, so length 2 needs no check at the end.
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        c = b & 0x07;
    } else {
        return 0;
    }
    if (bytes.size() < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto t = static_cast<std::uint8_t>(bytes[k]);
        if ((t & 0xC0) != 0x80) return 0;
        // Six bits per continuation byte: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        c = (c << 6) | (t & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        char32_t c;
        const std::size_t length = sequenceAt(bytes, c);
        if (length == 0) return false;
        bytes.remove_prefix(length);
    }
    return true;
}

std::string printableText(std::string_view text) {
    constexpr std::string_view kHexDigits = "0123456789ABCDEF";
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string printable;
    printable.reserve(text.size());
    while (!text.empty()) {
        char32_t c;
        const std::size_t length = sequenceAt(text, c);
        if (length == 0) {
            printable += kReplacement;
            // A single byte, so that good text after a broken sequence survives: E2 82 41 prints
            // two replacement characters, then "A".
            text.remove_prefix(1);
            continue;
        }
        if (isControl(c)) {
            printable += "\\u00";
            printable += kHexDigits[c >> 4];
            printable += kHexDigits[c & 0xF];
        } else {
            printable += text.substr(0, length);
        }
        text.remove_prefix(length);
    }
    return printable;
}

}  // namespace platform
