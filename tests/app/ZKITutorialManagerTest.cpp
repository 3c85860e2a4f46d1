// The first-use tips with the real balloon in a 320 x 568 window, the real settings store and a
// virtual clock: the tip for each view count of a page, what a page view shows and where, the
// actions that hide a tip and are stored as done, and the auto-hide with its cancellation.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/tips/BTBalloon.h"
#include "app/tips/ZKITutorialManager.h"
#include "kit/OrbelinColors.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "platform/ui/resources/Localization.h"
#include "tests/support/app/AppEnvironment.h"

namespace {

using json = nlohmann::json;
using Tip = ZKITutorialDelegate;

constexpr int kNone = Tip::kTipNone;

// A page's screen: the views its tips point at, and the kinds it was asked for.
class Screen final : public ZKITutorialDelegate {
public:
    std::shared_ptr<ui::View> viewForAnchor(int kind) override {
        asked.push_back(kind);
        const auto found = anchors.find(kind);
        return found == anchors.end() ? nullptr : found->second;
    }
    std::map<int, std::shared_ptr<ui::View>> anchors;
    std::vector<int> asked;
};

class ZKITutorialManagerTest : public ::testing::Test, protected app::test::AppEnvironment {
protected:
    ZKITutorialManagerTest() : AppEnvironment(ui::Device::phone(320, 568)) {
        for (const int kind : {Tip::kTipMenuButton, Tip::kTipSearch, Tip::kTipFavorites, Tip::kTipSettings}) {
            auto anchor = std::make_shared<ui::View>(ui::Rect{10.0 + 40 * kind, 30, 30, 30});
            anchor->setTestId("anchor." + std::to_string(kind));
            harness().window()->addSubview(anchor);
            screen_->anchors[kind] = anchor;
        }
    }

    ZKITutorialManager& tips() { return tips_.instance(); }
    static json stored(const char* key) {
        return platform::SettingsStore::standard().objectForKey(key).value_or(json());
    }
    // Shows page `page` `times` times with `screen`.
    void views(int page, int times, const std::shared_ptr<Screen>& screen) {
        for (int i = 0; i < times; ++i) tips().pageDidAppear(page, screen);
    }
    // The main page's sixth view: the menu button's tip.
    void showMenuButtonTip() {
        views(ZKITutorialManager::kPageMain, 6, screen_);
        ASSERT_TRUE(tips().isShowing());
        harness().advance(BTBalloon::kFadeDuration);
    }
    double balloonAlpha() { return harness().view("balloon")->alpha(); }

    // The manager first: its look is that of every balloon made after it.
    ZKITutorialManager::ScopedSharedInstanceForTesting tips_;
    BTBalloon::ScopedSharedInstanceForTesting balloon_{BTBalloon::create(harness().window())};
    std::shared_ptr<Screen> screen_ = std::make_shared<Screen>();
};

TEST_F(ZKITutorialManagerTest, EachPageShowsItsTipsAtExactViewCountsWhileTheirActionsAreNotDone) {
    const std::vector<const char*> everyAction = {
        "ZKITutorialActionMenu_Podcast",   "ZKITutorialActionMenu_Tops",
        "ZKITutorialActionMenu_Favorites", "ZKITutorialActionMenu_Settings",
        "ZKITutorialActionMain_Search",    "ZKITutorialActionMain_FavoriteButton",
        "ZKITutorialActionMain_Menu"};
    const std::vector<int> nothing(17, kNone);
    const struct {
        const char* name;
        int page;
        std::vector<const char*> done;
        // The tips of views 1 to 17.
        std::vector<int> tips;
    } cases[] = {
        {"main", 0, {}, {7, 7, 7, 7, 7, 6, 7, 7, 4, 2, 7, 5, 0, 7, 7, 1, 7}},
        {"main, menu button used",
         0,
         {"ZKITutorialActionMain_Menu"},
         {7, 7, 7, 7, 7, 3, 7, 7, 4, 2, 7, 5, 0, 7, 7, 1, 7}},
        {"main, menu button and settings used",
         0,
         {"ZKITutorialActionMain_Menu", "ZKITutorialActionMenu_Settings"},
         {7, 7, 7, 7, 7, 7, 7, 7, 4, 2, 7, 5, 0, 7, 7, 1, 7}},
        {"main, search and podcasts used",
         0,
         {"ZKITutorialActionMain_Search", "ZKITutorialActionMenu_Podcast"},
         {7, 7, 7, 7, 7, 6, 7, 7, 7, 2, 7, 5, 7, 7, 7, 1, 7}},
        {"main, every action done", 0, everyAction, nothing},
        {"menu", 1, {}, {7, 7, 7, 7, 7, 3, 7, 7, 7, 2, 7, 7, 0, 7, 7, 1, 7}},
        {"menu, settings and charts used",
         1,
         {"ZKITutorialActionMenu_Settings", "ZKITutorialActionMenu_Tops"},
         {7, 7, 7, 7, 7, 7, 7, 7, 7, 2, 7, 7, 0, 7, 7, 7, 7}},
        {"menu, every action done", 1, everyAction, nothing},
        {"never counted", 2, {}, nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json done = json::object();
        for (const char* action : c.done) done[action] = true;
        platform::SettingsStore::standard().setObject(ZKITutorialManager::kActionsKey, done);
        platform::SettingsStore::standard().removeObject(ZKITutorialManager::kNumViewsForPageKey);
        std::vector<int> tipsShown;
        for (int view = 1; view <= 17; ++view) tipsShown.push_back(tips().tipForPage(c.page));
        EXPECT_EQ(tipsShown, c.tips);
        // Each page keeps its own count; the uncounted page stores nothing.
        const json counts = c.page == 2 ? json() : json{{ZKITutorialManager::pageKey(c.page), 17}};
        EXPECT_EQ(stored(ZKITutorialManager::kNumViewsForPageKey), counts);
    }

    // The counts go on from what is stored, whatever else the dictionary holds.
    platform::SettingsStore::standard().removeObject(ZKITutorialManager::kActionsKey);
    platform::SettingsStore::standard().setObject(ZKITutorialManager::kNumViewsForPageKey,
                                                  {{"ZKITutorialPageMain", 5}, {"other", "kept"}});
    EXPECT_EQ(ZKITutorialManager().tipForPage(ZKITutorialManager::kPageMenu), kNone);
    EXPECT_EQ(ZKITutorialManager().tipForPage(ZKITutorialManager::kPageMain), Tip::kTipMenuButton);
    EXPECT_EQ(stored(ZKITutorialManager::kNumViewsForPageKey),
              (json{{"ZKITutorialPageMain", 6}, {"ZKITutorialPageMenu", 1}, {"other", "kept"}}));
}

TEST_F(ZKITutorialManagerTest, TheTipOfTheCountShowsInTheBalloonUnderTheViewItsScreenAnswers) {
    views(ZKITutorialManager::kPageMain, 5, screen_);
    EXPECT_EQ(screen_->asked, std::vector<int>{});
    EXPECT_EQ(balloonAlpha(), 0);

    tips().pageDidAppear(ZKITutorialManager::kPageMain, screen_);
    EXPECT_EQ(screen_->asked, std::vector<int>{Tip::kTipMenuButton});
    EXPECT_EQ(tips().delegate(), screen_);
    EXPECT_EQ(tips().actionType(), Tip::kTipMenuButton);
    EXPECT_TRUE(tips().isShowing());
    EXPECT_EQ(balloonAlpha(), 1);
    EXPECT_EQ(harness().view("balloon")->runningAnimation()->transition.duration, BTBalloon::kFadeDuration);
    EXPECT_EQ(harness().window()->subviews().back(), harness().view("balloon")) << "in front";
    const auto label = harness().viewAs<ui::Label>("balloon.label");
    EXPECT_EQ(label->text(), ui::L("tutorial_main_menu"));
    EXPECT_NE(label->text(), "tutorial_main_menu") << "the text is in the tables";
    EXPECT_EQ(label->font(), (ui::Font{"OpenSans-Regular", 18}));
    EXPECT_EQ(label->textColor(), ui::Color::white());
    EXPECT_EQ(harness().view("balloon.body")->backgroundColor(), OrbelinColors::tutorialBackgroundColor());
    EXPECT_EQ(harness().viewAs<ui::ImageView>("balloon.image")->image(),
              ui::ImageCatalog::named("TapGesture"));
    EXPECT_FALSE(balloon_.instance().button() && balloon_.instance().button()->superview());
    // Under the menu button's anchor (250, 30, 30, 30), the arrow over its centre.
    const auto balloon = harness().view("balloon");
    EXPECT_EQ(balloon->frame().minY(), 60);
    EXPECT_EQ(balloon->frame().minX(), 30);
    EXPECT_EQ(harness().view("balloon.arrow")->convert(ui::Point{17.5, 0}, nullptr), (ui::Point{265, 60}));

    // The seventh view shows nothing new and never again the same tip.
    harness().advance(1);
    views(ZKITutorialManager::kPageMain, 10, screen_);
    EXPECT_EQ(screen_->asked,
              (std::vector<int>{Tip::kTipMenuButton, Tip::kTipSearch, Tip::kTipFavorites,
                                Tip::kTipFavoriteButton, Tip::kTipPodcasts, Tip::kTipCharts}));

    // A screen that answers no view for the tip: nothing shows, but the view counts.
    tips().hideWithAnimation(false);
    const auto menu = std::make_shared<Screen>();
    views(ZKITutorialManager::kPageMenu, 6, menu);
    EXPECT_EQ(menu->asked, std::vector<int>{Tip::kTipSettings});
    EXPECT_FALSE(tips().isShowing());
    EXPECT_EQ(balloonAlpha(), 0);
    EXPECT_EQ(tips().delegate(), menu);
    EXPECT_EQ(stored(ZKITutorialManager::kNumViewsForPageKey),
              (json{{"ZKITutorialPageMain", 16}, {"ZKITutorialPageMenu", 6}}));
}

TEST_F(ZKITutorialManagerTest, DoingTheShownTipsActionHidesItAndEveryActionIsStoredAsDone) {
    showMenuButtonTip();
    const struct {
        int action;
        bool showing;
        json done;
    } steps[] = {
        {Tip::kTipSearch, true, {{"ZKITutorialActionMain_Search", true}}},
        // Kind 7 is no action.
        {kNone, true, {{"ZKITutorialActionMain_Search", true}}},
        {Tip::kTipMenuButton,
         false,
         {{"ZKITutorialActionMain_Search", true}, {"ZKITutorialActionMain_Menu", true}}},
        {Tip::kTipPodcasts,
         false,
         {{"ZKITutorialActionMain_Search", true},
          {"ZKITutorialActionMain_Menu", true},
          {"ZKITutorialActionMenu_Podcast", true}}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.action);
        tips().actionDone(step.action);
        EXPECT_EQ(tips().isShowing(), step.showing);
        EXPECT_EQ(balloonAlpha(), step.showing ? 1 : 0);
        EXPECT_EQ(stored(ZKITutorialManager::kActionsKey), step.done);
    }
    // Hidden with animation.
    EXPECT_EQ(harness().view("balloon")->runningAnimation()->transition.duration, BTBalloon::kFadeDuration);

    // The settings tip takes the menu button's place on the main page once that is done; search, done
    // already, gives way.
    platform::SettingsStore::standard().removeObject(ZKITutorialManager::kNumViewsForPageKey);
    screen_->asked.clear();
    views(ZKITutorialManager::kPageMain, 9, screen_);
    EXPECT_EQ(screen_->asked, std::vector<int>{Tip::kTipSettings});
}

TEST_F(ZKITutorialManagerTest, ATipHidesTenSecondsAfterItShowedUnlessAnotherTookItsPlace) {
    showMenuButtonTip();
    harness().advance(ZKITutorialManager::kAutoHideDelay - BTBalloon::kFadeDuration - 0.1);
    EXPECT_EQ(balloonAlpha(), 1);
    harness().advance(0.1);
    EXPECT_EQ(balloonAlpha(), 0);
    EXPECT_FALSE(tips().isShowing());
    EXPECT_EQ(harness().view("balloon")->runningAnimation()->transition.duration, BTBalloon::kFadeDuration);

    // A new tip 5 s later hides the first at once and has 10 s of its own.
    platform::SettingsStore::standard().removeObject(ZKITutorialManager::kNumViewsForPageKey);
    showMenuButtonTip();
    harness().advance(5);
    views(ZKITutorialManager::kPageMenu, 6, screen_);
    EXPECT_EQ(tips().actionType(), Tip::kTipSettings);
    harness().advance(5);
    EXPECT_EQ(balloonAlpha(), 1);
    harness().advance(5);
    EXPECT_EQ(balloonAlpha(), 0);

    // A hide at once cancels the pending one: the balloon shown again by itself stays.
    platform::SettingsStore::standard().removeObject(ZKITutorialManager::kNumViewsForPageKey);
    showMenuButtonTip();
    tips().hideWithAnimation(false);
    EXPECT_EQ(balloonAlpha(), 0);
    EXPECT_EQ(harness().view("balloon")->runningAnimation()->transition.duration, 0) << "at once";
    balloon_.instance().showWithAnimation(false);
    harness().advance(ZKITutorialManager::kAutoHideDelay);
    EXPECT_EQ(balloonAlpha(), 1);
}

TEST_F(ZKITutorialManagerTest, ATapOnTheBalloonHidesItWhileTheManagerCountsItAsShowingUntilItsTime) {
    showMenuButtonTip();
    harness().tap("balloon.body");
    EXPECT_EQ(balloonAlpha(), 0);
    EXPECT_TRUE(tips().isShowing());
    harness().advance(ZKITutorialManager::kAutoHideDelay);
    EXPECT_FALSE(tips().isShowing());
    EXPECT_EQ(balloonAlpha(), 0);
}

}  // namespace
