/*
 * Measures UTF-8 text by rule instead of by font data: bytes are decoded to code points, each
 * becomes a glyph of half or full font size, and the widths are summed on one line or wrapped
 * greedily into several. The one-line width, the wrapped size and the character count share one
 * decoder, so they agree on what a character is. No state is kept between calls.
 */
#include "platform/ui/resources/TextMetrics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ui {

namespace {

// The code point starting at `text[i]`, advancing `i`; an invalid byte is one code point of its own.
char32_t nextCodePoint(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xE  ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 0;
    // ASCII, a stray continuation byte and a lead whose sequence would run past the end are taken
    // alone; i still advances, so the callers' loops end.
    if (length <= 1 || i + length > text.size()) {
        ++i;
        return lead;
    }
    // Keeps the lead's payload bits: for the bytes C3 A9, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29
    // gives 0xE9.
    char32_t code = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[i + k]);
        // Only the lead is consumed here, so the byte that broke the sequence is read afresh as a
        // lead.
        if ((byte & 0xC0) != 0x80) {
            ++i;
            return lead;
        }
        code = (code << 6) | (byte & 0x3F);
    }
    i += length;
    return code;
}

bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

struct Glyph {
    char32_t code;
    double width;
};

std::vector<Glyph> glyphs(std::string_view text, const Font& font) {
    std::vector<Glyph> result;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t code = nextCodePoint(text, i);
        result.push_back({code, (isWide(code) ? 1.0 : 0.5) * font.size});
    }
    return result;
}

}  // namespace

std::size_t TextMetrics::characterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) nextCodePoint(text, i);
    return count;
}

double TextMetrics::lineHeight(const Font& font) {
    return std::round(1.2 * font.size);
}

double TextMetrics::width(std::string_view text, const Font& font) {
    double total = 0;
    for (const auto& glyph : glyphs(text, font)) total += glyph.width;
    return total;
}

// At size 10 and maxWidth 20, "ab cd" puts 10 on the first line; 10 + 5 + 10 exceeds 20, so the
// second word opens a line, the space between is dropped, and the result is 10 x 24.
Size TextMetrics::fittingSize(std::string_view text, const Font& font, double maxWidth, int maxLines) {
    if (text.empty()) return {};
    std::vector<double> lines{0};
    double word = 0;    // width of the word being read
    double spaces = 0;  // width of the spaces before it
    auto newLine = [&] { lines.push_back(0); };
    auto placeWord = [&] {
        if (lines.back() > 0 && lines.back() + spaces + word > maxWidth) {
            newLine();
        } else if (lines.back() > 0) {
            lines.back() += spaces;
        }
        lines.back() += word;
        word = 0;
        spaces = 0;
    };
    for (const auto& glyph : glyphs(text, font)) {
        if (glyph.code == '\n') {
            placeWord();
            newLine();
        } else if (glyph.code == ' ') {
            placeWord();
            spaces += glyph.width;
        } else {
            // Without the word > 0 test, a glyph wider than maxWidth would place an empty word and
            // leave an empty line before it.
            if (word + glyph.width > maxWidth && word > 0) {
                // A word longer than a line breaks inside.
                placeWord();
                newLine();
            }
            word += glyph.width;
        }
    }
    placeWord();
    std::size_t count = lines.size();
    if (maxLines > 0) count = std::min(count, static_cast<std::size_t>(maxLines));
    const double widest =
        *std::max_element(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(count));
    // A single glyph may be wider than maxWidth, so the reported width is capped.
    return {std::min(widest, maxWidth), static_cast<double>(count) * lineHeight(font)};
}

}  // namespace ui
