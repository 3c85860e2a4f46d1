/*
 * Checks plain value types by exact results: colours as hex text, rectangle edges, text
 * measurement and image descriptions. No window or harness is needed. Text sizes follow from the
 * number of characters and the font size alone, so the expected values can be worked out by hand
 * and compared exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/resources/Image.h"
#include "platform/ui/resources/TextMetrics.h"
#include "platform/ui/views/Color.h"

namespace {

using ui::Font;
using ui::Size;
using ui::TextMetrics;

TEST(UiValues, ColorHexRoundsAndClamps) {
    EXPECT_EQ(ui::Color::rgb255(174, 49, 49).hex(), "#AE3131FF");
    // 0.5 * 255 = 127.5, which rounds up to 128, hex 80.
    EXPECT_EQ(ui::Color::rgb255(85, 85, 85, 0.5).hex(), "#55555580");
    EXPECT_EQ(ui::Color::clear().hex(), "#00000000");
    // Parts outside 0 to 1 are clamped, 2 to FF and -1 to 00. NaN is neither above nor below a
    // limit, so clamping by comparison alone would not settle it; it has to come out as 00.
    EXPECT_EQ((ui::Color{2, -1, std::nan(""), 1}).hex(), "#FF0000FF");
}

TEST(UiValues, RectContainsItsTopLeftEdgeButNotItsBottomRight) {
    const ui::Rect r{10, 20, 30, 40};
    EXPECT_TRUE(r.contains({10, 20}));
    EXPECT_TRUE(r.contains({39.9, 59.9}));
    // 10 + 30 = 40 is the first x outside, so two rectangles side by side do not both contain a
    // point on their shared edge.
    EXPECT_FALSE(r.contains({40, 30}));
    EXPECT_FALSE(r.contains({20, 60}));
    // The insets run top, left, bottom, right. The height would be 40 - 5 - 50 = -15 and is held
    // at 0.
    EXPECT_EQ(r.inset({5, 5, 50, 5}), (ui::Rect{15, 25, 20, 0}));
}

TEST(UiValues, TextMetricsMeasureLinesAndWrap) {
    const Font font{"Quicksand-Bold", 20};  // 10 per narrow character, lines 24 high
    const double unlimited = std::numeric_limits<double>::infinity();
    EXPECT_EQ(TextMetrics::lineHeight(font), 24);
    EXPECT_EQ(TextMetrics::lineHeight({"x", 17}), 20);  // round(20.4)
    EXPECT_EQ(TextMetrics::width("abc", font), 30);
    EXPECT_EQ(TextMetrics::width("日本", font), 40);      // wide characters count double
    EXPECT_EQ(TextMetrics::width("é", font), 10);         // one code point, two bytes
    EXPECT_EQ(TextMetrics::width("\xff\xfe", font), 20);  // invalid bytes: one character each
    // Characters are counted the same way.
    EXPECT_EQ(TextMetrics::characterCount(""), 0u);
    EXPECT_EQ(TextMetrics::characterCount("abc"), 3u);
    EXPECT_EQ(TextMetrics::characterCount("日本é"), 3u);
    EXPECT_EQ(TextMetrics::characterCount("\xff\xfe"), 2u);

    // A `maxLines` of 0 means no limit.
    struct Case {
        const char* text;
        double maxWidth;
        int maxLines;
        Size expected;
    };
    const Case cases[] = {
        {"", 100, 0, {0, 0}},
        {"one two three", unlimited, 0, {130, 24}},
        {"one two three", 75, 0, {70, 48}},      // "one two" | "three"
        {"one two three", 45, 0, {40, 96}},      // "one" | "two" | "thre" | "e"
        {"one two three", 45, 2, {30, 48}},      // cut to two lines
        {"abcdefghij", 45, 0, {40, 72}},         // a long word breaks inside: 4 + 4 + 2
        {"one\n\ntwo", unlimited, 0, {30, 72}},  // an empty line counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The width is that of the widest line kept. At 45 four characters fit; cut to two lines,
        // "thre" no longer counts, which gives 30 instead of 40.
        const Size size = TextMetrics::fittingSize(c.text, font, c.maxWidth, c.maxLines);
        EXPECT_EQ(size, c.expected);
    }
}

TEST(UiValues, ImageOperationsAreDescriptions) {
    const auto arrow = ui::Image::named("detailButton", {30, 30}, 2);
    // Operations return a new image and leave `arrow` as it was.
    const auto back = arrow.mirrored();
    EXPECT_TRUE(back.isMirrored());
    EXPECT_TRUE(back.mirrored().isMirrored());  // the mirrored orientation, not a toggle
    EXPECT_FALSE(arrow.isMirrored());

    const auto tinted = arrow.tinted(ui::Color::white());
    EXPECT_EQ(tinted.tint(), ui::Color::white());
    EXPECT_EQ(tinted.name(), "detailButton");
    // Both sides are rounded to whole points, 20.4 down and 19.6 up.
    EXPECT_EQ(arrow.resized({20.4, 19.6}).size(), (Size{20, 20}));
    EXPECT_EQ(arrow.resized({20.4, 19.6}).scale(), 2);
    EXPECT_TRUE(arrow.withTemplate(true).isTemplate());
    EXPECT_FALSE(ui::Image());
    EXPECT_NE(arrow, back);
}

}  // namespace
