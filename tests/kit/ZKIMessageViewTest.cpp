// The plain message views: their message, its face, and whether their content follows the view.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "kit/ZKIEmptyTableView.h"
#include "kit/ZKIErrorView.h"
#include "kit/ZKIPleaseWaitView.h"
#include "tests/support/app/AppEnvironment.h"

namespace {

// Runs three message views through one set of checks, a row each, in a single window. Each row
// builds its view with a factory, adds it, lets layout settle and looks up the content and the
// label by ids that start with the row's name. It then shrinks the outer view and compares the
// content's size with the row's follows flag. The view leaves the window at the end of its row.
TEST(ZKIMessageView, EachShowsItsMessageInTheMiddleAndTheExpandingOnesFollowTheirViewsSize) {
    app::test::AppEnvironment env;
    auto& h = env.harness();
    const ui::Rect frame{0, 100, 375, 400};
    const struct {
        const char* name;
        std::function<std::shared_ptr<ZKIMessageView>()> make;
        const char* message;
        const char* face;
        bool follows;
    } cases[] = {
        {"pleaseWait", [&] { return ZKIPleaseWaitView::create(frame); }, "Please wait...",
         "Quicksand-Regular", true},
        {"errorView", [&] { return ZKIErrorView::create(frame, "Network Error"); }, "Network Error",
         "Quicksand-Regular", true},
        {"emptyTable", [&] { return ZKIEmptyTableView::create(frame, "There are no episodes available"); },
         "There are no episodes available", "Quicksand-Bold", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = c.make();
        h.window()->addSubview(view);
        h.settle();
        const std::string name = c.name;
        // The id and the getter must lead to the same object, not just to an equal one.
        EXPECT_EQ(view->view(), h.view(name + ".view"));
        EXPECT_EQ(view->view()->frame(), (ui::Rect{0, 0, 375, 400})) << "sized to the view at the origin";
        EXPECT_EQ(view->view()->backgroundColor(), ui::Color::clear());
        auto label = h.viewAs<ui::Label>(name + ".messageLabel");
        EXPECT_EQ(label, view->messageLabel());
        EXPECT_EQ(label->text(), c.message);
        EXPECT_EQ(label->font().family, c.face);
        // A margin of 20 on each side: 375 - 40 = 335 wide and 400 - 40 = 360 high.
        EXPECT_EQ(label->frame(), (ui::Rect{20, 20, 335, 360}))
            << "the view less the margins: a text of many lines shows whole, centred";

        view->setFrame({0, 100, 320, 200});
        h.settle();
        // With follows false the content keeps its first 375 by 400, though the view around it is
        // now 320 by 200.
        EXPECT_EQ(view->view()->frame().size, (c.follows ? ui::Size{320, 200} : ui::Size{375, 400}));
        view->removeFromSuperview();
    }
}

}  // namespace
