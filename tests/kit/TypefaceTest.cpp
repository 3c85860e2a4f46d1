// The typeface classes: once their scene wakes them, Quicksand at the size the scene gave them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "kit/ZKIQuickSandBoldButton.h"
#include "kit/ZKIQuickSandBoldLabel.h"
#include "kit/ZKIQuickSandBoldScrollingLabel.h"
#include "kit/ZKIQuickSandButton.h"
#include "kit/ZKIQuickSandLightLabel.h"
#include "kit/ZKIQuickSandLightScrollingLabel.h"
#include "kit/ZKIQuickSandRegularLabel.h"
#include "kit/ZKIQuickSandRegularScrollingLabel.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/test/Harness.h"

namespace {

// The view a scene of one view builds, with the scene's font (17 points of another family).
std::shared_ptr<ui::View> builtByAScene(const std::function<std::shared_ptr<ui::View>()>& make) {
    // Each call registers the same scene name again, so a caller gets its own view only because
    // the latest registration is the one instantiated. The loader keeps its own copy of make,
    // since it is stored beyond this call. What make itself captured by reference is not copied,
    // which is why the scene has to be built before this function returns.
    ui::Storyboard::registerScene("TypefaceTest", "scene",
                                  {.make = [] { return std::make_shared<ui::ViewController>(); },
                                   .loadView =
                                       [make](ui::ViewController& controller) {
                                           auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 100});
                                           root->addSubview(make());
                                           controller.setView(root);
                                       },
                                   .segues = {},
                                   .initial = false});
    // The root holds a single subview, so the front one is the view under test. The shared pointer
    // returned keeps it alive once the controller and the root are gone.
    return ui::Storyboard::named("TypefaceTest")->instantiate("scene")->view()->subviews().front();
}

// The font is set before the view joins the scene's root, so waking finds a size to keep and a
// family to replace.
template <class L>
std::shared_ptr<ui::View> label(double size) {
    auto view = std::make_shared<L>(ui::Rect{0, 0, 200, 30});
    view->setFont({"Helvetica", size});
    return view;
}

// A button's font belongs to its title label, so the scene's size is given there and read back
// from there.
template <class B>
std::shared_ptr<ui::View> button(double size) {
    auto view = std::make_shared<B>(ui::Rect{0, 0, 200, 30});
    view->titleLabel().setFont({"Helvetica", size});
    return view;
}

TEST(Typefaces, AWokenViewTakesItsQuicksandFaceAtTheSizeItsSceneGave) {
    ui::test::Harness h;
    struct Case {
        const char* what;
        std::function<std::shared_ptr<ui::View>(double)> make;
        const char* family;
        bool isButton;
    };
    const Case cases[] = {
        {"bold label", label<ZKIQuickSandBoldLabel>, "Quicksand-Bold", false},
        {"regular label", label<ZKIQuickSandRegularLabel>, "Quicksand-Regular", false},
        {"light label", label<ZKIQuickSandLightLabel>, "Quicksand-Light", false},
        {"bold scrolling label", label<ZKIQuickSandBoldScrollingLabel>, "Quicksand-Bold", false},
        {"regular scrolling label", label<ZKIQuickSandRegularScrollingLabel>, "Quicksand-Regular", false},
        {"light scrolling label", label<ZKIQuickSandLightScrollingLabel>, "Quicksand-Light", false},
        {"bold button", button<ZKIQuickSandBoldButton>, "Quicksand-Bold", true},
        {"button", button<ZKIQuickSandButton>, "Quicksand-Regular", true},
    };
    for (const auto& c : cases) {
        // The second size is neither the usual 17 nor a whole number, so a size that was fixed in
        // the class or rounded on the way would show.
        for (double size : {17.0, 11.5}) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(size));
            auto view = builtByAScene([&] { return c.make(size); });
            // Casting to a reference throws when the type is wrong, so a class with another base
            // fails its case here. Buttons also get a corner radius of 4 on waking, while labels
            // keep square corners.
            if (c.isButton) {
                auto& built = dynamic_cast<ui::Button&>(*view);
                EXPECT_EQ(built.titleLabel().font(), (ui::Font{c.family, size}));
                EXPECT_EQ(built.layer().cornerRadius(), 4.0);
            } else {
                EXPECT_EQ(dynamic_cast<ui::Label&>(*view).font(), (ui::Font{c.family, size}));
                EXPECT_EQ(view->layer().cornerRadius(), 0);
            }
        }
    }
}

// Changing the typeface must not cost the label its scrolling: it still gives the scrolling kind
// and its marquee is on.
TEST(Typefaces, ScrollingLabelsStayScrollingLabels) {
    ui::test::Harness h;
    auto view = builtByAScene([] { return label<ZKIQuickSandBoldScrollingLabel>(15); });
    EXPECT_STREQ(view->kind(), "ScrollingLabel");
    EXPECT_TRUE(dynamic_cast<ui::ScrollingLabel&>(*view).marquee());
}

// It is the scene that triggers the change of font. Joining a window and settling does not, so a
// label built directly in code stays in Helvetica at 17 points.
TEST(Typefaces, AViewMadeInCodeOutsideAnySceneKeepsTheFontItWasGiven) {
    ui::test::Harness h;
    auto made = std::make_shared<ZKIQuickSandBoldLabel>();
    made->setFont({"Helvetica", 17});
    h.window()->addSubview(made);
    h.settle();
    EXPECT_EQ(made->font(), (ui::Font{"Helvetica", 17}));
}

}  // namespace
