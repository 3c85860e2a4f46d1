// The home screen as the shell shows it on the small phones and on the tablet held either way: the
// near-me tab's message without a position shows whole, the phone's tab titles can all be reached and
// the chosen one shows whole, and the tablet's tab titles and grid cells have their room.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "app/AppScenes.h"
#include "app/navigation/phone/ZKIViewController.h"
#include "app/navigation/tablet/ZKIMainViewController_iPad.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/resources/Localization.h"
#include "platform/ui/resources/TextMetrics.h"
#include "services/ZKUDefaults.h"
#include "tests/support/app/ShellEnvironment.h"

namespace {

std::string named(const ui::Device& device) {
    return std::string(device.idiom == ui::Idiom::Pad ? "tablet " : "phone ") +
           std::to_string(static_cast<int>(device.screen.size.width)) + "x" +
           std::to_string(static_cast<int>(device.screen.size.height));
}

// The shell started on `device`, settled: its home screen.
std::shared_ptr<ZKIGridViewController> launchHome(app::test::ShellEnvironment& env) {
    const auto root = env.launchApplication(app::mainStoryboardName());
    env.harness().settle();
    std::shared_ptr<ZKIContainerViewController> container;
    if (const auto phone = std::dynamic_pointer_cast<ZKIViewController>(root)) {
        container = phone->rightVC()->containerViewController();
    } else if (const auto tablet = std::dynamic_pointer_cast<ZKIMainViewController_iPad>(root)) {
        container = tablet->containerViewController();
    }
    return container ? container->homeViewController() : nullptr;
}

const ui::Device kDevices[] = {ui::Device::phone(320, 568), ui::Device::phone(375, 667),
                               ui::Device::tablet(1024, 768), ui::Device::tablet(768, 1024)};

TEST(HomeOnEveryScreen, WithoutAPositionTheNearMeMessageShowsWhole) {
    for (const auto& device : kDevices) {
        SCOPED_TRACE(named(device));
        app::test::ShellEnvironment env(device);
        const auto home = launchHome(env);
        ASSERT_TRUE(home);
        env.harness().tap("tabPager.tab.3");
        // Near me gives up waiting for a position after 15 seconds.
        env.harness().advance(15.5);
        const auto& page = home->pages().at(3);
        ASSERT_TRUE(page->errorView());
        const auto label = page->errorView()->messageLabel();
        EXPECT_EQ(label->text(), ui::L("warning_location"));
        const ui::Rect frame = label->frame();
        const double textHeight = label->sizeThatFits({frame.size.width, 0}).height;
        EXPECT_GE(textHeight, 2 * ui::TextMetrics::lineHeight(label->font())) << "a message of several lines";
        EXPECT_GE(frame.size.height, textHeight) << "every line in the label";
        // The label, and so its text centred in it, lies on the page.
        const ui::Rect onPage = label->convert(label->bounds(), page->view().get());
        EXPECT_GE(onPage.minY(), 0);
        EXPECT_LE(onPage.maxY(), page->view()->bounds().size.height);
    }
}

TEST(HomeOnEveryScreen, OnThePhonesEveryTabTitleCanBeReachedAndTheChosenOneShowsWhole) {
    for (const auto& device : {ui::Device::phone(320, 568), ui::Device::phone(375, 667)}) {
        SCOPED_TRACE(named(device));
        app::test::ShellEnvironment env(device);
        const auto home = launchHome(env);
        ASSERT_TRUE(home);
        const auto tabs = env.harness().viewAs<ui::ScrollView>("tabPager.tabs");
        const auto tabFrame = [&](int index) {
            return env.harness().view("tabPager.tab." + std::to_string(index))->frame();
        };
        const auto wholeInView = [&](int index) {
            const double shownFrom = tabs->contentOffset().x;
            return tabFrame(index).minX() >= shownFrom &&
                   tabFrame(index).maxX() <= shownFrom + tabs->bounds().size.width;
        };
        const int count = home->numberOfTabs();
        ASSERT_EQ(count, 4);
        // The bar scrolls over every title; the first tab shown shows whole.
        EXPECT_LE(tabFrame(count - 1).maxX(), tabs->contentSize().width);
        EXPECT_TRUE(wholeInView(home->selectedIndex()));
        // Each tab tapped, to the last and back to the first, shows whole once chosen.
        for (const int index : {3, 2, 1, 0, 3}) {
            env.harness().tap("tabPager.tab." + std::to_string(index));
            env.harness().settle();
            EXPECT_EQ(home->selectedIndex(), index);
            EXPECT_TRUE(wholeInView(index)) << index << " at " << tabs->contentOffset().x;
        }
    }
}

TEST(HomeOnEveryScreen, TheTabletsTabTitlesAndGridCellsHaveTheirRoomEitherWayUp) {
    const struct {
        ui::Device device;
        double titleSize;
        int columns;
    } cases[] = {
        {ui::Device::tablet(1024, 768), 25, 2},
        {ui::Device::tablet(768, 1024), 14, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(named(c.device));
        app::test::ShellEnvironment env(c.device);
        ZKUDefaults::setDefaultCountryCode(std::string("us"));
        const auto home = launchHome(env);
        ASSERT_TRUE(home);
        env.harness().settle();
        const auto tabs = env.harness().viewAs<ui::ScrollView>("tabPager.tabs");
        EXPECT_EQ(home->style().tabTitleFont.size, c.titleSize);
        EXPECT_LE(tabs->contentSize().width, tabs->bounds().size.width) << "every title shows, none cut";

        const auto& page = home->pages().at(static_cast<std::size_t>(home->selectedIndex()));
        const auto grid = page->collectionView();
        EXPECT_EQ(page->columnsForWidth(grid->bounds().size.width), c.columns);
        const auto shown = grid->indexPathsForVisibleItems();
        ASSERT_FALSE(shown.empty());
        for (const auto& indexPath : shown) {
            const auto cell = grid->cellForItem(indexPath);
            ASSERT_TRUE(cell);
            EXPECT_GE(cell->frame().size.width, ZKITabListCollectionViewController_iPad::kSmallestSmallCell);
            EXPECT_LE(cell->frame().maxX(), grid->bounds().size.width);
        }
    }
}

}  // namespace
