/*
 * Builds small view trees and checks how they keep parents, order, window membership, coordinates
 * and snapshots. Subviews are held from back to front, so the lists of IDs read from the rearmost
 * view to the front one. A view belongs to a window only through its chain of parents, and the
 * harness supplies that window where a test needs one. Views may be made on the main thread only,
 * which the last test checks in debug builds.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/ui/test/Harness.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Window.h"

namespace {

using ui::Point;
using ui::Rect;
using ui::View;

std::shared_ptr<View> makeView(Rect frame, const char* testId = "") {
    auto view = std::make_shared<View>(frame);
    view->setTestId(testId);
    return view;
}

std::vector<std::string> ids(const View& view) {
    std::vector<std::string> names;
    for (const auto& subview : view.subviews()) names.push_back(subview->testId());
    return names;
}

// Records when the view enters or leaves a window.
class WindowWatcher : public View {
public:
    using View::View;
    int moves = 0;

protected:
    // Runs on leaving as well as on entering, so one stay in a window counts 2.
    void didMoveToWindow() override { ++moves; }
};

TEST(UiView, HierarchyOperationsKeepOneParentAndTheOrder) {
    auto a = makeView({}, "a"), b = makeView({}, "b"), c = makeView({}, "c"), d = makeView({}, "d");
    auto parent = makeView({}), other = makeView({});
    parent->addSubview(a);
    parent->addSubview(b);
    parent->insertSubview(c, 0);
    EXPECT_EQ(ids(*parent), (std::vector<std::string>{"c", "a", "b"}));
    // `d` takes index 1, where `a` was, and `a` moves up by one.
    parent->insertSubviewBelow(d, *a);
    EXPECT_EQ(ids(*parent), (std::vector<std::string>{"c", "d", "a", "b"}));
    parent->bringSubviewToFront(*c);
    EXPECT_EQ(ids(*parent), (std::vector<std::string>{"d", "a", "b", "c"}));
    parent->addSubview(a);  // added again: moves to the front
    EXPECT_EQ(ids(*parent), (std::vector<std::string>{"d", "b", "c", "a"}));
    // An index past the end means the front. `b` is already a subview, so it moves and the list
    // stays at four.
    parent->insertSubview(b, 99);
    EXPECT_EQ(ids(*parent), (std::vector<std::string>{"d", "c", "a", "b"}));

    other->addSubview(a);  // moves it out of `parent`
    EXPECT_EQ(ids(*parent), (std::vector<std::string>{"d", "c", "b"}));
    EXPECT_EQ(a->superview(), other);
    b->removeFromSuperview();
    EXPECT_EQ(b->superview(), nullptr);
    EXPECT_EQ(parent->viewWithTestId("c"), c);

    // `a` is inside `other` by now, so this would close a loop, and a walk up through the parents
    // would never end.
    EXPECT_THROW(a->addSubview(other), std::invalid_argument);  // its own ancestor
    EXPECT_THROW(a->addSubview(a), std::invalid_argument);
    EXPECT_THROW(parent->insertSubviewBelow(b, *a), std::invalid_argument);  // `a` is not a subview
    parent->removeAllSubviews();
    EXPECT_TRUE(parent->subviews().empty());
}

TEST(UiView, SubtreesLearnWhenTheyEnterOrLeaveAWindow) {
    ui::test::Harness h;
    auto container = makeView({});
    auto child = std::make_shared<WindowWatcher>();
    // The container has no window yet, so there is nothing to report. The news comes once the
    // container is added, and must then travel down to the child.
    container->addSubview(child);
    EXPECT_EQ(child->moves, 0);
    h.window()->addSubview(container);
    EXPECT_EQ(child->moves, 1);
    EXPECT_EQ(child->window(), h.window());
    container->removeFromSuperview();
    EXPECT_EQ(child->moves, 2);
    EXPECT_EQ(child->window(), nullptr);
}

TEST(UiView, PointsConvertThroughEveryAncestorToTheWindowAndBack) {
    ui::test::Harness h;
    auto one = makeView({10, 20, 300, 300});
    auto two = makeView({5, 7, 200, 200});
    auto three = makeView({1, 2, 100, 100});
    // Each step up subtracts the bounds origin and adds the frame origin. (3, 4) in `three` is (4,
    // 6) in `two`; 4 + 5 and 6 - 50 + 7 make it (9, -37) in `one`.
    two->setBounds({{0, 50}, {200, 200}});  // content moved up 50, as a scrolled view's
    h.window()->addSubview(one);
    one->addSubview(two);
    two->addSubview(three);

    // 3 + 1 + 5 + 10 and 4 + 2 - 50 + 7 + 20.
    const Point inWindow{19, -17};
    // A null view stands for the window of the view that converts.
    EXPECT_EQ(three->convert(Point{3, 4}, nullptr), inWindow);
    EXPECT_EQ(three->convertFrom(inWindow, nullptr), (Point{3, 4}));
    EXPECT_EQ(three->convert(Point{3, 4}, one.get()), (Point{9, -37}));
    EXPECT_EQ(one->convert(Point{9, -37}, three.get()), (Point{3, 4}));
    EXPECT_EQ(three->convert(Rect{3, 4, 8, 9}, nullptr), (Rect{19, -17, 8, 9}));

    // A view with no superview: its frame is taken as given in window coordinates.
    auto alone = makeView({30, 40, 10, 10});
    EXPECT_EQ(alone->convert(Point{1, 2}, nullptr), (Point{31, 42}));
    EXPECT_EQ(alone->convertFrom(Point{31, 42}, nullptr), (Point{1, 2}));
    // The origin of `three` lies at (16, -21) in the window, so converting into it subtracts 16
    // and adds 21.
    EXPECT_EQ(alone->convert(Point{1, 2}, three.get()), (Point{1 + 30 - 16, 2 + 40 + 21}));

    // Another window placed lower on the screen.
    auto lower = std::make_shared<ui::Window>(Rect{0, 100, 375, 567});
    auto inLower = makeView({0, 0, 10, 10});
    lower->addSubview(inLower);
    EXPECT_EQ(inLower->convert(Point{0, 0}, nullptr), (Point{0, 0}));
    // Between two windows the path leads over the screen: the lower window first adds its 100,
    // then `three` takes off its own origin.
    EXPECT_EQ(inLower->convert(Point{0, 0}, three.get()), (Point{-16, 100 + 21}));
}

TEST(UiView, SnapshotShowsAHiddenViewAndStaysFrozen) {
    ui::test::Harness h;
    auto row = makeView({0, 300, 100, 44}, "row");
    auto title = std::make_shared<ui::Label>(Rect{8, 8, 80, 20});
    title->setText("Jazz");
    row->addSubview(title);
    row->setHidden(true);
    h.window()->addSubview(row);

    // The snapshot takes over the size, but neither the place at y 300 nor the hidden flag, and
    // the row itself stays hidden.
    auto snapshot = row->snapshot();
    EXPECT_TRUE(row->isHidden());
    EXPECT_EQ(snapshot->frame(), (Rect{0, 0, 100, 44}));
    title->setText("Rock");
    // A reference into the snapshot's image, so `snapshot` has to stay alive while it is read.
    const auto& frozen = *snapshot->image().subtree();
    EXPECT_EQ(frozen["hid"], false);
    EXPECT_EQ(frozen["c"][0]["tx"]["s"], "Jazz");
    EXPECT_EQ(frozen["f"], nlohmann::json({0, 0, 100, 44}));
    EXPECT_EQ(snapshot->image().mirrored().subtree(), snapshot->image().subtree());
}

#ifndef NDEBUG
TEST(UiViewDeathTest, ViewsMadeOffTheMainThreadStopADebugBuild) {
    // This style runs the test program afresh for the child process instead of going on from a
    // bare fork, which suits a statement that starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // join() keeps the statement from ending before the view is made. The text is looked for in
    // what the dying process writes to stderr.
    EXPECT_DEATH(std::thread([] { View view; }).join(), "main thread only");
}
#endif

}  // namespace
