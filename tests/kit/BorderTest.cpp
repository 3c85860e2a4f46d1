/*
 * Judges borders by what can be seen of them as well as by their stored values. visibleLine turns
 * a layer's frame and border width into the strip that is left inside the view, and the first test
 * compares that strip on all four sides with the edge asked for. The second follows the rounded
 * mask and its stroked outline from the layer into the JSON made for the renderer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <ostream>

#include "kit/Border.h"
#include "platform/ui/test/Harness.h"
#include "platform/ui/views/NodeJson.h"

namespace ui {
// Lives in Rect's own namespace, where gtest finds it by argument lookup, so a failed comparison
// prints x, y, width and height instead of raw bytes.
void PrintTo(const Rect& r, std::ostream* out) {
    *out << r.minX() << "," << r.minY() << "," << r.size.width << "," << r.size.height;
}
}  // namespace ui

namespace {

using ui::Rect;

// No case below adds a Top border; that side is there to prove that nothing shows along it.
enum class Side { Left, Right, Top, Bottom };

// The part of the line a border layer draws along `side` of its frame (inside the frame, as layer
// borders are) that falls within the view's bounds; empty when none does.
Rect visibleLine(const ui::Sublayer& layer, Side side, ui::Size view) {
    const Rect& f = layer.frame;
    const double w = layer.borderWidth;
    Rect line = f;
    switch (side) {
        case Side::Left:
            line = {f.minX(), f.minY(), w, f.size.height};
            break;
        case Side::Right:
            line = {f.maxX() - w, f.minY(), w, f.size.height};
            break;
        case Side::Top:
            line = {f.minX(), f.minY(), f.size.width, w};
            break;
        case Side::Bottom:
            line = {f.minX(), f.maxY() - w, f.size.width, w};
            break;
    }
    // A layer may reach beyond the view to hide its other edges. With frame {-3, -3, 126, 50},
    // width 3 and a 120 by 44 view, the left line spans -3 to 0 and the right one 120 to 123, so
    // both are cut to nothing.
    const double x0 = std::max(line.minX(), 0.0), x1 = std::min(line.maxX(), view.width);
    const double y0 = std::max(line.minY(), 0.0), y1 = std::min(line.maxY(), view.height);
    // Strips of no thickness become the default Rect, so that callers can compare with Rect{}
    // wherever the line was hidden.
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

TEST(Border, AOneSidedBorderShowsOnlyAlongItsEdgeFlushWithItAtAnyWidth) {
    ui::test::Harness h;
    const ui::Color grey = ui::Color::rgb255(51, 51, 51);
    struct Case {
        const char* what;
        void (*add)(ui::View&, ui::Color, double);
        Side side;
    };
    const Case cases[] = {
        {"right", Border::addRightBorder, Side::Right},
        {"left", Border::addLeftBorder, Side::Left},
        {"bottom", Border::addBottonBorder, Side::Bottom},
    };
    const ui::Size size{120, 44};
    for (const auto& c : cases) {
        for (double width : {1.0, 3.0}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(width));
            // The origin is not zero, so a border placed by the view's frame instead of its bounds
            // would miss the expected strip.
            auto view = std::make_shared<ui::View>(Rect{30, 40, size.width, size.height});
            c.add(*view, grey, width);
            // visibleLine counts whatever lies outside the bounds as hidden, which holds only if
            // the view clips.
            EXPECT_TRUE(view->clipsToBounds());
            ASSERT_EQ(view->layer().sublayers().size(), 1u);
            const auto& layer = view->layer().sublayers().front();
            EXPECT_EQ(layer.borderWidth, width);
            EXPECT_EQ(layer.borderColor, grey);
            EXPECT_FALSE(layer.strokePath);
            // At width 3 the right border is {117, 0, 3, 44} and the bottom one {0, 41, 120, 3}.
            const Rect expected = [&]() -> Rect {
                switch (c.side) {
                    case Side::Right:
                        return {size.width - width, 0, width, size.height};
                    case Side::Left:
                        return {0, 0, width, size.height};
                    default:
                        return {0, size.height - width, size.width, width};
                }
            }();
            for (Side side : {Side::Left, Side::Right, Side::Top, Side::Bottom}) {
                SCOPED_TRACE(static_cast<int>(side));
                EXPECT_EQ(visibleLine(layer, side, size), side == c.side ? expected : Rect{});
            }
        }
    }
}

TEST(Border, TheRoundedOutlineMasksAndStrokesOnlyTheChosenCorners) {
    ui::test::Harness h;
    const ui::Color red = ui::Color::rgb255(173, 49, 49);
    // One pair of neighbouring corners and one diagonal pair.
    for (unsigned corners :
         {ui::TopLeftCorner | ui::TopRightCorner, ui::TopLeftCorner | ui::BottomRightCorner}) {
        SCOPED_TRACE(corners);
        auto view = std::make_shared<ui::View>(Rect{10, 20, 300, 200});
        Border::addBorderWithCorners(*view, corners, {12, 12}, red);

        // In the view's own coordinates, hence from 0,0 although the view sits at 10,20.
        const ui::RoundedRect shape{{0, 0, 300, 200}, corners, {12, 12}};
        EXPECT_EQ(view->layer().mask(), shape);
        ASSERT_EQ(view->layer().sublayers().size(), 1u);
        const auto& outline = view->layer().sublayers().front();
        EXPECT_EQ(outline.strokePath, shape);
        EXPECT_EQ(outline.lineWidth, 2.0);
        EXPECT_EQ(outline.strokeColor, red);
        EXPECT_EQ(outline.borderWidth, 0);  // a stroke with nothing filled

        // What the renderer receives: two corners in the mask and in the stroked path.
        const auto node = ui::nodeJson(*view);
        // The corner bits arrive as the same number, the radii as an array of two and the colour
        // as its hex text.
        EXPECT_EQ(node["l"]["mask"]["c"], corners);
        EXPECT_EQ(node["l"]["mask"]["r"], nlohmann::json::array({12, 12}));
        EXPECT_EQ(node["l"]["sub"][0]["path"]["c"], corners);
        EXPECT_EQ(node["l"]["sub"][0]["lw"], 2.0);
        EXPECT_EQ(node["l"]["sub"][0]["sc"], red.hex());
    }
}

}  // namespace
