/*
 * Checks the helpers that put a view into a container and pin it there. Each test builds small
 * views named by a test id, adds one through `AutoLayout`, and then compares its frame after a
 * layout, its pins or the order of the container's subviews. Resizing the container afterwards
 * shows that the pins, not the starting frame, decide the result. The last tests cover a view that
 * changes containers and additions that would form a loop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/test/Harness.h"
#include "platform/ui/views/AutoLayout.h"

namespace {

using ui::Insets;
using ui::Rect;
using ui::View;

// The id serves two purposes: `order` reports it, and `h.resize` finds a container by it.
std::shared_ptr<View> makeView(const char* testId, Rect frame = {}) {
    auto view = std::make_shared<View>(frame);
    view->setTestId(testId);
    return view;
}

std::vector<std::string> order(const View& container) {
    std::vector<std::string> ids;
    for (const auto& subview : container.subviews()) ids.push_back(subview->testId());
    return ids;
}

TEST(AutoLayout, AnExpandingSubviewKeepsItsInsetsAsTheContainerChangesSize) {
    ui::test::Harness h;
    struct Case {
        const char* what;
        Insets insets;
        Rect at300x200;
        Rect at500x120;
    };
    // Insets run top, left, bottom, right, while frames run x, y, width, height. In 300 by 200,
    // the insets 10, 20, 30, 40 give x 20, y 10, width 300 - 20 - 40 = 240 and height 200 - 10 -
    // 30 = 160. Negative insets add instead: 300 + 6 + 8 = 314.
    const Case cases[] = {
        {"no insets: fills it", {}, {0, 0, 300, 200}, {0, 0, 500, 120}},
        {"top 10, left 20, bottom 30, right 40", {10, 20, 30, 40}, {20, 10, 240, 160}, {20, 10, 440, 80}},
        {"negative insets reach past the edges", {-5, -6, -7, -8}, {-6, -5, 314, 212}, {-6, -5, 514, 132}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto container = makeView("container", {10, 30, 300, 200});
        h.window()->addSubview(container);
        // This frame matches no expected result, so a view that was not laid out would fail the
        // check.
        auto view = makeView("view", {1, 2, 3, 4});
        AutoLayout::addExpandingSubview(*container, view, c.insets);
        container->layoutIfNeeded();
        EXPECT_EQ(view->frame(), c.at300x200);
        container->setFrame({10, 30, 500, 120});  // resized, as a rotation does
        container->layoutIfNeeded();
        EXPECT_EQ(view->frame(), c.at500x120);
        container->removeFromSuperview();
    }
}

TEST(AutoLayout, TheViewFillsTheContainerWithNoInsetsAndStopsFollowingItsAutoresizingFlags) {
    ui::test::Harness h;
    auto container = makeView("container", {0, 0, 200, 100});
    h.window()->addSubview(container);
    auto view = makeView("view", {0, 0, 50, 50});
    view->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    AutoLayout::addExpandingSubview(*container, view);
    // Adding the view clears its flags, which leaves the pins as the only rule for its size.
    EXPECT_EQ(view->autoresizingMask(), 0u);
    h.resize("container", {260, 90});
    EXPECT_EQ(view->frame(), (Rect{0, 0, 260, 90}));
}

TEST(AutoLayout, TheZIndexPlacesTheViewAmongTheSubviews) {
    ui::test::Harness h;
    struct Case {
        long zIndex;
        std::vector<std::string> expected;
    };
    // The index is a position in the list of subviews, with 0 coming first. A negative index, or
    // one beyond the end such as 99, puts the view last.
    const Case cases[] = {
        {0, {"new", "a", "b", "c"}},  {1, {"a", "new", "b", "c"}},  {-1, {"a", "b", "c", "new"}},
        {-7, {"a", "b", "c", "new"}}, {99, {"a", "b", "c", "new"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zIndex);
        auto container = makeView("container", {0, 0, 100, 100});
        for (const char* id : {"a", "b", "c"}) container->addSubview(makeView(id));
        AutoLayout::addExpandingSubview(*container, makeView("new"), Insets{}, c.zIndex);
        EXPECT_EQ(order(*container), c.expected);
    }
}

TEST(AutoLayout, AViewOfAnotherContainerMovesWithoutThePinsToItsOldSurroundings) {
    ui::test::Harness h;
    auto first = makeView("first", {0, 0, 300, 300});
    auto second = makeView("second", {0, 0, 100, 80});
    auto sibling = makeView("sibling", {0, 0, 10, 10});
    h.window()->addSubview(first);
    h.window()->addSubview(second);
    first->addSubview(sibling);
    auto view = makeView("view");
    AutoLayout::addExpandingSubview(*first, view, {50, 50, 50, 50});
    // This pin leads to a view that stays behind in the first container, whereas the width below
    // concerns the view alone. The move must drop the one and keep the other.
    view->pin(ui::Edge::Top, sibling, ui::Edge::Bottom, 5);
    const auto ownWidth = view->pin(ui::Edge::Width, 40);

    AutoLayout::addView(*second, view, 0);
    EXPECT_EQ(order(*first), std::vector<std::string>{"sibling"});
    EXPECT_EQ(view->superview(), second);
    // Only its own size stays: the container's layout leaves the rest of its frame alone.
    ASSERT_EQ(view->pins().size(), 1u);
    EXPECT_EQ(view->pins().front(), ownWidth);

    // Added again with other insets, it keeps exactly those.
    view->removePin(*ownWidth);
    AutoLayout::addExpandingSubview(*second, view, {1, 2, 3, 4});
    EXPECT_EQ(view->pins().size(), 4u);
    second->layoutIfNeeded();
    // In the container of 100 by 80 this is 100 - 2 - 4 = 94 wide and 80 - 1 - 3 = 76 high. Adding
    // a view that was already there also leaves it in the list once.
    EXPECT_EQ(view->frame(), (Rect{2, 1, 94, 76}));
    EXPECT_EQ(order(*second), std::vector<std::string>{"view"});
}

TEST(AutoLayout, PinnedToTopAndSidesKeepsTheStandardSpacingAndItsHeight) {
    ui::test::Harness h;
    auto container = makeView("container", {0, 0, 320, 480});
    h.window()->addSubview(container);
    auto first = makeView("first");
    container->addSubview(first);
    auto banner = makeView("banner");
    AutoLayout::addPinnedToTopAndSidesSubview(*container, banner, 50);
    EXPECT_EQ(order(*container), (std::vector<std::string>{"first", "banner"}));
    h.resize("container", {480, 320});
    // The spacing is 8 on three sides, so the width is 480 - 8 - 8 = 464. Nothing ties the bottom,
    // so the height stays 50 although the container shrank from 480 to 320.
    EXPECT_EQ(banner->frame(), (Rect{8, 8, 464, 50}));
}

TEST(AutoLayout, AContainerCannotGoIntoItsOwnSubview) {
    ui::test::Harness h;
    auto outer = makeView("outer", {0, 0, 100, 100});
    auto inner = makeView("inner");
    AutoLayout::addExpandingSubview(*outer, inner);
    // Either call would make a view its own ancestor. The refusal has to come before anything is
    // detached, so `inner` keeps its container and its four pins.
    EXPECT_THROW(AutoLayout::addExpandingSubview(*inner, outer), std::invalid_argument);
    EXPECT_THROW(AutoLayout::addExpandingSubview(*outer, outer), std::invalid_argument);
    // Nothing moved.
    EXPECT_EQ(inner->superview(), outer);
    EXPECT_EQ(inner->pins().size(), 4u);
}

}  // namespace
