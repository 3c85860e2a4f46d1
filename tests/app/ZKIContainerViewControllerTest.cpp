// The content container inside the phone's main screen: content screens made once and reused, the one
// search overlay, the podcast episodes that flip over the content and back out leaving it as it was,
// and the home tabs the favourites and recents notifications reload.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "app/navigation/ZKIContainerViewController.h"
#include "app/navigation/phone/ZKIViewController.h"
#include "platform/notifications/NotificationCenter.h"
#include "screens/menu/ZKIPodcastMenuItem.h"
#include "services/ZKUFavoritesManager.h"
#include "tests/support/app/FakeMainViewController.h"
#include "tests/support/app/ShellEnvironment.h"

namespace {

using app::test::FakeMainViewController;

// Launches the phone app at 320 by 568 and takes the container from its real main screen, so each
// test starts with the home screen already open. The fake delegate gives tests a second identity
// to pass in, which shows whether a delegate was replaced or left alone.
class ZKIContainerViewControllerTest : public ::testing::Test, protected app::test::ShellEnvironment {
protected:
    ZKIContainerViewControllerTest() : ShellEnvironment(ui::Device::phone(320, 568)) {
        const auto root = std::dynamic_pointer_cast<ZKIViewController>(launchApplication("Main_iPhone"));
        harness().settle();
        main_ = root->rightVC();
        container_ = main_->containerViewController();
    }

    // The container's child screens and the screens its view shows, bottom to top.
    std::vector<std::shared_ptr<ui::ViewController>> children() const { return container_->children(); }
    std::vector<std::shared_ptr<ui::View>> shown() const { return container_->view()->subviews(); }
    // Finds overlays by dynamic type, in bottom-to-top order. Counting them in the view reveals a
    // leftover second overlay, which searchView() cannot do as it returns a single pointer.
    std::vector<std::shared_ptr<ZKISearchView>> searchOverlays() const {
        std::vector<std::shared_ptr<ZKISearchView>> overlays;
        for (const auto& view : shown())
            if (auto search = std::dynamic_pointer_cast<ZKISearchView>(view)) overlays.push_back(search);
        return overlays;
    }
    std::shared_ptr<ZKIMainViewControllerProtocol> mainDelegate() const { return main_; }
    // An empty id is passed straight on, which lets a test build a podcast without an identifier.
    // The title is fixed because the episode test looks for it in the menu item's name and in the
    // subtitle.
    static std::shared_ptr<ENTPodcast> podcast(std::optional<std::int64_t> id) {
        auto podcast = std::make_shared<ENTPodcast>();
        podcast->setObjectID(id);
        podcast->setTitle("The Show");
        return podcast;
    }

    // These two are filled in the constructor body, after the launch. As members they are released
    // before the ShellEnvironment base is destroyed.
    std::shared_ptr<ZKIMainViewController_iPhone> main_;
    std::shared_ptr<ZKIContainerViewController> container_;
    std::shared_ptr<FakeMainViewController> fake_ = std::make_shared<FakeMainViewController>();
};

TEST_F(ZKIContainerViewControllerTest, EachContentScreenIsMadeOnceAndShownInPlaceOfThePreviousOne) {
    // The main screen opened the home screen when it embedded the container.
    EXPECT_EQ(container_->currentSegueIdentifier(), "home_segue");
    const auto home = container_->homeViewController();
    ASSERT_TRUE(home);
    // The element type is spelled out because deduction would produce a vector of the home
    // screen's own pointer type, which does not compare with children().
    EXPECT_EQ(children(), std::vector<std::shared_ptr<ui::ViewController>>{home});
    EXPECT_EQ(shown(), std::vector{home->view()});
    EXPECT_EQ(home->view()->frame(), container_->view()->bounds());
    EXPECT_EQ(home->mainDelegate(), mainDelegate());

    // The home screen again: only its main delegate changes.
    container_->openHomeWithDelegate(fake_);
    harness().settle();
    EXPECT_EQ(container_->homeViewController(), home);
    EXPECT_EQ(children().size(), 1U);
    EXPECT_EQ(home->mainDelegate(), fake_);

    // The swap is immediate; the old screen leaves once it completes.
    container_->openSettings();
    const auto settings = container_->settingsViewController();
    ASSERT_TRUE(settings);
    EXPECT_EQ(container_->currentSegueIdentifier(), "settingsSegue");
    EXPECT_EQ(shown(), std::vector{settings->view()});
    EXPECT_EQ(container_->view()->runningViewTransition()->viewTransition, ui::ViewTransition::CrossDissolve);
    harness().settle();
    EXPECT_EQ(children(), std::vector{settings});
    EXPECT_EQ(settings->view()->frame(), container_->view()->bounds());

    // Three opens with no settling between them overlap their transitions. Home is the outgoing
    // screen of the second swap and the incoming one of the third, so the end of the second must
    // not remove it.
    container_->openHomeWithDelegate(mainDelegate());
    container_->openSettings();
    container_->openHomeWithDelegate(mainDelegate());
    harness().settle();
    EXPECT_EQ(container_->homeViewController(), home);
    EXPECT_EQ(container_->settingsViewController(), settings);
    // Switched back and forth in one turn: the screen chosen last is the one left.
    EXPECT_EQ(children(), std::vector<std::shared_ptr<ui::ViewController>>{home});
    EXPECT_EQ(shown(), std::vector{home->view()});

    // The lookup hands back the kept screens by identifier. Neither a menu list nor an episodes
    // list has been opened in this test, and their identifiers give null.
    EXPECT_EQ(container_->viewControllerForSegueIdentifier("home_segue"), home);
    EXPECT_EQ(container_->viewControllerForSegueIdentifier("settingsSegue"), settings);
    EXPECT_FALSE(container_->viewControllerForSegueIdentifier("embedMenuItems"));
    EXPECT_FALSE(container_->viewControllerForSegueIdentifier("embedPodcastEpisodes_home"));

    // The favourites grid, which no flow opens, is kept as well and gets its delegate.
    container_->openFavoritesWithDelegate(fake_);
    harness().settle();
    const auto favorites = container_->favoritesViewController();
    ASSERT_TRUE(favorites);
    EXPECT_NE(favorites, home);
    EXPECT_EQ(favorites->mainDelegate(), fake_);
    EXPECT_EQ(children(), std::vector<std::shared_ptr<ui::ViewController>>{favorites});
}

TEST_F(ZKIContainerViewControllerTest, ABranchOpenedOverAnotherReusesTheListWithANewStack) {
    const auto radios = ZKIMenuItem::menuItemWithName("Radios");
    container_->openMenuItemsWithMenuItem(radios, fake_);
    harness().settle();
    const auto list = container_->listViewController();
    // Holding this pointer keeps the old navigation controller alive, so its replacement cannot
    // land at the same address and the later inequality check means something.
    const auto first = container_->navigationController();
    ASSERT_TRUE(list && first);
    EXPECT_EQ(container_->currentSegueIdentifier(), "embedMenuItems");
    EXPECT_EQ(first->listViewController(), list);
    EXPECT_EQ(first->navigationStack(), std::vector{radios});
    EXPECT_EQ(list->menuItem(), radios);
    EXPECT_EQ(list->contentDelegate(), fake_);
    EXPECT_FALSE(list->isTopButtonIn());

    const auto other = std::make_shared<FakeMainViewController>();
    const auto tops = ZKIMenuItem::menuItemWithName("Tops");
    // Brings the button in so that reopening has something to reset; the check above showed that
    // it starts out.
    list->animatedTopButtonIn();
    container_->openMenuItemsWithMenuItem(tops, other);
    EXPECT_EQ(container_->listViewController(), list);
    EXPECT_NE(container_->navigationController(), first);
    // The new stack holds Tops alone. A stack carried over from the first branch would still have
    // Radios beneath it.
    EXPECT_EQ(container_->navigationController()->navigationStack(), std::vector{tops});
    // The list outlives the navigation controller it was first given, so its delegate has to move
    // to the new one together with the menu item and the content delegate.
    EXPECT_EQ(list->navigationDelegate(), container_->navigationController());
    EXPECT_EQ(list->menuItem(), tops);
    EXPECT_EQ(list->contentDelegate(), other);
    EXPECT_FALSE(list->isTopButtonIn());
    // No swap.
    EXPECT_FALSE(container_->view()->runningViewTransition());
    EXPECT_EQ(shown(), std::vector{list->view()});
}

TEST_F(ZKIContainerViewControllerTest, OneSearchOverlayFadesInOverTheContentAndOutBeforeTheCompletion) {
    container_->showSearchViewWithDelegate(fake_);
    // Asks again while the first fade-in is still running. The count must stay at one and the
    // later delegate must win.
    container_->showSearchViewWithDelegate(mainDelegate());
    auto overlays = searchOverlays();
    ASSERT_EQ(overlays.size(), 1U);
    const auto search = overlays.front();
    EXPECT_EQ(container_->searchView(), search);
    EXPECT_EQ(shown().back(), search);
    EXPECT_EQ(search->mainDelegate(), mainDelegate());
    EXPECT_EQ(search->frame(), container_->view()->bounds());
    // The alpha reads as its final value as soon as the animation starts, so 1 does not mean that
    // the fade is over. The running animation is what shows the half second still to come.
    EXPECT_EQ(search->alpha(), 1);
    EXPECT_EQ(search->runningAnimation()->transition.duration, 0.5);
    harness().advance(0.5);

    // Without a completion it only fades and goes.
    container_->hideSearchView(nullptr);
    EXPECT_EQ(search->alpha(), 0);
    // The steps of 0.49 and 0.01 straddle the end of the half-second fade: the overlay is still
    // attached at 0.49 and detached at 0.50.
    harness().advance(0.49);
    EXPECT_EQ(search->superview(), container_->view());
    harness().advance(0.01);
    EXPECT_FALSE(search->superview());
    EXPECT_TRUE(searchOverlays().empty());

    // The completion runs once the overlay has gone, and also without one.
    int completions = 0;
    container_->showSearchViewWithDelegate(mainDelegate());
    harness().advance(0.5);
    container_->hideSearchView([&] {
        // Checked inside the callback, because a look afterwards could not tell whether the
        // overlay was removed before or after the completion ran.
        EXPECT_TRUE(searchOverlays().empty());
        ++completions;
    });
    harness().advance(0.49);
    EXPECT_EQ(completions, 0);
    harness().advance(0.01);
    EXPECT_EQ(completions, 1);
    // There is no overlay to fade now, yet the count must still go from 1 to 2. Advancing by 0.5
    // leaves open whether the call comes at once or after the usual fade time.
    container_->hideSearchView([&] { ++completions; });
    harness().advance(0.5);
    EXPECT_EQ(completions, 2);
}

TEST_F(ZKIContainerViewControllerTest, AnOverlayShownWhileTheLastOneFadesOutStaysAndTheFadesCompletionRuns) {
    container_->showSearchViewWithDelegate(mainDelegate());
    harness().advance(0.5);
    int completions = 0;
    container_->hideSearchView([&] { ++completions; });
    harness().advance(0.1);
    // This comes 0.1 seconds into the fade-out. The 0.5 that follows reaches 0.6 after the hide,
    // past the old fade's end at 0.5 and up to the end of a fresh fade-in. The old fade must still
    // report once, but its clean-up must not take away the overlay asked for in the meantime.
    container_->showSearchViewWithDelegate(mainDelegate());
    const auto again = container_->searchView();
    harness().advance(0.5);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(searchOverlays(), std::vector{again});
    EXPECT_EQ(again->alpha(), 1);
}

TEST_F(ZKIContainerViewControllerTest, APodcastsEpisodesFlipInOverTheContentAndOutLeavingItAsItWas) {
    const auto radios = ZKIMenuItem::menuItemWithName("Radios");
    container_->openMenuItemsWithMenuItem(radios, mainDelegate());
    harness().settle();
    // The list, its stack and its frame are noted before the flip, so they can be compared once
    // the episodes have gone.
    const auto content = container_->listViewController();
    const auto stack = container_->navigationController();
    const auto frame = content->view()->frame();

    container_->openPodcastEpisodesList(podcast(501), fake_);
    const auto episodes = container_->listViewControllerPodcastEpisodes();
    ASSERT_TRUE(episodes);
    // Episodes use a list and a navigation controller of their own. Sharing the content's list
    // would overwrite the menu item and delegate that have to survive underneath.
    EXPECT_NE(episodes, content);
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(shown(), (std::vector{content->view(), episodes->view()}));
    EXPECT_EQ(episodes->view()->frame(), container_->view()->bounds());
    EXPECT_EQ(episodes->parent(), container_);
    const auto flip = container_->view()->runningViewTransition();
    ASSERT_TRUE(flip);
    EXPECT_EQ(flip->viewTransition, ui::ViewTransition::FlipFromRight);
    EXPECT_EQ(flip->duration, 0.3);
    EXPECT_TRUE(episodes->isTopButtonIn());
    EXPECT_EQ(episodes->contentDelegate(), fake_);
    EXPECT_EQ(episodes->menuItem()->menuItemName(), "The Show");
    const auto episodesStack = container_->navigationControllerPodcastEpisodes();
    ASSERT_EQ(episodesStack->navigationStack().size(), 1U);
    EXPECT_EQ(std::dynamic_pointer_cast<ZKIPodcastMenuItem>(episodesStack->navigationStack().front())
                  ->podcast()
                  ->objectID(),
              501);
    EXPECT_EQ(episodesStack->podcastListDelegate(), container_);
    // Episodes lie over the content instead of replacing it, so the current identifier still names
    // the branch below.
    EXPECT_EQ(container_->currentSegueIdentifier(), "embedMenuItems");
    // The flip, then the back button's turn.
    harness().advance(ZKIListViewController::kTopButtonInDelay + ZKIListViewController::kTopButtonInDuration);
    EXPECT_EQ(episodes->subTitleLabel()->text(), "Episodes for The Show");

    // Its back button leaves the first level.
    harness().tap(episodes->view()->viewWithTestId("list.backButton"));
    EXPECT_EQ(container_->view()->runningViewTransition()->viewTransition, ui::ViewTransition::FlipFromLeft);
    // The container lets go of the episodes at once, while the flip back is still running; the
    // views are compared only after its 0.3 seconds. The local pointer keeps the controller alive
    // for the parent check.
    EXPECT_FALSE(container_->listViewControllerPodcastEpisodes());
    EXPECT_FALSE(episodes->parent());
    harness().advance(0.3);
    EXPECT_EQ(children(), std::vector<std::shared_ptr<ui::ViewController>>{content});
    EXPECT_EQ(shown(), std::vector{content->view()});
    EXPECT_EQ(content->view()->frame(), frame);
    EXPECT_EQ(content->menuItem(), radios);
    EXPECT_EQ(container_->navigationController(), stack);
    EXPECT_EQ(content->contentDelegate(), mainDelegate());
    // Nothing more to close.
    container_->pressBackButton();
    // A back press with no episodes open must leave the content alone, so the one remaining child
    // stays.
    EXPECT_EQ(children().size(), 1U);
}

TEST_F(ZKIContainerViewControllerTest, APodcastWithoutIdentifierShowsAnEmptyEpisodesListThatStillCloses) {
    // Enters through the main screen instead of the container, which is why the episodes list ends
    // up with the main screen as its content delegate.
    main_->openListPodcastEpisodes(podcast(std::nullopt));
    const auto episodes = container_->listViewControllerPodcastEpisodes();
    ASSERT_TRUE(episodes);
    EXPECT_FALSE(episodes->menuItem());
    // Without an identifier no menu item is set and the stack stays empty. Closing therefore has
    // to work from zero levels as well as from the single level of the previous test.
    EXPECT_TRUE(container_->navigationControllerPodcastEpisodes()->navigationStack().empty());
    EXPECT_EQ(episodes->contentDelegate(), mainDelegate());
    episodes->backButton();
    EXPECT_FALSE(container_->listViewControllerPodcastEpisodes());
    harness().advance(0.3);
    // No other content was opened in this test, so the home screen is what the episodes uncover.
    EXPECT_EQ(shown(), std::vector{container_->homeViewController()->view()});
}

TEST_F(ZKIContainerViewControllerTest, ContentSwitchedUnderTheOverlaysLeavesThemOnTop) {
    container_->openPodcastEpisodesList(podcast(501), fake_);
    container_->showSearchViewWithDelegate(fake_);
    const auto episodes = container_->listViewControllerPodcastEpisodes();
    const auto search = container_->searchView();
    // Half a second covers both the 0.3-second flip and the 0.5-second fade, so the switches below
    // start with the overlays at rest.
    harness().advance(0.5);

    container_->openSettings();
    harness().settle();
    container_->openMenuItemsWithMenuItem(ZKIMenuItem::menuItemWithName("Tops"), fake_);
    harness().settle();
    const auto list = container_->listViewController();
    // Two swaps have run beneath the overlays, first to settings and then to the list. Each
    // incoming view has to go in below the episodes; simply adding it on top would cover both them
    // and the search.
    EXPECT_EQ(shown(), (std::vector<std::shared_ptr<ui::View>>{list->view(), episodes->view(), search}));
    const auto now = children();
    // Compared as sets because only membership matters for the children, whereas the order of the
    // views decides what covers what. The search overlay is a plain view, so it does not appear
    // here.
    EXPECT_EQ(std::set(now.begin(), now.end()),
              (std::set<std::shared_ptr<ui::ViewController>>{episodes, list}));
    EXPECT_EQ(container_->listViewControllerPodcastEpisodes(), episodes);

    // Closes the middle layer only: the episodes go from between the list and the search, and both
    // of those stay.
    container_->pressBackButton();
    harness().advance(0.3);
    EXPECT_EQ(children(), std::vector<std::shared_ptr<ui::ViewController>>{list});
    EXPECT_EQ(shown(), (std::vector<std::shared_ptr<ui::View>>{list->view(), search}));
}

TEST_F(ZKIContainerViewControllerTest, TheFavouritesAndRecentsNotificationsReloadTheirHomeTabs) {
    const auto home = container_->homeViewController();
    // The recents and favourites pages (the first two of the built-in tabs) have loaded.
    home->selectPage(0, false);
    // Reads the counters afresh on each call, recents first and favourites second, so the effect
    // of the posts can be measured as a difference.
    const auto reloads = [&] {
        return std::vector<int>{home->pages().at(0)->contentReloads(), home->pages().at(1)->contentReloads()};
    };
    auto& center = platform::NotificationCenter::defaultCenter();
    // Also while another screen is shown: the home screen is kept.
    container_->openSettings();
    // Taken after the switch to settings, so reloads caused by the earlier steps are not counted.
    const auto before = reloads();
    center.post(ZKUFavoritesManager::kFavoriteNotification);
    center.post(ZKUFavoritesManager::kRecentNotification);
    center.post(ZKUFavoritesManager::kFavoriteNotification);
    // One recents post and two favourites posts give +1 and +2, so {1, 1} would become {2, 3}.
    // Repeated posts are not merged, and the counts are read without advancing time, so the
    // reloads must happen during the post itself.
    EXPECT_EQ(reloads(), (std::vector<int>{before[0] + 1, before[1] + 2}));

    // Keeping the old page alive rules out its address being reused, so the inequality shows that
    // reloadHome put a new page object in place instead of refreshing this one.
    const auto page = home->pages().at(0);
    container_->reloadHome();
    EXPECT_NE(home->pages().at(0), page);
}

}  // namespace
