// The phone's navigation as the shell starts it on a 320 x 568 phone: the slide-out container with
// the left menu and the main screen, the menu's routing table, the recents and favourites shortcuts,
// the top bar's search field, the drag and the bounce of the player panel, and the tips after a
// slide and after an activation. The ads layer is the shell's recording stand-in, its calls the steps
// read here beside what the content container shows; the tips are the real ones, read from the views
// and actions they store and from their balloon.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ads/AdServicesManager.h"
#include "app/navigation/phone/ZKIViewController.h"
#include "app/tips/BTBalloon.h"
#include "app/tips/ZKITutorialManager.h"
#include "platform/notifications/ApplicationNotifications.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/resources/Localization.h"
#include "platform/ui/views/Window.h"
#include "screens/account/ZKIUserInfoView.h"
#include "services/ZKUDefaults.h"
#include "tests/app/PlayerTestSupport.h"
#include "tests/support/app/ShellEnvironment.h"

namespace {

using ui::Point;

using apptest::kClosed;
using apptest::kOpen;

class PhoneNavigationTest : public ::testing::Test, protected app::test::ShellEnvironment {
protected:
    PhoneNavigationTest() : ShellEnvironment(ui::Device::phone(320, 568)) {}

    // The application started with the phone's storyboard, its first appearance and the tip check
    // after its activation done; the steps noted so far are forgotten.
    std::shared_ptr<ZKIViewController> launch() {
        auto root = std::dynamic_pointer_cast<ZKIViewController>(launchApplication("Main_iPhone"));
        // Past the tip check of the launch's own activation.
        harness().advance(ZKIViewController::kTipDelay);
        clearSteps();
        return root;
    }

    // "kind.name" of the ads layer's steps.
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
    void clearSteps() { steps_->clear(); }
    // The views of a tips page counted so far, and the tips' actions stored as done.
    static std::int64_t pageViews(int page) {
        const auto counts =
            platform::SettingsStore::standard().dictionaryForKey(ZKITutorialManager::kNumViewsForPageKey);
        return counts ? counts->value(ZKITutorialManager::pageKey(page), std::int64_t{0}) : 0;
    }
    static nlohmann::json doneActions() {
        return platform::SettingsStore::standard()
            .objectForKey(ZKITutorialManager::kActionsKey)
            .value_or(nlohmann::json());
    }
    static void forgetDoneActions() {
        platform::SettingsStore::standard().removeObject(ZKITutorialManager::kActionsKey);
    }
    std::shared_ptr<ZKIContainerViewController> container() {
        const auto root =
            std::dynamic_pointer_cast<ZKIViewController>(ui::Application::keyWindow()->rootViewController());
        return root->rightVC()->containerViewController();
    }

    std::string title() { return harness().viewAs<ui::Label>("topBar.titleLabel")->text(); }
    double topSpace() { return harness().constraint("main.playerTopSpace")->constant(); }
    double barAlpha() { return harness().view("miniPlayer")->alpha(); }
    // The player shows a station: a person may drag its panel.
    void showStation(const std::shared_ptr<ZKIViewController>& root) {
        auto radio = std::make_shared<ENTRadio>();
        radio->setObjectID(901);
        radio->setTitle(std::string("Jazz FM"));
        root->rightVC()->playerVCiPhone()->updatePlayerWithObject(radio);
    }

    std::shared_ptr<sdk::CallLog> steps_ = std::make_shared<sdk::CallLog>(sdk::CallLog::Keep::Calls);
    AdServicesManager::ScopedSharedInstanceForTesting ads_{std::make_shared<AdServicesManager>(steps_)};
    ZKITutorialManager::ScopedSharedInstanceForTesting tips_;
};

TEST_F(PhoneNavigationTest, TheRowsShareTwoThirdsOfTheMenuAndAreAtLeastFiftyPointsHigh) {
    const auto root = launch();
    const auto menu = root->leftVC();
    // Six items on a 568-point menu: 568 x 0.65 / 6 each.
    EXPECT_NEAR(menu->heightCell(), 61.5333, 1e-4);
    EXPECT_NEAR(harness().view("leftMenu")->frame().size.height, 369.2, 1e-9);
    EXPECT_EQ(harness().view("leftMenu")->frame().maxY(), 568);
    EXPECT_EQ(harness().view("leftMenu.row.0.2.title")->frame().size.height, menu->heightCell());

    std::vector<std::shared_ptr<ZKIMenuItem>> ten;
    for (int i = 0; i < 10; ++i) ten.push_back(ZKIMenuItem::menuItemWithName("Item"));
    menu->showMenuItemsForTesting(ten);
    harness().settle();
    EXPECT_EQ(menu->heightCell(), 50);
    EXPECT_EQ(harness().view("leftMenu")->frame().size.height, 500);

    struct Case {
        double height;
        std::size_t count;
        double row;
    };
    for (const auto& c : {Case{568, 6, 568 * 0.65 / 6}, Case{568, 10, 50}, Case{667, 6, 667 * 0.65 / 6},
                          Case{400, 6, 50}, Case{568, 0, 50}}) {
        EXPECT_DOUBLE_EQ(ZKILeftMenuViewController::rowHeightFor(c.height, c.count), c.row)
            << c.height << " " << c.count;
    }
}

TEST_F(PhoneNavigationTest, TheAccountHeaderSitsAtTheTopOfTheMenuAboveTheLogo) {
    const auto root = launch();
    const auto header = root->leftVC()->userInfoView();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frame(), (ui::Rect{0, 20, 260, ZKIUserInfoView::kHeight}));
    EXPECT_LE(header->frame().maxY(), harness().view("leftMenu.logo")->frame().minY());
    EXPECT_EQ(harness().viewAs<ui::Button>("typeLogout.loginButton")->title(), "Log in");
}

TEST_F(PhoneNavigationTest, EachMenuItemOpensItsContentTitlesTheTopBarAndAsksForItsTipAndInterstitial) {
    const auto root = launch();
    // The first row is selected from the start.
    EXPECT_EQ(root->leftVC()->tableView()->indexPathForSelectedRow(), (ui::IndexPath{0, 0}));
    struct Case {
        int row;
        const char* title;
        std::vector<std::string> steps;
        // The tip's action stored as done, if any.
        const char* action;
        std::vector<int> interstitials;
        // What the content container shows then, and a label of that screen with its text (none for
        // the home screen, which shows its tabs, and the list, which shows the row's item).
        const char* segue;
        const char* label;
        const char* text;
    };
    const std::vector<std::string> withInterstitial = {"ads.showInterstitial"};
    const std::vector<std::string> withoutInterstitial = {};
    const Case cases[] = {
        {1, "Radios", withInterstitial, nullptr, {0}, "embedMenuItems", nullptr, nullptr},
        {2,
         "Podcasts",
         withInterstitial,
         "ZKITutorialActionMenu_Podcast",
         {1},
         "embedMenuItems",
         nullptr,
         nullptr},
        {3, "Tops", withInterstitial, "ZKITutorialActionMenu_Tops", {2}, "embedMenuItems", nullptr, nullptr},
        {4,
         "Favorites",
         withoutInterstitial,
         "ZKITutorialActionMenu_Favorites",
         {},
         "embedMenuItems",
         nullptr,
         nullptr},
        {5,
         "Preferences",
         withoutInterstitial,
         "ZKITutorialActionMenu_Settings",
         {},
         "settingsSegue",
         "settings.accountStatusLabel",
         "Log in"},
        {0, "Home", withoutInterstitial, nullptr, {}, "home_segue", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        harness().tap("topBar.menuButton");
        harness().advance(0.5);
        ASSERT_TRUE(root->leftIsShowing());
        clearSteps();
        forgetDoneActions();
        const auto mainViews = pageViews(ZKITutorialManager::kPageMain);
        const auto menuViews = pageViews(ZKITutorialManager::kPageMenu);

        harness().tap("leftMenu.row.0." + std::to_string(c.row));
        // Routed at once; the main screen slides off to the right, then back over the menu.
        EXPECT_EQ(steps(), c.steps);
        EXPECT_EQ(doneActions(), (c.action ? nlohmann::json{{c.action, true}} : nlohmann::json()));
        EXPECT_EQ(arguments("showInterstitial", "kind"), c.interstitials);
        EXPECT_EQ(title(), c.title);
        EXPECT_EQ(container()->currentSegueIdentifier(), c.segue);
        if (c.label) {
            EXPECT_EQ(harness().viewAs<ui::Label>(c.label)->text(), c.text);
        } else if (std::string(c.segue) == ZKIContainerViewController::kMenuItemsSegue) {
            EXPECT_EQ(container()->listViewController()->menuItem()->menuItemName(), c.title);
        } else {
            EXPECT_TRUE(harness().view("home")->window()) << "the home screen shows its tabs";
        }
        EXPECT_EQ(harness().view("root.rightContainer")->frame().minX(), 320);
        harness().advance(0.1);
        EXPECT_TRUE(root->leftIsShowing());
        harness().advance(0.5);
        EXPECT_FALSE(root->leftIsShowing());
        EXPECT_EQ(harness().view("root.rightContainer")->frame().minX(), 0);
        // The main page counts one more view.
        EXPECT_EQ(pageViews(ZKITutorialManager::kPageMain), mainViews + 1);
        EXPECT_EQ(pageViews(ZKITutorialManager::kPageMenu), menuViews);
    }
}

TEST_F(PhoneNavigationTest, TheMenuButtonSlidesTheMainScreenByTheMenusWidthAndTheUncoveredStripClosesIt) {
    const auto root = launch();
    EXPECT_TRUE(harness().view("root.button")->isHidden());

    harness().tap("topBar.menuButton");
    EXPECT_EQ(doneActions(), (nlohmann::json{{"ZKITutorialActionMain_Menu", true}}));
    EXPECT_EQ(harness().view("root.rightContainer")->frame(), (ui::Rect{260, 20, 320, 548}));
    EXPECT_FALSE(harness().view("root.button")->isHidden());
    // The flag waits for the end of the slide; then the menu's tip shows.
    EXPECT_FALSE(root->leftIsShowing());
    harness().advance(0.3);
    EXPECT_TRUE(root->leftIsShowing());
    EXPECT_EQ(pageViews(ZKITutorialManager::kPageMenu), 1);
    EXPECT_EQ(tips_.instance().delegate(), std::static_pointer_cast<ZKITutorialDelegate>(root->leftVC()));

    // A tap on the strip of the main screen that still shows.
    harness().tapAt({300, 300});
    harness().advance(0.3);
    EXPECT_FALSE(root->leftIsShowing());
    EXPECT_TRUE(harness().view("root.button")->isHidden());
    EXPECT_EQ(harness().view("root.rightContainer")->frame().minX(), 0);

    // A slide interrupted by the next leaves the flag as it was.
    harness().tap("topBar.menuButton");
    harness().advance(0.1);
    root->hideLeftVC();
    harness().advance(0.3);
    EXPECT_FALSE(root->leftIsShowing());
}

TEST_F(PhoneNavigationTest, TheRecentsShortcutSelectsTheRecentsTabAndOpensHomeOrOnlyReloadsWithoutAHomeItem) {
    const auto root = launch();
    const auto menu = root->leftVC();
    harness().tap("topBar.menuButton");
    harness().tap("leftMenu.row.0.3");
    harness().advance(1);
    clearSteps();
    const auto home = container()->homeViewController();

    menu->openRecentsDelegateHandler();
    EXPECT_EQ(ZKUDefaults::getTabModelKey(), "RECENTS");
    EXPECT_EQ(container()->currentSegueIdentifier(), "home_segue");
    // The rebuilt tabs start on the recents.
    EXPECT_EQ(home->selectedIndex(), 0);
    EXPECT_EQ(title(), "Home");
    EXPECT_EQ(menu->tableView()->indexPathForSelectedRow(), (ui::IndexPath{0, 0}));

    menu->openFavoritesDelegateHandler();
    EXPECT_EQ(title(), "Favorites");
    EXPECT_EQ(menu->tableView()->indexPathForSelectedRow(), (ui::IndexPath{0, 4}));
    harness().advance(1);

    // A menu without a "Home" item.
    ZKUDefaults::setTabModelKey(std::nullopt);
    home->selectPage(2, false);
    menu->showMenuItemsForTesting({ZKIMenuItem::menuItemWithName("Radios")});
    const auto stack = container()->navigationController();
    menu->openRecentsDelegateHandler();
    EXPECT_EQ(ZKUDefaults::getTabModelKey(), "RECENTS");
    EXPECT_EQ(home->selectedIndex(), 0);
    EXPECT_EQ(container()->currentSegueIdentifier(), "embedMenuItems");
    EXPECT_EQ(title(), "Favorites");
    menu->openFavoritesDelegateHandler();
    EXPECT_EQ(container()->navigationController(), stack);
}

TEST_F(PhoneNavigationTest, TheSearchButtonSwapsTheTitleForTheSearchFieldAndItsCancelSwapsThemBack) {
    const auto root = launch();
    harness().tap("topBar.searchButton");
    EXPECT_EQ(doneActions(), (nlohmann::json{{"ZKITutorialActionMain_Search", true}}));
    const auto search = container()->searchView();
    ASSERT_TRUE(search);
    EXPECT_EQ(search->mainDelegate(),
              std::static_pointer_cast<ZKIMainViewControllerProtocol>(root->rightVC()));
    EXPECT_FALSE(harness().view("topBar.searchBarView")->isHidden());
    EXPECT_EQ(harness().view("topBar.searchBarView")->alpha(), 1);
    EXPECT_EQ(harness().view("topBar.titleLabel")->alpha(), 0);
    EXPECT_EQ(harness().view("topBar.searchButton")->alpha(), 0);
    harness().type("topBar.searchBar", "jazz");
    // The results fade in over the content.
    EXPECT_EQ(search->alpha(), 1);
    EXPECT_EQ(search->superview(), harness().view("container"));
    harness().advance(0.5);

    clearSteps();
    const auto& cancel = harness().viewAs<ui::SearchBar>("topBar.searchBar")->cancelButton();
    harness().tap(std::const_pointer_cast<ui::View>(cancel.shared_from_this()));
    EXPECT_EQ(search->alpha(), 0);
    EXPECT_EQ(harness().view("topBar.titleLabel")->alpha(), 1);
    EXPECT_EQ(harness().viewAs<ui::SearchBar>("topBar.searchBar")->text(), "");
    harness().advance(0.2);
    EXPECT_TRUE(harness().view("topBar.searchBarView")->isHidden());
    harness().advance(0.3);
    EXPECT_FALSE(search->superview());

    // The tips point at the menu and search buttons on the main page, at rows 2 to 5 in the menu.
    const auto main = root->rightVC();
    EXPECT_EQ(main->viewForAnchor(ZKITutorialDelegate::kTipMenuButton), harness().view("topBar.menuButton"));
    EXPECT_EQ(main->viewForAnchor(ZKITutorialDelegate::kTipSearch), harness().view("topBar.searchButton"));
    EXPECT_EQ(main->viewForAnchor(ZKITutorialDelegate::kTipPodcasts), nullptr);
    for (int kind = ZKITutorialDelegate::kTipPodcasts; kind <= ZKITutorialDelegate::kTipSettings; ++kind)
        EXPECT_EQ(root->leftVC()->viewForAnchor(kind),
                  harness().view("leftMenu.row.0." + std::to_string(kind + 2)));
    EXPECT_EQ(root->leftVC()->viewForAnchor(ZKITutorialDelegate::kTipSearch), nullptr);
}

TEST_F(PhoneNavigationTest, AMenuChoiceClosesAnOpenSearchAndShowsTheChosenScreen) {
    const auto root = launch();
    for (const bool suggested : {false, true}) {
        SCOPED_TRACE(suggested ? "after a suggestion sent from the search" : "over the results");
        harness().tap("topBar.searchButton");
        harness().type("topBar.searchBar", "jazz");
        harness().advance(0.5);
        const auto search = container()->searchView();
        ASSERT_TRUE(search);
        if (suggested) {
            search->noResultButtonAction();
            harness().settle();
            harness().type("suggestNewRadio.radioNameTextField", "Radio Ada");
            harness().type("suggestNewRadio.websiteTextField", "https://radio.example");
            harness().tap("suggestNewRadio.sendButton");
            harness().advance(1);
            ASSERT_EQ(search->superview(), harness().view("container")) << "the search stays under the sheet";
        }
        harness().tap("topBar.menuButton");
        harness().advance(0.5);
        harness().tap("leftMenu.row.0.1");
        harness().advance(1);
        EXPECT_EQ(title(), "Radios");
        EXPECT_EQ(container()->currentSegueIdentifier(), ZKIContainerViewController::kMenuItemsSegue);
        EXPECT_FALSE(search->superview()) << "the results went";
        EXPECT_TRUE(harness().view("topBar.searchBarView")->isHidden());
        EXPECT_EQ(harness().view("topBar.titleLabel")->alpha(), 1);
        EXPECT_EQ(harness().viewAs<ui::SearchBar>("topBar.searchBar")->text(), "");
        EXPECT_FALSE(harness().viewAs<ui::SearchBar>("topBar.searchBar")->isFirstResponder())
            << "the keyboard went down";
    }
}

TEST_F(PhoneNavigationTest, ADragOfThePanelEndsOpenOrClosedByTheFingersLastDirection) {
    showStation(launch());
    EXPECT_EQ(topSpace(), kClosed);
    EXPECT_EQ(harness().constraint("main.playerHeight")->constant(), kOpen);
    EXPECT_EQ(harness().view("main.playerContainer")->frame(), (ui::Rect{0, 548 - 50 - kClosed, 320, kOpen}));
    struct Case {
        const char* name;
        bool startOpen;
        // In the bar's coordinates: the bar lies above the screen while the panel is open.
        std::vector<Point> points;
        double topSpace;
        double alpha;
    };
    const Case cases[] = {
        {"up, then a little down",
         false,
         {{160, 20}, {160, -100}, {160, -200}, {160, -190}},
         kClosed,
         1 - kClosed / kOpen},
        {"up all the way", false, {{160, 20}, {160, -100}, {160, -200}}, kOpen, 0},
        {"up a little only", false, {{160, 20}, {160, 5}, {160, -10}}, kOpen, 0},
        {"up, down, up again", false, {{160, 20}, {160, -200}, {160, -150}, {160, -160}}, kOpen, 0},
        {"down from open", true, {{160, 20}, {160, 100}, {160, 300}}, kClosed, 1 - kClosed / kOpen},
        {"down, then back up", true, {{160, 20}, {160, 300}, {160, 290}}, kOpen, 0},
    };
    const auto root =
        std::dynamic_pointer_cast<ZKIViewController>(ui::Application::keyWindow()->rootViewController());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.startOpen) {
            root->rightVC()->openPlayer();
        } else {
            root->rightVC()->closePlayer();
        }
        harness().advance(0.3);
        auto points = c.points;
        // From the open panel the bar is 46 points above the screen: drag on its full player instead.
        if (c.startOpen)
            for (auto& point : points) point.y += kClosed + 100;
        harness().pan(c.startOpen ? "phonePlayer.full" : "miniPlayer", points);
        EXPECT_EQ(topSpace(), c.topSpace);
        EXPECT_EQ(root->rightVC()->playerVCiPhone()->animationState(), c.topSpace == kOpen ? 1 : 0);
        EXPECT_NEAR(barAlpha(), c.alpha, 1e-9);
        harness().advance(0.3);
    }
    // After a close the bar is fully opaque again.
    root->rightVC()->closePlayer();
    EXPECT_EQ(barAlpha(), 1);
}

TEST_F(PhoneNavigationTest, TheDragFollowsTheFingerInWholePointsBetweenClosedAndOpen) {
    showStation(launch());
    auto& touches = harness().touches();
    const auto bar = harness().view("miniPlayer");
    // Beside the bar's controls: the text area's own feedback gives the bar its full opacity back
    // when the drag takes its touch.
    const Point start = bar->convert(Point{3, 20}, nullptr);
    struct Step {
        double dy;
        double topSpace;
    };
    touches.touchDown(start);
    // The drag begins after 10 points; fractions of a point are cut off.
    for (const auto& step : {Step{-12, kClosed}, Step{-112.6, kClosed + 100}, Step{-2000, kOpen},
                             Step{-300.4, kClosed + 288}, Step{+400, kClosed}}) {
        touches.touchMove({start.x, start.y + step.dy});
        harness().settle();
        EXPECT_EQ(topSpace(), step.topSpace) << step.dy;
        EXPECT_NEAR(barAlpha(), 1 - step.topSpace / kOpen, 1e-9) << step.dy;
    }
    touches.touchUp({start.x, start.y + 400});
    harness().settle();
    EXPECT_EQ(topSpace(), kClosed);
}

TEST_F(PhoneNavigationTest, TheClosedPanelBouncesWithGesturesOffAndTheOpenOneStaysPut) {
    const auto root = launch();
    showStation(root);
    const auto main = root->rightVC();
    const auto player = main->playerVCiPhone();

    main->zappingAnimation();
    EXPECT_EQ(topSpace(), kClosed + 40);
    EXPECT_FALSE(player->allowUserAnimation());
    harness().advance(0.2);
    EXPECT_EQ(topSpace(), kClosed);
    const auto back = harness().view("main.playerContainer")->runningAnimation();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->transition.duration, 0.5);
    EXPECT_EQ(back->transition.spring, (ui::Spring{1.0, 1.0}));
    // Meanwhile a drag of the bar moves nothing.
    harness().pan("miniPlayer", {{160, 20}, {160, -100}, {160, -200}});
    EXPECT_EQ(topSpace(), kClosed);
    harness().advance(0.5);
    EXPECT_TRUE(player->allowUserAnimation());

    // A station chosen with the full player open plays without a bounce.
    main->openPlayer();
    harness().advance(0.3);
    auto row = std::make_shared<ui::Label>(ui::Rect{16, 120, 200, 20});
    row->setText("Jazz FM");
    harness().view("container")->addSubview(row);
    auto radio = std::make_shared<ENTRadio>();
    radio->setObjectID(901);
    radio->setTitle("Jazz FM");
    main->streamableObjectSelected(radio, row);
    harness().advance(1);
    EXPECT_EQ(topSpace(), kOpen);
    EXPECT_TRUE(player->allowUserAnimation());

    // The panel opened by a link while it bounces stays open, its gestures back on.
    main->closePlayer();
    harness().advance(0.3);
    main->zappingAnimation();
    harness().advance(0.1);
    main->openPlayerDelegateHandlerWithRadio(radio);
    harness().advance(1);
    EXPECT_EQ(topSpace(), kOpen);
    EXPECT_EQ(player->animationState(), 1);
    EXPECT_TRUE(player->allowUserAnimation());
}

TEST_F(PhoneNavigationTest, TwoSecondsAfterAnActivationTheVisiblePagesTipShowsUnlessAnInterstitialIsUp) {
    const auto root = launch();
    // The launch's own activation.
    harness().advance(2);
    // The views each page counted from an activation on.
    auto activate = [this] {
        const std::vector<std::int64_t> before = {pageViews(ZKITutorialManager::kPageMain),
                                                  pageViews(ZKITutorialManager::kPageMenu)};
        platform::NotificationCenter::defaultCenter().post(platform::kApplicationDidBecomeActiveNotification);
        harness().advance(1.9);
        EXPECT_EQ(pageViews(ZKITutorialManager::kPageMain), before[0]);
        harness().advance(0.1);
        return std::vector<std::int64_t>{pageViews(ZKITutorialManager::kPageMain) - before[0],
                                         pageViews(ZKITutorialManager::kPageMenu) - before[1]};
    };
    EXPECT_EQ(activate(), (std::vector<std::int64_t>{1, 0}));
    EXPECT_EQ(tips_.instance().delegate(), std::static_pointer_cast<ZKITutorialDelegate>(root->rightVC()));

    root->showLeftVC();
    harness().advance(0.3);
    EXPECT_EQ(activate(), (std::vector<std::int64_t>{0, 1}));

    root->rightVC()->interstitialWillAppear();
    EXPECT_EQ(activate(), (std::vector<std::int64_t>{0, 0}));
}

TEST_F(PhoneNavigationTest, AfterTheSixthViewOfTheMainScreenTheMenuButtonsTipPointsAtItUntilItIsPressed) {
    launch();
    EXPECT_EQ(pageViews(ZKITutorialManager::kPageMain), 1);
    const auto application = ui::Application::shared();
    for (int view = 2; view <= 6; ++view) {
        EXPECT_FALSE(tips_.instance().isShowing());
        application->enterBackground();
        application->enterForeground();
        harness().advance(ZKIViewController::kTipDelay);
    }
    const auto balloon = harness().view("balloon");
    EXPECT_EQ(balloon->alpha(), 1);
    EXPECT_EQ(balloon->window(), ui::Application::keyWindow());
    EXPECT_EQ(harness().viewAs<ui::Label>("balloon.label")->text(), ui::L("tutorial_main_menu"));
    // Just below the button, as near its centre as the window's margin lets the arrow come.
    const auto button = harness().view("topBar.menuButton");
    const auto buttonFrame = button->superview()->convert(button->frame(), nullptr);
    EXPECT_EQ(balloon->frame().minY(), std::round(buttonFrame.maxY()));
    EXPECT_EQ(balloon->frame().minX(), BTBalloon::kPadding);
    EXPECT_EQ(harness().viewAs<BTBalloonArrow>("balloon.arrow")->direction(), BTBalloonArrow::kDirectionUp);
    const auto arrow =
        harness().view("balloon.arrow")->convert(harness().view("balloon.arrow")->bounds(), nullptr);
    EXPECT_LE(arrow.minX(), buttonFrame.midX());
    EXPECT_GE(arrow.maxX(), buttonFrame.midX());

    harness().tap("topBar.menuButton");
    EXPECT_EQ(balloon->alpha(), 0);
    EXPECT_EQ(doneActions(), (nlohmann::json{{"ZKITutorialActionMain_Menu", true}}));
}

}  // namespace
