// The base of the list and settings screens reports its screen name on every appearance, and the
// empty transition hands its destination over without showing it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/ZKIEmptySegue.h"
#include "kit/ZKISuperMenuViewController.h"
#include "platform/ui/controllers/Segue.h"
#include "platform/ui/controllers/Storyboard.h"
#include "tests/support/app/AppEnvironment.h"
#include "tests/support/app/TrackerHits.h"

namespace {

class ZKISuperMenuViewControllerTest : public ::testing::Test, protected app::test::AppEnvironment {
protected:
    ZKISuperMenuViewControllerTest() { sdks().analytics->trackerWithTrackingId("UA-00000000-9"); }

    // The screen names of the screen views sent so far.
    std::vector<std::string> screenViews() {
        std::vector<std::string> names;
        // A screen view without a name is kept as an empty string, so one sent by mistake still
        // fails a comparison.
        for (const auto& hit : app::test::sentHitFields(callLog())) {
            if (hit.value("&t", "") == "screenview") names.push_back(hit.value("&cd", ""));
        }
        return names;
    }
};

TEST_F(ZKISuperMenuViewControllerTest, EachAppearanceReportsTheScreenNameItHoldsThen) {
    auto screen = std::make_shared<ZKISuperMenuViewController>();
    // The constraint is only stored and read back here; the view it was made from is a temporary
    // that the test does not keep.
    auto pin = std::make_shared<ui::View>()->pin(ui::Edge::Leading, -320);
    screen->setLeadingConstraint(pin);
    EXPECT_EQ(screen->leadingConstraint(), pin);

    // Without a name nothing is reported.
    harness().window()->setRootViewController(screen);
    // The first appearance happens here, while the screen has no name yet.
    harness().settle();
    EXPECT_TRUE(screenViews().empty());

    // Setting the name while the screen is showing sends nothing by itself: the list expected
    // below has two entries, one for each return of the screen.
    screen->setScreenName("MENU_RADIOS");
    // Covering the screen and uncovering it makes it appear again. The cover is a plain view
    // controller, so the names counted are those of the screen under test. Two rounds with the
    // same name must give two entries, which shows that a repeated name is not dropped.
    for (int appearance = 0; appearance < 2; ++appearance) {
        screen->present(std::make_shared<ui::ViewController>(), false);
        harness().settle();
        screen->dismiss(false);
        harness().settle();
    }
    EXPECT_EQ(screenViews(), (std::vector<std::string>{"MENU_RADIOS", "MENU_RADIOS"}));
}

// A container that keeps what its empty transitions hand it.
class Container : public ui::ViewController {
public:
    // Runs during performSegue. Keeping the shared pointer lets the test inspect the destination
    // after the segue is gone.
    void prepareForSegue(ui::Segue& segue) override { handed.push_back(segue.destination()); }
    std::vector<std::shared_ptr<ui::ViewController>> handed;
};

TEST_F(ZKISuperMenuViewControllerTest, TheEmptyTransitionOnlyHandsItsDestinationOver) {
    ui::Storyboard::registerScene("EmptySegueTest", "container",
                                  {.make = [] { return std::make_shared<Container>(); },
                                   .loadView = nullptr,
                                   .segues = {ZKIEmptySegue::named("openHome", "home")},
                                   .initial = true});
    // Not the initial scene, so launching the storyboard shows the container, and this one is made
    // as the destination of openHome.
    ui::Storyboard::registerScene("EmptySegueTest", "home",
                                  {.make = [] { return std::make_shared<ui::ViewController>(); },
                                   .loadView = nullptr,
                                   .segues = {},
                                   .initial = false});
    auto container = std::dynamic_pointer_cast<Container>(harness().launch("EmptySegueTest"));
    container->performSegue("openHome");
    // Gives a transition time to run, so that a destination shown late would be caught by the
    // checks below.
    harness().advance(1);
    ASSERT_EQ(container->handed.size(), 1u);
    // An unloaded view means the destination was never displayed; the next two checks rule out
    // that it was presented or added as a child.
    EXPECT_FALSE(container->handed[0]->isViewLoaded());
    EXPECT_FALSE(container->presentedViewController());
    EXPECT_TRUE(container->children().empty());
}

}  // namespace
