// The tablet's navigation as the shell starts it on a 1024 x 768 tablet: the menu in three sections,
// the panel that slides out over the home screen with a branch's levels side by side (its width and
// strips), a re-tap that closes it, the search and settings in their wrappers, the removals of the
// drill-down stack's kinds, the shortcuts and the tips. The ads layer is the shell's recording
// stand-in, its calls the steps read here; the tips are the real ones, read from what they store. The
// lists' items are the test's own, so that the levels load at once.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ads/AdServicesManager.h"
#include "app/AppScenes.h"
#include "app/launch/ZKIInterfaceManager.h"
#include "app/navigation/tablet/ZKIMainViewController_iPad.h"
#include "app/navigation/tablet/ZKISearchViewController.h"
#include "app/tips/ZKITutorialManager.h"
#include "platform/notifications/ApplicationNotifications.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/storage/SettingsStore.h"
#include "screens/lists/ZKILeftMenuItemCell.h"
#include "screens/menu/ZKIPodcastMenuItem.h"
#include "screens/settings/ZKISettingsViewController.h"
#include "services/ZKUDefaults.h"
#include "tests/support/app/ShellEnvironment.h"

namespace {

using Lists = ZKIListNavigationController_iPad::Lists;

// A level whose rows are sub-lists of the same kind, named "<name>.<row>".
class Level : public ZKIMenuItem {
public:
    explicit Level(std::string name) : ZKIMenuItem(std::move(name)) {}
    void subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock) override {
        SubMenus rows;
        for (int row = 0; row < 3; ++row)
            rows.emplace_back(std::make_shared<Level>(menuItemName() + "." + std::to_string(row)));
        completion(rows);
    }
};

class TabletNavigationTest : public ::testing::Test, protected app::test::ShellEnvironment {
protected:
    TabletNavigationTest() : ShellEnvironment(ui::Device::tablet(1024, 768)) {}

    // The application started with the tablet's storyboard and settled; the steps noted so far are
    // forgotten.
    std::shared_ptr<ZKIMainViewController_iPad> launch() {
        main_ = std::dynamic_pointer_cast<ZKIMainViewController_iPad>(
            launchApplication(app::mainStoryboardName()));
        harness().settle();
        steps_->clear();
        return main_;
    }
    // The same with the test's own levels in place of the radios, whose first level it opens.
    std::shared_ptr<ZKIListViewController> launchAndOpenLevels() {
        launch();
        auto sections = main_->menuItems();
        sections.at(1).at(0) = std::make_shared<Level>(sections.at(1).at(0)->menuItemName());
        main_->showMenuItemsForTesting(std::move(sections));
        harness().settle();
        tapRow(1, 0);
        harness().advance(1);
        return levels().at(0);
    }

    std::shared_ptr<ZKIMenuViewController_iPad> panel() { return main_->menuViewController(); }
    Lists levels() { return panel()->navigationController()->navigationStack(); }
    double hostWidth() { return harness().constraint("main.menuContainerWidth")->constant(); }
    double hostOffset() { return harness().constraint("main.menuContainerHorizontalSpace")->constant(); }
    // Where a screen of the panel lies in the panel.
    static ui::Rect frameOf(const std::shared_ptr<ZKISuperMenuViewController>& screen) {
        return screen->view()->frame();
    }
    void tapRow(int section, int row) {
        harness().tap("main.menuTableView.row." + std::to_string(section) + "." + std::to_string(row));
    }
    // Taps row `row` of a level of the panel and lets the slide end.
    void tapLevelRow(const std::shared_ptr<ZKIListViewController>& list, int row) {
        harness().tap(list->tableView()->cellForRow({0, row}));
        harness().advance(1);
    }
    std::vector<std::string> steps() {
        std::vector<std::string> names;
        for (const auto& call : steps_->calls()) names.push_back(call.sdk + "." + call.name);
        return names;
    }
    std::vector<int> arguments(const char* name, const char* argument) {
        std::vector<int> values;
        for (const auto& call : steps_->calls())
            if (call.name == name) values.push_back(call.arguments[argument]);
        return values;
    }

    static nlohmann::json stored(const char* key) {
        return platform::SettingsStore::standard().objectForKey(key).value_or(nlohmann::json());
    }

    std::shared_ptr<sdk::CallLog> steps_ = std::make_shared<sdk::CallLog>(sdk::CallLog::Keep::Calls);
    AdServicesManager::ScopedSharedInstanceForTesting ads_{std::make_shared<AdServicesManager>(steps_)};
    ZKITutorialManager::ScopedSharedInstanceForTesting tips_;
    std::shared_ptr<ZKIMainViewController_iPad> main_;
};

TEST_F(TabletNavigationTest, TheMenuSpreadsItsThreeSectionsOverItsHeightAndCountsRowsThroughThem) {
    launch();
    std::vector<std::vector<std::string>> names;
    for (const auto& section : main_->menuItems()) {
        names.emplace_back();
        for (const auto& item : section) names.back().push_back(item->menuItemName());
    }
    EXPECT_EQ(names, (std::vector<std::vector<std::string>>{
                         {"Search"}, {"Radios", "Podcasts", "Tops", "Favorites"}, {"Preferences"}}));
    // 748 points below the status bar, six rows of 74: the two headers share the rest.
    EXPECT_EQ(main_->heightForSection(1), (748 - 6 * 74) / 2.0);
    EXPECT_EQ(harness().view("main.menuTableView.row.0.0")->frame().minY(), 0);
    EXPECT_EQ(harness().view("main.menuTableView.row.1.0")->frame().minY(), 74 + 152);
    EXPECT_EQ(harness().view("main.menuTableView.row.2.0")->frame().maxY(), 748);
    EXPECT_EQ(harness().viewAs<ui::Label>("main.menuTableView.row.1.3.title")->text(), "Favorites");

    const struct {
        ui::IndexPath path;
        int index;
    } positions[] = {{{0, 0}, 0}, {{1, 0}, 1}, {{1, 3}, 4}, {{2, 0}, 5}, {{-1, 0}, -1}};
    for (const auto& p : positions) EXPECT_EQ(main_->indexFromIndexPath(p.path), p.index) << p.index;

    // The tips point at the rows; there is no menu button.
    const struct {
        int kind;
        const char* row;
    } anchors[] = {{ZKITutorialDelegate::kTipPodcasts, "1.1"},
                   {ZKITutorialDelegate::kTipCharts, "1.2"},
                   {ZKITutorialDelegate::kTipFavorites, "1.3"},
                   {ZKITutorialDelegate::kTipSettings, "2.0"},
                   {ZKITutorialDelegate::kTipSearch, "0.0"}};
    for (const auto& a : anchors)
        EXPECT_EQ(main_->viewForAnchor(a.kind),
                  harness().view(std::string("main.menuTableView.row.") + a.row));
    EXPECT_EQ(main_->viewForAnchor(ZKITutorialDelegate::kTipMenuButton), nullptr);

    // An activation counts a view of the main page at once, with this screen's anchors.
    const auto launched = stored(ZKITutorialManager::kNumViewsForPageKey);
    EXPECT_EQ(launched, (nlohmann::json{{"ZKITutorialPageMain", 1}}));
    platform::NotificationCenter::defaultCenter().post(platform::kApplicationDidBecomeActiveNotification);
    EXPECT_EQ(stored(ZKITutorialManager::kNumViewsForPageKey), (nlohmann::json{{"ZKITutorialPageMain", 2}}));
    EXPECT_EQ(tips_.instance().delegate(), std::static_pointer_cast<ZKITutorialDelegate>(main_));
    EXPECT_FALSE(tips_.instance().isShowing());
}

TEST_F(TabletNavigationTest, EachRowOpensItsScreenInThePanelAndTheChosenRowTappedAgainClosesIt) {
    launch();
    EXPECT_EQ(hostOffset(), -320);
    EXPECT_EQ(hostWidth(), 320);
    EXPECT_EQ(harness().view("main.menuContainer")->frame().maxX(), 96) << "closed, under the menu";
    const struct {
        int section;
        int row;
        // The tip's action stored as done, if any.
        const char* action;
        std::vector<int> interstitials;
        // The list's item, or the wrapper's title.
        const char* list;
        const char* title;
    } cases[] = {
        {1, 0, nullptr, {0}, "Radios", nullptr},
        {1, 1, "ZKITutorialActionMenu_Podcast", {1}, "Podcasts", nullptr},
        {1, 2, "ZKITutorialActionMenu_Tops", {2}, "Tops", nullptr},
        {1, 3, "ZKITutorialActionMenu_Favorites", {}, "Favorites", nullptr},
        {2, 0, "ZKITutorialActionMenu_Settings", {}, nullptr, "Preferences"},
        {0, 0, nullptr, {}, nullptr, "Search all radios"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.section) + "." + std::to_string(c.row));
        steps_->clear();
        platform::SettingsStore::standard().removeObject(ZKITutorialManager::kActionsKey);
        tapRow(c.section, c.row);
        EXPECT_EQ(stored(ZKITutorialManager::kActionsKey),
                  (c.action ? nlohmann::json{{c.action, true}} : nlohmann::json()));
        EXPECT_EQ(arguments("showInterstitial", "kind"), c.interstitials);
        const int index = main_->indexFromIndexPath({c.section, c.row});
        EXPECT_EQ(main_->indexSelectedMenu(), index);
        EXPECT_EQ(main_->currentMenuItem(), main_->menuItems()[c.section][c.row]->menuItemName());
        EXPECT_EQ(hostOffset(), 0);
        harness().advance(1);
        // What the row opened replaced what the panel showed.
        ASSERT_EQ(panel()->children().size(), 1u);
        EXPECT_EQ(frameOf(std::static_pointer_cast<ZKISuperMenuViewController>(panel()->children()[0])),
                  (ui::Rect{0, 0, 320, 658}));
        EXPECT_EQ(harness().view("main.menuContainer")->frame(), (ui::Rect{96, 0, 320, 658}));
        if (c.list) {
            ASSERT_EQ(levels().size(), 1u);
            EXPECT_EQ(levels()[0]->menuItem()->menuItemName(), c.list);
            EXPECT_EQ(levels()[0]->contentDelegate(),
                      std::static_pointer_cast<ZKIMainViewControllerProtocol>(panel()));
            EXPECT_EQ(panel()->menuWrapperViewController(), nullptr);
        } else {
            EXPECT_TRUE(levels().empty());
            const auto wrapper = panel()->menuWrapperViewController();
            ASSERT_TRUE(wrapper);
            EXPECT_EQ(wrapper->titleLabel()->text(), c.title);
        }
        const auto cell = std::dynamic_pointer_cast<ZKILeftMenuItemCell>(
            main_->menuTableView()->cellForRow({c.section, c.row}));
        EXPECT_EQ(cell->backgroundColor(), ui::Color::white()) << "the chosen row's look";
    }
    // The search's screen plays through the main screen; the settings' is the settings page.
    EXPECT_EQ(std::dynamic_pointer_cast<ZKISearchViewController>(
                  panel()->menuWrapperViewController()->children().at(0))
                  ->delegate(),
              std::static_pointer_cast<ZKIMainViewControllerProtocol>(main_));

    // The chosen row again: the panel slides shut and no row is chosen.
    tapRow(0, 0);
    EXPECT_EQ(main_->indexSelectedMenu(), -1);
    EXPECT_EQ(hostOffset(), 0);
    harness().advance(0.25);
    EXPECT_EQ(hostOffset(), -320);
    EXPECT_TRUE(panel()->children().empty());
    EXPECT_EQ(main_->menuTableView()->cellForRow({0, 0})->backgroundColor(), ui::Color::clear());
}

TEST_F(TabletNavigationTest, ARowChosenOverTheSearchShowsItsScreenInPlaceOfTheSearch) {
    launch();
    tapRow(0, 0);
    harness().advance(1);
    const auto search = std::dynamic_pointer_cast<ZKISearchViewController>(
        panel()->menuWrapperViewController()->children().at(0));
    ASSERT_TRUE(search);
    EXPECT_TRUE(search->searchBar()->isFirstResponder()) << "typing goes to the search";
    harness().type("search.searchBar", "jazz");
    harness().advance(0.5);

    tapRow(1, 0);
    harness().advance(1);
    ASSERT_EQ(panel()->children().size(), 1u);
    ASSERT_EQ(levels().size(), 1u);
    EXPECT_EQ(panel()->children()[0], levels()[0]);
    EXPECT_EQ(levels()[0]->menuItem()->menuItemName(), "Radios");
    EXPECT_FALSE(search->view()->window()) << "the search went";
    EXPECT_FALSE(search->searchBar()->isFirstResponder()) << "and the keyboard with it";
}

TEST_F(TabletNavigationTest, EachDeeperLevelWidensThePanelByFortyAndLeavesAFortyPointStripOfTheOneBefore) {
    const auto a = launchAndOpenLevels();
    tapLevelRow(a, 0);
    const auto b = levels().at(1);
    EXPECT_EQ(hostWidth(), 360);
    EXPECT_EQ(frameOf(a).minX(), -280);
    EXPECT_EQ(frameOf(b).minX(), 40);
    tapLevelRow(b, 1);
    ASSERT_EQ(levels().size(), 3u);
    const auto c = levels().at(2);
    EXPECT_EQ(c->menuItem()->menuItemName(), "Radios.0.1");
    // Three levels: strips of 40 and 40, then the third's 320; each earlier level lies above.
    EXPECT_EQ(hostWidth(), 400);
    EXPECT_EQ(harness().view("main.menuContainer")->frame(), (ui::Rect{96, 0, 400, 658}));
    EXPECT_EQ(frameOf(a), (ui::Rect{-280, 0, 320, 658}));
    EXPECT_EQ(frameOf(b), (ui::Rect{-240, 0, 320, 658}));
    EXPECT_EQ(frameOf(c), (ui::Rect{80, 0, 320, 658}));
    const auto& order = panel()->view()->subviews();
    EXPECT_EQ(order, (std::vector<std::shared_ptr<ui::View>>{c->view(), b->view(), a->view()}));
    // Only the top level highlights touched rows.
    EXPECT_FALSE(a->userInteractionEnable());
    EXPECT_FALSE(b->userInteractionEnable());
    EXPECT_TRUE(c->userInteractionEnable());

    // Back from the third: it slides out as the panel narrows, and the second comes forward.
    c->backButton();
    EXPECT_EQ(hostWidth(), 360);
    harness().advance(1);
    EXPECT_EQ(levels(), (Lists{a, b}));
    EXPECT_EQ(frameOf(b).minX(), 40);
    EXPECT_EQ(frameOf(a).minX(), -280);
    EXPECT_FALSE(c->parent());
    EXPECT_TRUE(b->userInteractionEnable());

    // Another branch drops the two levels (type 2): the panel stays open at its base width.
    tapRow(1, 1);
    harness().advance(1);
    EXPECT_FALSE(a->parent());
    EXPECT_FALSE(b->parent());
    EXPECT_EQ(levels().size(), 1u);
    EXPECT_EQ(hostWidth(), 320);
    EXPECT_EQ(hostOffset(), 0);
}

TEST_F(TabletNavigationTest, ARowOfAnEarlierLevelDropsTheLevelsAboveAndShowsTheNewOneBesideItsStrip) {
    const auto a = launchAndOpenLevels();
    tapLevelRow(a, 0);
    const auto b = levels().at(1);
    tapLevelRow(b, 0);
    const auto c = levels().at(2);

    // Row 2 of the first level, on its strip.
    const auto cell = a->tableView()->cellForRow({0, 2});
    auto point = cell->convert(cell->bounds().center(), panel()->view().get());
    point.x = 20;
    harness().tapAt(panel()->view()->convertToScreen(point));
    harness().advance(1);
    ASSERT_EQ(levels().size(), 2u);
    const auto next = levels().at(1);
    EXPECT_EQ(levels().at(0), a);
    EXPECT_EQ(next->menuItem()->menuItemName(), "Radios.2");
    EXPECT_FALSE(b->parent());
    EXPECT_FALSE(c->parent());
    // The new level shows whole beside the first one's strip.
    EXPECT_EQ(hostWidth(), 360);
    EXPECT_EQ(frameOf(a).minX(), -280);
    EXPECT_EQ(frameOf(next), (ui::Rect{40, 0, 320, 658}));

    // The first level's back button closes everything (type 0): the panel shuts, no row is chosen.
    a->backButton();
    harness().advance(1);
    EXPECT_TRUE(panel()->children().empty());
    EXPECT_EQ(hostOffset(), -320);
    EXPECT_EQ(hostWidth(), 320);
    EXPECT_EQ(main_->indexSelectedMenu(), -1);
}

TEST_F(TabletNavigationTest, TheWrappersAreTitledAndTheirBackButtonClosesThePanelOnce) {
    launch();
    tapRow(0, 0);
    harness().advance(1);
    EXPECT_EQ(harness().viewAs<ui::Label>("menuWrapper.titleLabel")->text(), "Search all radios");
    EXPECT_TRUE(harness().view("search.searchBar"));
    const auto& shadow = harness().view("menuWrapper.topView")->layer().shadow();
    EXPECT_EQ(shadow.offset, (ui::Size{-1, 0}));
    EXPECT_EQ(shadow.opacity, 0.8);

    // The settings replace the search.
    tapRow(2, 0);
    const auto search = panel()->children().at(0);
    harness().advance(1);
    EXPECT_FALSE(search->parent());
    ASSERT_EQ(panel()->children().size(), 1u);
    const auto wrapper = panel()->menuWrapperViewController();
    EXPECT_EQ(wrapper->titleLabel()->text(), "Preferences");
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKISettingsViewController>(wrapper->children().at(0)));
    EXPECT_TRUE(harness().view("settings"));

    // A second touch where the button showed, as the panel slides away beneath it.
    const auto back = harness().view("menuWrapper.backButton");
    const auto spot = back->convertToScreen(back->bounds().center());
    harness().tap(back);
    harness().tapAt(spot);
    harness().advance(1);
    EXPECT_TRUE(panel()->children().empty());
    EXPECT_EQ(hostOffset(), -320);
    EXPECT_EQ(main_->indexSelectedMenu(), -1);
}

TEST_F(TabletNavigationTest, ARowChosenWhileThePanelSlidesShutKeepsItOpen) {
    launch();
    tapRow(1, 0);
    harness().advance(1);
    tapRow(1, 0);
    tapRow(1, 3);
    harness().advance(1);
    EXPECT_EQ(hostOffset(), 0);
    EXPECT_EQ(main_->indexSelectedMenu(), 4);
    ASSERT_EQ(panel()->children().size(), 1u);
    EXPECT_EQ(levels().at(0)->menuItem()->menuItemName(), "Favorites");
}

TEST_F(TabletNavigationTest, TheShortcutsSelectTheirRowsAndTheRecentsShowTheHomeScreensRecents) {
    launch();
    main_->openFavoritesDelegateHandler();
    harness().advance(1);
    EXPECT_EQ(main_->indexSelectedMenu(), 4);
    EXPECT_EQ(main_->currentMenuItem(), "Favorites");
    EXPECT_EQ(levels().at(0)->menuItem()->menuItemName(), "Favorites");

    main_->openSearchDelegateHandler();
    harness().advance(1);
    EXPECT_EQ(main_->indexSelectedMenu(), 0);
    EXPECT_EQ(panel()->menuWrapperViewController()->titleLabel()->text(), "Search all radios");

    // The podcast's episodes come as a branch of their own.
    auto podcast = std::make_shared<ENTPodcast>();
    podcast->setObjectID(7);
    podcast->setTitle(std::string("Talk"));
    main_->openListPodcastEpisodes(podcast);
    harness().advance(1);
    ASSERT_EQ(panel()->children().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKIPodcastMenuItem>(levels().at(0)->menuItem()));

    const auto home = main_->containerViewController()->homeViewController();
    home->selectPage(2, false);
    main_->openRecentsDelegateHandler();
    EXPECT_EQ(ZKUDefaults::getTabModelKey(), "RECENTS");
    EXPECT_EQ(home->selectedIndex(), 0);
    harness().advance(1);
    EXPECT_EQ(hostOffset(), -320);
    EXPECT_EQ(main_->indexSelectedMenu(), -1);
    EXPECT_EQ(main_->containerViewController()->currentSegueIdentifier(), "home_segue");

    // A menu without the items named leaves everything as it is.
    main_->showMenuItemsForTesting({{ZKIMenuItem::menuItemWithName("Radios")}});
    main_->openFavoritesDelegateHandler();
    main_->openSearchDelegateHandler();
    harness().advance(1);
    EXPECT_EQ(main_->indexSelectedMenu(), -1);
    EXPECT_TRUE(panel()->children().empty());
}

TEST_F(TabletNavigationTest, LinksAndShortcutsReachTheMainScreenThroughTheInterfaceManager) {
    launch();
    const auto manager = ZKIInterfaceManager::sharedInstance();
    EXPECT_EQ(manager->delegate(), main_);
    EXPECT_EQ(manager->mainDelegate(), main_);
    manager->openFavoritescShotcutHandler();
    EXPECT_EQ(main_->indexSelectedMenu(), 4);
}

}  // namespace
