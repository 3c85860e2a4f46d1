#pragma once
// Deterministic text measurement shared by the model and the page (which sets line-height 1.2), so
// heights computed here agree with what the browser shows: a line is round(1.2 x size) high; a
// character is 0.5 x size wide, a wide East Asian one 1.0 x size. Text is UTF-8; invalid bytes count
// as one narrow character each. Any thread; nothing throws except std::bad_alloc.

#include <string_view>

#include "platform/ui/views/Font.h"
#include "platform/ui/views/Geometry.h"

namespace ui {

class TextMetrics {
public:
    static double lineHeight(const Font& font);
    // The width of `text` on one line (line breaks count as spaces).
    static double width(std::string_view text, const Font& font);
    // The size `text` takes when wrapped at `maxWidth` (at spaces, and inside a word longer than a
    // line) and at its line breaks, on at most `maxLines` lines (0: no limit): the widest line and the
    // lines' height. Empty text takes no room.
    static Size fittingSize(std::string_view text, const Font& font, double maxWidth, int maxLines = 0);
    // The number of characters of `text` as measured here: code points, an invalid byte counting as one.
    static std::size_t characterCount(std::string_view text);
};

}  // namespace ui
