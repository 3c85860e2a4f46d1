/*
 * Checks how views get their frames: from pins between edges, from autoresizing flags, from a
 * subclass's own layout and from a label's measured text. Except for the label test, each test
 * builds a small tree in a harness window, changes pins or frames and reads the frames back. Pins
 * take effect when a layout runs, so a settle or layoutIfNeeded has to come between the change and
 * the check. Autoresizing differs: it moves the subviews as soon as their superview's frame is
 * set.
 */
#include <gtest/gtest.h>

#include "platform/ui/test/Harness.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

namespace {

using ui::Edge;
using ui::Rect;
using ui::View;

TEST(UiLayout, PinsResolvePerAxisInTheDesignsOrder) {
    ui::test::Harness h;  // 375 x 667
    struct Case {
        const char* what;
        std::function<void(View& view, const std::shared_ptr<View>& earlier)> pin;
        Rect expected;
    };
    const Case cases[] = {
        {"H:|-10-[v]-20-| V:|[v]|",
         [](View& v, auto&) {
             // Two opposite pins set both position and size: x is 10 and the width is 375 - 10 -
             // 20 = 345.
             v.pin(Edge::Leading, 10);
             v.pin(Edge::Trailing, 20);
             v.pin(Edge::Top);
             v.pin(Edge::Bottom);
         },
         {10, 0, 345, 667}},
        {"H:[v(==320)] centred, V:|-8-[v(44)]",
         [](View& v, auto&) {
             v.pin(Edge::Width, 320);
             // With the width pinned, centring gives x = (375 - 320) / 2 = 27.5.
             v.pin(Edge::CenterX);
             v.pin(Edge::Top, ui::kStandardSpacing);
             v.pin(Edge::Height, 44);
         },
         {27.5, 8, 320, 44}},
        {"trailing + width, bottom + height",
         [](View& v, auto&) {
             // Measured back from the far edges: x = 375 - 5 - 50 = 320 and y = 667 - 46 - 46 =
             // 575.
             v.pin(Edge::Trailing, 5);
             v.pin(Edge::Width, 50);
             v.pin(Edge::Bottom, 46);
             v.pin(Edge::Height, 46);
         },
         {320, 575, 50, 46}},
        {"top to an earlier sibling's bottom + 8, same width as it",
         [](View& v, auto& earlier) {
             // The sibling is at {30, 40, 100, 100}, so its bottom is 140 and the top lands at
             // 148. The constant -20 is added to its width: 100 - 20 = 80.
             v.pin(Edge::Top, earlier, Edge::Bottom, 8);
             v.pin(Edge::Leading, earlier, Edge::Leading);
             v.pin(Edge::Width, earlier, Edge::Width, -20);
             v.pin(Edge::Height, 10);
         },
         {30, 148, 80, 10}},
        {"leading + trailing win over a width",
         [](View& v, auto&) {
             // The width of 10 loses once both sides are pinned. Nothing pins the vertical axis,
             // so y = 1 and height 2 stay from the starting frame.
             v.pin(Edge::Leading, 0);
             v.pin(Edge::Trailing, 0);
             v.pin(Edge::Width, 10);
         },
         {0, 1, 375, 2}},
        {"edges that cross give no negative size",
         [](View& v, auto&) {
             // The right side would fall at 375 - 300 = 75, left of 300, for a width of -225. The
             // width stops at 0 and x keeps the leading value.
             v.pin(Edge::Leading, 300);
             v.pin(Edge::Trailing, 300);
         },
         {300, 1, 0, 2}},
        {"a lone edge keeps the size",
         [](View& v, auto&) {
             // The starting size of 1 x 2 stays, so x = 375 - 1 = 374 and y = (667 - 2) / 2 =
             // 332.5.
             v.pin(Edge::Trailing, 0);
             v.pin(Edge::CenterY, 0);
         },
         {374, 332.5, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = std::make_shared<View>(h.window()->bounds());
        auto earlier = std::make_shared<View>(Rect{30, 40, 100, 100});
        auto view = std::make_shared<View>(Rect{0, 1, 1, 2});
        root->addSubview(earlier);
        root->addSubview(view);
        c.pin(*view, earlier);
        h.window()->addSubview(root);
        h.settle();  // the layout pass of this run-loop turn
        EXPECT_EQ(view->frame(), c.expected);
        // Takes the tree out so that the next case starts without this root in the window.
        root->removeFromSuperview();
    }
}

TEST(UiLayout, AConstraintOutletMovesItsViewAtTheNextLayout) {
    ui::test::Harness h;
    auto panel = std::make_shared<View>();
    h.window()->addSubview(panel);
    auto top = panel->pin(Edge::Top, 621);
    top->setIdentifier("main.playerTopSpace");
    panel->pin(Edge::Leading), panel->pin(Edge::Trailing), panel->pin(Edge::Height, 667);
    h.settle();
    EXPECT_EQ(panel->frame(), (Rect{0, 621, 375, 667}));

    h.constraint("main.playerTopSpace")->setConstant(46);
    EXPECT_EQ(panel->frame().minY(), 621);  // not before the layout
    h.window()->layoutIfNeeded();
    EXPECT_EQ(panel->frame().minY(), 46);

    top->setActive(false);
    // With the top pin inactive, the y set here survives the layout. The other three pins still
    // hold and agree with this frame.
    panel->setFrame({0, 100, 375, 667});
    h.settle();
    EXPECT_EQ(panel->frame().minY(), 100);

    // A screen may keep its outlet after the view is gone.
    panel->removeFromSuperview();
    panel.reset();
    top->setConstant(10);
    EXPECT_EQ(top->constant(), 10);
}

TEST(UiLayout, UnpinnedViewsFollowTheirSuperviewByTheirAutoresizingFlags) {
    ui::test::Harness h;
    auto container = std::make_shared<View>(Rect{0, 0, 300, 200});
    auto flexible = std::make_shared<View>(Rect{10, 10, 280, 180});
    flexible->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    auto wide = std::make_shared<View>(Rect{0, 0, 300, 50});
    wide->setAutoresizingMask(ui::FlexibleWidth);
    auto fixed = std::make_shared<View>(Rect{0, 0, 50, 50});
    auto pinned = std::make_shared<View>(Rect{0, 0, 50, 50});
    pinned->setAutoresizingMask(ui::FlexibleWidth);
    pinned->pin(Edge::Width, 20);
    for (const auto& v : {flexible, wide, fixed, pinned}) container->addSubview(v);
    h.window()->addSubview(container);
    h.settle();

    container->setFrame({0, 0, 400, 100});
    // Checked before any settle, since the flags act within setFrame. The container gained 100 in
    // width and lost 100 in height, so 280 becomes 380 and 180 becomes 80.
    EXPECT_EQ(flexible->frame(), (Rect{10, 10, 380, 80}));
    EXPECT_EQ(wide->frame(), (Rect{0, 0, 400, 50}));
    EXPECT_EQ(fixed->frame(), (Rect{0, 0, 50, 50}));
    h.settle();
    EXPECT_EQ(pinned->frame(), (Rect{0, 0, 20, 50}));  // its pins, not its flags
}

// Lays out its two subviews side by side after resolving pins.
class Columns : public View {
public:
    using View::View;
    int layouts = 0;

    void layoutSubviews() override {
        View::layoutSubviews();
        ++layouts;
        const double half = bounds().size.width / 2;
        // Comes after the base call so that the halves have the last word over the pins. At least
        // two subviews must be present, as the indexes are not checked here.
        subviews()[0]->setFrame({0, 0, half, bounds().size.height});
        subviews()[1]->setFrame({half, 0, half, bounds().size.height});
    }
};

TEST(UiLayout, LayoutRunsOncePerMarkAndTopDown) {
    ui::test::Harness h;
    auto columns = std::make_shared<Columns>(Rect{0, 0, 200, 100});
    columns->addSubview(std::make_shared<View>());
    columns->addSubview(std::make_shared<View>());
    h.window()->addSubview(columns);
    h.settle();
    EXPECT_EQ(columns->layouts, 1);
    EXPECT_EQ(columns->subviews()[1]->frame(), (Rect{100, 0, 100, 100}));

    h.settle();
    EXPECT_EQ(columns->layouts, 1);  // nothing marked
    columns->pin(Edge::Width, 300);  // marks the window, whose layout resizes the columns
    columns->layoutIfNeeded();
    // One pass covers both the new pin and the new width, so the count rises by one.
    EXPECT_EQ(columns->layouts, 2);
    EXPECT_EQ(columns->subviews()[1]->frame(), (Rect{150, 0, 150, 100}));
}

TEST(UiLayout, LabelsSizeThemselvesByTheirText) {
    ui::Label label;
    label.setFont({"Quicksand-Regular", 10});  // 5 per character, 12 per line
    EXPECT_EQ(label.sizeThatFits({100, 100}), (ui::Size{0, 0}));
    label.setText("Welcome to Orbelin");  // 18 characters
    // 18 x 5 = 90 wide on one line; the offered 10 x 10 does not cut it down.
    EXPECT_EQ(label.sizeThatFits({10, 10}), (ui::Size{90, 12}));
    label.setNumberOfLines(0);
    // Zero lines means no limit, so the text wraps at 50 / 5 = 10 characters. The offered height
    // of 0 does not limit it: two lines give 24.
    EXPECT_EQ(label.sizeThatFits({50, 0}), (ui::Size{50, 24}));  // "Welcome to" | "Orbelin"
    label.setPreferredMaxWidth(40);
    // The preferred 40 wins over the offered 50. At 8 characters a line the text breaks into three
    // words, so the height is 3 x 12 = 36 and the widest line is 7 x 5 = 35.
    EXPECT_EQ(label.sizeThatFits({50, 0}), (ui::Size{35, 36}));
    label.sizeToFit();
    EXPECT_EQ(label.frame().size, (ui::Size{35, 36}));
    EXPECT_FALSE(label.isUserInteractionEnabled());
}

}  // namespace
