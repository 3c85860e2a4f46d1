// The onboarding: the controls for each page index, pages made once when first asked for, the last
// page closing the pager, swipes, the try-out pages (the country order, the first row opened one
// second after the page appeared, the list sliding in and out, plays and favourites reported), the
// preview bar following the player's callbacks and its button, the sign-in page's road and the
// tablet's buttons.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTPodcastEpisode.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/FormSheet.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Storyboard.h"
#include "playback/ZKUSoundManager.h"
#include "playback/ZKUSoundManagerDelegateManager.h"
#include "playback/ZKXStreamManager.h"
#include "screens/ScreenScenes.h"
#include "screens/account/ZKILoginOrRegisterViewController.h"
#include "screens/lists/ZKIPodcastEpisodesViewController.h"
#include "screens/menu/ZKIPodcastMenuItem.h"
#include "screens/menu/podcasts/ZKIPodcastsLeftMenuItem.h"
#include "screens/menu/radios/ZKIPopularRadiosMenuItem.h"
#include "screens/onboarding/ZKIFinishOnBoardingViewController.h"
#include "screens/onboarding/ZKIItemPageOnBoardingViewController.h"
#include "screens/onboarding/ZKILoginOnBoardingViewController.h"
#include "screens/onboarding/ZKIOnBoardingViewController.h"
#include "screens/onboarding/ZKIOnBoardingViewController_iPad.h"
#include "screens/onboarding/ZKIPodcastsOnBoardingModel.h"
#include "screens/onboarding/ZKIRadiosOnBoardingModel.h"
#include "screens/onboarding/ZKIWellcomeOnBoardingViewController.h"
#include "services/ZKUDefaults.h"
#include "tests/support/app/ScreensEnvironment.h"
#include "tests/support/app/TrackerHits.h"

namespace {

using namespace std::chrono_literals;
using app::test::event;
using app::test::TrackerHit;
using Pager = ZKIOnBoardingViewController;
using ItemPage = ZKIItemPageOnBoardingViewController;

// Only the id and the code are set. Two calls with the same id give two separate objects, which
// the ordering test uses to tell the current country from its twin in the catalogue.
std::shared_ptr<ENTCountry> country(std::int64_t id, const char* code) {
    auto made = std::make_shared<ENTCountry>();
    made->countryID = id;
    made->countryCode = std::string(code);
    return made;
}

// A station the catalogue does not hold: the stream manager finds no stream for it and stays quiet.
std::shared_ptr<ENTRadio> station() {
    auto radio = std::make_shared<ENTRadio>();
    // The preview button test looks for this id among the settings once the station has been
    // played.
    radio->setObjectID(905);
    radio->setTitle(std::string("Jazz FM"));
    radio->setSubTitle(std::string("Jazz"));
    // Deliberately different from the subtitle, so a test can tell which of the two the preview
    // bar shows.
    radio->setCityAndFrequency_aux(std::string("Paris 101.1"));
    return radio;
}

// Starts the application on an empty root controller and gives the tests the steps they share:
// presenting the pager, fetching a page, waiting for countries and reading reports. The onboarding
// itself is not up until a test calls present.
class OnBoardingTest : public ::testing::Test, protected app::test::ScreensEnvironment {
protected:
    explicit OnBoardingTest(ui::Device device = ui::Device::phone(375, 667)) : ScreensEnvironment(device) {
        // Cleared first, so that a true value later can only have come from the onboarding.
        ZKUDefaults::setSawTutorial(false);
        sdks().analytics->trackerWithTrackingId("UA-00000000-9");
        root_->setView(std::make_shared<ui::View>());
        startApplication(root_, application_);
        harness().settle();
    }
    // The list of presented sheets is shared by the whole process. One left open would be counted
    // by the next test that expects none or exactly one.
    ~OnBoardingTest() override { ui::FormSheet::dismissAll(); }

    // The onboarding as the main content shows it, once it has come up.
    std::shared_ptr<Pager> present(const char* storyboard = "Main_iPhone") {
        auto pager = std::dynamic_pointer_cast<Pager>(
            ui::Storyboard::named(storyboard)->instantiate(ZKIOnBoardingViewController::kSceneIdentifier));
        // Presented with animation, which is why half a second has to pass before the pager is
        // handed to the test.
        root_->present(pager, true);
        harness().advance(0.5);
        return pager;
    }
    // The page of `index`, made as the pager makes it.
    template <class Page>
    static std::shared_ptr<Page> page(Pager& pager, int index) {
        // Fetching a page also makes those before it that are still missing. The result is null
        // when the index is out of range or the page is of another class than the one asked for.
        return std::dynamic_pointer_cast<Page>(pager.viewControllerForPageOnBoarding(index));
    }
    // Waits until the page's countries are there.
    void waitForCountries(const ItemPage& page) {
        // The countries arrive asynchronously, so the run loop is turned until the page says it is
        // ready. A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(platform::RunLoop::runUntil([&] { return page.isReadyToInteraction(); },
                                                platform::RunLoop::scaledTimeout(20s)));
        harness().settle();
    }
    // The try-out page of `index` shown after Next, with its countries loaded before it appears.
    // The try-out page of `index` shown by Next, with its countries loaded before it appears; the
    // clock stands at the moment it appeared.
    std::shared_ptr<ItemPage> showItemPage(Pager& pager, int index) {
        const auto item = page<ItemPage>(pager, index);
        // Asking for the view loads it, and the page can then fetch its countries while it is
        // still off screen.
        item->view();
        waitForCountries(*item);
        // Time is advanced between two steps but not after the last. For index 2 the order is
        // Next, wait for the transition, Next, leave. Waiting once more would use up part of the
        // one-second delay that the tests measure from the page's appearance.
        for (;;) {
            pager.nextAction();
            if (pager.currentIndex() >= index) break;
            harness().advance(ui::PageViewController::kTransitionDuration);
        }
        harness().settle();
        EXPECT_EQ(item->appearance(), ui::ViewController::Appearance::Appeared);
        return item;
    }
    // Tells where the list stands: the page's width when it is out of sight at the side, 0 when it
    // has slid in.
    static double leading(const ItemPage& page) { return page.leadingContainerConstraint()->constant(); }
    std::vector<TrackerHit> events() {
        std::vector<TrackerHit> sent;
        for (auto& hit : app::test::sentHits(callLog())) {
            // Screen views are sent as hits too. They are left out here so that tests can compare
            // the whole list of events.
            if (hit.type == "event") sent.push_back(hit);
        }
        return sent;
    }

    std::shared_ptr<ui::Application> application_ = std::make_shared<ui::Application>();
    std::shared_ptr<ui::ViewController> root_ = std::make_shared<ui::ViewController>();
};

// Runs the same set-up on a tablet; only the device handed to the base differs.
class OnBoardingTabletTest : public OnBoardingTest {
protected:
    OnBoardingTabletTest() : OnBoardingTest(ui::Device::tablet()) {}
};

// ---- The pager ----------------------------------------------------------------------------------

TEST_F(OnBoardingTest, TheFirstPageShowsNextFourDotsPreviousOffAndNoPreviewBar) {
    const auto pager = present();
    EXPECT_EQ(pager->currentIndex(), 0);
    EXPECT_EQ(pager->nextButton()->currentTitle(), "Next");
    EXPECT_FALSE(pager->previousButton()->isEnabled());
    EXPECT_EQ(pager->previousButton()->alpha(), 0.5);
    EXPECT_EQ(pager->pageControl()->numberOfPages(), 4);
    EXPECT_EQ(pager->pageControl()->currentPage(), 0);
    // The negative constant pushes the bar down by its own height. The check after it confirms the
    // outcome on screen: the top of the bar is at or below the bottom edge of the onboarding.
    EXPECT_EQ(pager->playerBottomSpaceConstraint()->constant(), -Pager::kPlayerHeight);
    EXPECT_GE(harness().view("onboarding.playerView")->frame().minY(),
              harness().view("onboarding")->bounds().maxY());
    // The pager has registered itself with the fan-out, and this is how the player's callbacks
    // reach the preview bar.
    EXPECT_EQ(ZKUSoundManagerDelegateManager::sharedInstance()->onBoardingDelegate(), pager);

    const auto welcome = page<ZKIWellcomeOnBoardingViewController>(*pager, 0);
    ASSERT_TRUE(welcome);
    // The page fetched by index is the object on screen and not a second copy of it.
    EXPECT_EQ(pager->pageVC()->currentPage(), welcome);
    EXPECT_EQ(welcome->radioLabel()->text(), "30 000 INTERNET RADIOS");
    EXPECT_EQ(welcome->podcastLabel()->text(), "1 MILLION PODCASTS");
    EXPECT_EQ(welcome->musicLabel()->text(), "PREVIEW TOP SELLING SONGS PER COUNTRY");
    EXPECT_FALSE(welcome->connectionLabel()->text().empty());
    // A missing translation would give back the key itself, so being non-empty does not prove
    // enough.
    EXPECT_NE(welcome->connectionLabel()->text(), "need_connection_message");
    // Its first appearance is reported too.
    ASSERT_FALSE(app::test::sentHits(callLog()).empty());
    EXPECT_EQ(app::test::sentHits(callLog()).back().type, "screenview");
    EXPECT_EQ(welcome->screenName(), "ONBOARDING_WELCOME");
}

// Sets the index directly, without taps, so the controls are seen to depend on the index alone.
// Page 4 is the only one with both buttons off, and going back to 0 afterwards shows that Next is
// switched on again.
TEST_F(OnBoardingTest, EachIndexGivesTheButtonsTheirTitlesAndStatesAndTheDotsTheirPage) {
    const auto pager = present();
    struct Case {
        int index;
        const char* next;
        bool previousOn;
        bool nextOn;
        int dot;
    };
    // An index set twice changes nothing the second time; page 4 has no dot of its own.
    for (const Case& c :
         {Case{1, "Next", true, true, 1}, Case{2, "Next", true, true, 2}, Case{3, "Finish", true, true, 3},
          Case{4, "Finish", false, false, 3}, Case{0, "Next", false, true, 0}}) {
        SCOPED_TRACE(c.index);
        pager->setCurrentIndex(c.index);
        EXPECT_EQ(pager->currentIndex(), c.index);
        EXPECT_EQ(pager->previousButton()->currentTitle(), "Previous");
        EXPECT_EQ(pager->nextButton()->currentTitle(), c.next);
        EXPECT_EQ(pager->previousButton()->isEnabled(), c.previousOn);
        // The faded look goes with the disabled state, so both have to change together.
        EXPECT_EQ(pager->previousButton()->alpha(), c.previousOn ? 1.0 : 0.5);
        EXPECT_EQ(pager->nextButton()->isEnabled(), c.nextOn);
        EXPECT_EQ(pager->nextButton()->alpha(), c.nextOn ? 1.0 : 0.5);
        EXPECT_EQ(pager->pageControl()->currentPage(), c.dot);
    }
}

TEST_F(OnBoardingTest, PagesAreMadeOnceInOrderWhenFirstAskedForAndNoneBeyondTheLast) {
    const auto pager = present();
    // The page shown and the neighbour the page view shows beside it.
    ASSERT_EQ(pager->onBoardingViewControllers().size(), 2U);
    // A copy of the list and not a reference, so it still holds the first two pages after the
    // pager has added more.
    const auto first = pager->onBoardingViewControllers();

    EXPECT_FALSE(pager->viewControllerForPageOnBoarding(-1));
    // Asking for page 3 makes page 2 on the way, so the list grows from two to four. The pages
    // must be made in order because a page's place in the list is its index.
    const auto signIn = pager->viewControllerForPageOnBoarding(3);
    ASSERT_EQ(pager->onBoardingViewControllers().size(), 4U);
    EXPECT_EQ(pager->onBoardingViewControllers()[0], first[0]);
    EXPECT_EQ(pager->onBoardingViewControllers()[1], first[1]);
    EXPECT_EQ(pager->viewControllerForPageOnBoarding(3), signIn);

    // There is no page 5, yet asking for it still makes page 4, the last one missing, which is why
    // five pages follow.
    EXPECT_FALSE(pager->viewControllerForPageOnBoarding(5));
    const auto& pages = pager->onBoardingViewControllers();
    ASSERT_EQ(pages.size(), 5U);
    for (int index = 0; index < 5; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(pages[static_cast<std::size_t>(index)]->pageOnBoarding(), index);
        // The page refers to its delegate weakly. The pager owns its pages, and a strong pointer
        // back would keep both alive for good.
        EXPECT_EQ(pages[static_cast<std::size_t>(index)]->delegate().lock(), pager);
    }
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKIRadiosOnBoardingModel>(page<ItemPage>(*pager, 1)->model()));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKIPodcastsOnBoardingModel>(page<ItemPage>(*pager, 2)->model()));
    EXPECT_TRUE(page<ZKILoginOnBoardingViewController>(*pager, 3));
    EXPECT_TRUE(page<ZKIFinishOnBoardingViewController>(*pager, 4));
}

TEST_F(OnBoardingTest, FinishOnThePageBeforeTheLastClosesTheOnboardingATenthOfASecondLater) {
    const auto pager = present();
    harness().tap("onboarding.nextButton");
    // Each tap is followed by time for the pages to slide, so that the next tap meets a pager at
    // rest.
    harness().advance(0.3);
    harness().tap("onboarding.nextButton");
    harness().advance(0.3);
    harness().tap("onboarding.previousButton");
    harness().advance(0.3);
    // Two steps forward and one back make 1; the loop below then goes on to page 3, where Next has
    // become Finish.
    EXPECT_EQ(pager->currentIndex(), 1);
    EXPECT_EQ(pager->pageVC()->currentPage(), pager->viewControllerForPageOnBoarding(1));
    for (int index = 2; index <= 3; ++index) {
        harness().tap("onboarding.nextButton");
        harness().advance(0.3);
    }
    EXPECT_EQ(pager->currentIndex(), 3);
    EXPECT_EQ(pager->nextButton()->currentTitle(), "Finish");

    harness().tap("onboarding.nextButton");
    // The index moves to the last page at once and switches the button off, so a second tap cannot
    // finish again during the short wait.
    EXPECT_EQ(pager->currentIndex(), 4);
    EXPECT_FALSE(pager->nextButton()->isEnabled());
    // Brackets the tenth of a second: at 0.09 nothing has happened, and at 0.11 the tutorial is
    // marked as seen. The last half second is for the dismissal's animation.
    harness().advance(0.09);
    EXPECT_FALSE(ZKUDefaults::sawTutorial());
    EXPECT_EQ(root_->presentedViewController(), pager);
    harness().advance(0.02);
    EXPECT_TRUE(ZKUDefaults::sawTutorial());
    harness().advance(0.5);
    EXPECT_FALSE(root_->presentedViewController());
}

// The scroll goes straight to the page view and not through the pager's buttons, so the index has
// to be taken from the page that comes to rest.
TEST_F(OnBoardingTest, ASwipeMakesTheIndexThatOfThePageShown) {
    const auto pager = present();
    // The phone is 375 points wide, so this offset is exactly one page.
    harness().scroll("pageView.pages", {375, 0});
    harness().settle();
    EXPECT_EQ(pager->currentIndex(), 1);
    EXPECT_EQ(pager->pageVC()->currentPage(), pager->viewControllerForPageOnBoarding(1));
    EXPECT_TRUE(pager->previousButton()->isEnabled());
    // Back to the first page: there is none before it.
    harness().scroll("pageView.pages", {0, 0});
    harness().settle();
    EXPECT_EQ(pager->currentIndex(), 0);
    EXPECT_FALSE(pager->pageBefore(*pager->pageVC(), pager->viewControllerForPageOnBoarding(0)));
    // Fetching page 4 makes the missing pages first. With nothing after it, a swipe cannot go
    // beyond the end.
    EXPECT_FALSE(pager->pageAfter(*pager->pageVC(), pager->viewControllerForPageOnBoarding(4)));
}

// ---- The try-out pages --------------------------------------------------------------------------

TEST(OnBoardingCountries, TheCurrentCountryComesFirstAndOnlyOnce) {
    const auto fr = country(1, "fr");
    const auto de = country(2, "de");
    const auto us = country(3, "us");
    // The same country as fr but another object, standing for a current country that did not come
    // out of the catalogue's list.
    const auto otherFr = country(1, "fr");
    using Table = ZKIRadiosOnBoardingCountriesTableView;
    struct Case {
        const char* name;
        std::shared_ptr<ENTCountry> current;
        Table::Countries all;
        // A null in first place stands for the case's current country, which is created inside the
        // table and so has no name to refer to.
        Table::Countries expected;
    };
    const Case cases[] = {
        {"in the middle", otherFr, {de, fr, us}, {otherFr, de, us}},
        {"already first", fr, {fr, de}, {fr, de}},
        {"not in the catalogue", country(9, "xx"), {de, us}, {nullptr, de, us}},
        {"none", nullptr, {de, us}, {de, us}},
        {"an empty catalogue", fr, {}, {fr}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto expected = c.expected;
        // Puts the current country in place of the null. The case without a current country starts
        // with a real one and is left alone.
        if (!expected.empty() && !expected.front()) expected.front() = c.current;
        // The lists hold pointers, so this compares objects: returning fr where otherFr is
        // expected would fail.
        EXPECT_EQ(Table::countriesWithCurrentFirst(c.current, c.all), expected);
    }
}

// Records what the country table asks of its page.
class CountryDelegate : public ZKIOnBoardingCountriesTableViewDelegate {
public:
    // Keeps each request in order, so a test can tell an unasked list from one asked for with the
    // wrong country.
    void listFromCountry(const std::shared_ptr<ENTCountry>& chosen) override { lists.push_back(chosen); }
    void closeList() override { ++closed; }
    void countriesWillLoad() override {}
    void countriesDidLoad() override {}
    std::vector<std::shared_ptr<ENTCountry>> lists;
    int closed = 0;
};

TEST_F(OnBoardingTest, AnEmptyCountryTableOpensNoList) {
    const auto table = ZKIRadiosOnBoardingCountriesTableView::make({0, 0, 140, 300});
    const auto delegate = std::make_shared<CountryDelegate>();
    table->setCountryDelegate(delegate);
    // The table has just been made and holds no country. Selecting the first row must check for
    // that, or it would reach for an entry that is not there.
    table->selectFirstRow();
    EXPECT_TRUE(delegate->lists.empty());
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(OnBoardingTest, OneSecondAfterTheRadiosPageAppearsTheCurrentCountrysStationsSlideIn) {
    // Stored before the onboarding comes up, because the page takes its current country from the
    // settings.
    ZKUDefaults::setDefaultCountryCode(std::string("fr"));
    const auto pager = present();
    const auto radios = showItemPage(*pager, 1);
    EXPECT_EQ(radios->titleLabel()->text(), "30 000 INTERNET RADIOS");
    EXPECT_EQ(radios->screenName(), "ONBOARDING_RADIOS");

    // The current country first, then the catalogue's others by name.
    const auto& countries = radios->countriesTableView()->countries();
    ASSERT_FALSE(countries.empty());
    EXPECT_EQ(countries.front()->countryCode, "fr");
    std::vector<std::string> others;
    // The expected order is the catalogue's own with the current country taken out; the table must
    // not sort the others again.
    for (const auto& other : ZKXDataProvider::allCountries()) {
        if (other->countryCode != "fr") others.push_back(other->name.value_or(""));
    }
    std::vector<std::string> shown;
    for (std::size_t row = 1; row < countries.size(); ++row)
        shown.push_back(countries[row]->name.value_or(""));
    EXPECT_EQ(shown, others);

    const auto width = radios->view()->bounds().size.width;
    EXPECT_EQ(leading(*radios), width);
    // Stops just short of the delay and then adds the remaining hundredth, so both an early and a
    // late opening would be noticed.
    harness().advance(ItemPage::kFirstRowDelay - 0.01);
    EXPECT_FALSE(radios->isListShown());
    EXPECT_FALSE(radios->listViewController()->menuItem());
    harness().advance(0.01);
    // The constraint takes its final value at once, while the list is still moving. The constant
    // therefore tells where the list is heading, and the running animation tells that it slides.
    EXPECT_EQ(leading(*radios), 0);
    ASSERT_TRUE(harness().view("itemOnBoarding.listContainer")->runningAnimation());
    EXPECT_EQ(harness().view("itemOnBoarding.listContainer")->runningAnimation()->transition.duration, 0.5);
    const auto item =
        std::dynamic_pointer_cast<ZKIPopularRadiosMenuItem>(radios->listViewController()->menuItem());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->country()->countryCode, "fr");
    // Each station in this list belongs to the country chosen beside it, and the item is told to
    // leave the subtitles out.
    EXPECT_TRUE(item->subtitleHidden());
    EXPECT_EQ(radios->countriesTableView()->indexPathForSelectedRow(), (ui::IndexPath{0, 0}));
    EXPECT_TRUE(radios->listViewController()->userInteractionEnabled());
    // The first row is opened without a report.
    EXPECT_TRUE(events().empty());
}

TEST_F(OnBoardingTest, AnotherCountrySlidesTheListOutAndInAndAScrollOfTheTableSlidesItAway) {
    const auto pager = present();
    const auto radios = showItemPage(*pager, 1);
    // Lets the first row open and its slide end, so that the tap below starts from a list at rest.
    harness().advance(ItemPage::kFirstRowDelay + ItemPage::kSlideDuration);
    ASSERT_TRUE(radios->isListShown());
    const auto width = radios->view()->bounds().size.width;

    // Section 0, row 1: the first country after the current one. Unlike the automatic opening, a
    // tap is reported.
    harness().tap("itemOnBoarding.countriesTableView.row.0.1");
    EXPECT_EQ(events(),
              std::vector<TrackerHit>{event("ONBOARDING", "ONBOARDING_RADIOS", "SELECTED_COUNTRY")});
    // The list first goes all the way out and comes back after one slide. The new item is already
    // set while it is out of sight, so the user does not see the rows change.
    EXPECT_EQ(leading(*radios), width);
    const auto chosen = radios->countriesTableView()->countries()[1];
    EXPECT_EQ(radios->listViewController()->menuItem()->country()->countryID, chosen->countryID);
    harness().advance(ItemPage::kSlideDuration);
    EXPECT_EQ(leading(*radios), 0);

    // The catalogue's few countries fit on the screen: the table is moved as a scroll moves it.
    radios->countriesTableView()->setContentOffset({0, 44});
    EXPECT_EQ(leading(*radios), width);
    // Twice the slide is enough time for going out and coming in again, so a list that wrongly
    // reopened would show here.
    harness().advance(ItemPage::kSlideDuration * 2);
    EXPECT_EQ(leading(*radios), width) << "a closed list stays closed";
}

TEST_F(OnBoardingTest, CountriesLoadedAgainOpenTheFirstRowOneSecondLaterAndCancelWhatWasPending) {
    const auto pager = present();
    const auto radios = showItemPage(*pager, 1);
    // A reload before the first row opened: the pending opening is dropped, the list hidden, the table
    // replaced by the spinner.
    harness().advance(0.5);
    // Called directly, as the table does when it begins to load.
    radios->countriesWillLoad();
    EXPECT_FALSE(radios->isReadyToInteraction());
    EXPECT_TRUE(radios->countriesTableView()->isHidden());
    EXPECT_TRUE(radios->loadingView()->isAnimating());
    // Well past the moment at which the first opening was due; a timer that had not been cancelled
    // would have shown the list by now.
    harness().advance(2);
    EXPECT_FALSE(radios->isListShown());

    radios->countriesDidLoad();
    EXPECT_FALSE(radios->countriesTableView()->isHidden());
    EXPECT_FALSE(radios->loadingView()->isAnimating());
    // The delay is counted anew from the end of the reload, not from the page's appearance.
    harness().advance(ItemPage::kFirstRowDelay - 0.01);
    EXPECT_FALSE(radios->isListShown());
    harness().advance(0.01);
    EXPECT_TRUE(radios->isListShown());
}

// Follows the same road as the radios page with another model behind it, so what changes is the
// title and the kind of item the list receives.
TEST_F(OnBoardingTest, ThePodcastsPageListsTheChosenCountrysPodcasts) {
    const auto pager = present();
    const auto podcasts = showItemPage(*pager, 2);
    EXPECT_EQ(podcasts->titleLabel()->text(), "1 MILLION PODCASTS");
    harness().advance(ItemPage::kFirstRowDelay);
    const auto item = podcasts->listViewController()->menuItem();
    ASSERT_TRUE(std::dynamic_pointer_cast<ZKIPodcastsLeftMenuItem>(item));
    EXPECT_EQ(item->country()->countryID, podcasts->countriesTableView()->countries().front()->countryID);
}

TEST_F(OnBoardingTest, WhatThePagePlaysGoesToTheSoundManagerAndEveryPlayAndFavouriteIsReported) {
    const auto pager = present();
    // The page is used without being brought on screen; playing and reporting do not depend on its
    // having appeared.
    const auto radios = page<ItemPage>(*pager, 1);
    const auto sound = ZKUSoundManager::sharedInstance();
    const auto radio = station();

    radios->playlistSelected({radio}, nullptr);
    EXPECT_EQ(sound->currentPlayingObject(), radio);
    // With no object the sound manager keeps what it has, but the choice is reported all the same.
    // That is why PLAYED appears twice among the events.
    radios->streamableObjectSelected(nullptr, nullptr);
    EXPECT_EQ(sound->currentPlayingObject(), radio) << "nothing to play";
    radios->objectDidAddToFavorites();
    radios->objectDidRemoveFromFavorites();
    harness().settle();
    EXPECT_EQ(events(),
              (std::vector<TrackerHit>{event("ONBOARDING", "ONBOARDING_RADIOS", "PLAYED"),
                                       event("ONBOARDING", "ONBOARDING_RADIOS", "PLAYED"),
                                       event("ONBOARDING", "ONBOARDING_RADIOS", "ADD_TO_FAVORITES"),
                                       event("ONBOARDING", "ONBOARDING_RADIOS", "REMOVE_FROM_FAVORITES")}));

    // A podcast row opens its episodes, which play through this page too; other rows do nothing.
    EXPECT_TRUE(radios->respondsToSelector("menuItemSelected:inListViewController:"));
    // An item that is no podcast must not open a sheet. This goes first, while the list of sheets
    // is still empty.
    radios->menuItemSelected(std::make_shared<ZKIPopularRadiosMenuItem>(), nullptr);
    EXPECT_TRUE(ui::FormSheet::presentedSheets().empty());
    auto show = std::make_shared<ENTPodcast>();
    show->setObjectID(501);
    show->setTitle(std::string("The Show"));
    radios->menuItemSelected(ZKIPodcastMenuItem::podcastMenuItemWithPodcastInfo(show), nullptr);
    // Gives the sheet time to come up before its content is looked at.
    harness().advance(ui::FormSheet::kAnimationDuration);
    ASSERT_EQ(ui::FormSheet::presentedSheets().size(), 1U);
    const auto episodes = std::dynamic_pointer_cast<ZKIPodcastEpisodesViewController>(
        ui::FormSheet::presentedSheets()[0]->content());
    ASSERT_TRUE(episodes);
    // The episodes' list reports back to this page, so what is played there takes the same road
    // and is reported under the same screen name.
    EXPECT_EQ(episodes->listViewController()->contentDelegate(), radios);
}

// ---- The preview bar ----------------------------------------------------------------------------

TEST_F(OnBoardingTest, ThePreviewBarComesUpWithWhatLoadsAndFollowsThePlayersCallbacks) {
    const auto pager = present();
    // The callbacks are sent through the fan-out, as the player's are, so the test also covers the
    // pager's place as onboarding delegate.
    const auto fanOut = ZKUSoundManagerDelegateManager::sharedInstance();
    // Reads the label at each call; a text stored once would go stale with the next callback.
    const auto subtitle = [&] { return pager->subTitleLabel()->text(); };
    const auto state = [&] { return pager->playButton()->state(); };

    fanOut->playerDidStartLoadingObject(station());
    // The constant goes from minus the bar's height to 0 at once, and the half-second animation
    // covers the distance. The frame is compared only after that time has passed.
    EXPECT_EQ(pager->playerBottomSpaceConstraint()->constant(), 0);
    ASSERT_TRUE(harness().view("onboarding.playerView")->runningAnimation());
    EXPECT_EQ(harness().view("onboarding.playerView")->runningAnimation()->transition.duration, 0.5);
    EXPECT_EQ(pager->titleLabel()->text(), "Jazz FM");
    EXPECT_EQ(subtitle(), "Connecting");
    EXPECT_EQ(state(), ZKIGlobalPlayButton::kLoading);
    harness().advance(0.5);
    EXPECT_EQ(harness().view("onboarding.playerView")->frame().maxY(),
              harness().view("onboarding")->bounds().maxY());

    fanOut->playerDidStartPlayingObject(station());
    // For a station that plays, the city and frequency are shown and not its subtitle "Jazz".
    EXPECT_EQ(subtitle(), "Paris 101.1");
    EXPECT_EQ(state(), ZKIGlobalPlayButton::kPause);
    // The percentage does not appear in the text; buffering looks like loading on the button.
    fanOut->playerIsBufferingWithPercentage(40);
    EXPECT_EQ(subtitle(), "Buffering");
    EXPECT_EQ(state(), ZKIGlobalPlayButton::kLoading);
    fanOut->playerDidPause();
    EXPECT_EQ(state(), ZKIGlobalPlayButton::kPlay);

    auto show = std::make_shared<ENTPodcast>();
    show->setTitle(std::string("The Show"));
    auto item = std::make_shared<ENTPodcastEpisode>();
    item->setTitle(std::string("Pilot"));
    item->setParentPodcast(show);
    fanOut->playerDidStartLoadingObject(item);
    // The constraint is already at 0, so a second object changes the texts without moving the bar
    // again.
    EXPECT_FALSE(harness().view("onboarding.playerView")->runningAnimation()) << "the bar is up already";
    EXPECT_EQ(pager->titleLabel()->text(), "Pilot");
    fanOut->playerDidStartPlayingObject(item);
    EXPECT_EQ(subtitle(), "The Show");
    // Playing may start without a known object. The subtitle is then emptied, so that the earlier
    // podcast's title does not remain.
    fanOut->playerDidStartPlayingObject(nullptr);
    EXPECT_EQ(subtitle(), "");

    fanOut->playerDidReceiveError("Error: Try other radio.");
    EXPECT_EQ(subtitle(), "Error: Try other radio.");
    EXPECT_EQ(state(), ZKIGlobalPlayButton::kPlay);
    for (const auto& stop : std::vector<std::function<void()>>{
             [&] { fanOut->playerDidStopWithResetMessage(true); }, [&] { fanOut->playerDidComplete(); },
             [&] { fanOut->playerDidReset(); }}) {
        // Put back to pause before each callback. Otherwise the button would still show play from
        // the callback before, and the check would pass without any effect.
        pager->playButton()->setState(ZKIGlobalPlayButton::kPause);
        stop();
        EXPECT_EQ(state(), ZKIGlobalPlayButton::kPlay);
    }
    // Song titles change nothing.
    fanOut->playerDidReceiveNewMetaInfo("Artist - Song", true);
    // The error is still there after stop, completion and reset as well: those three change the
    // button and leave the text.
    EXPECT_EQ(subtitle(), "Error: Try other radio.");
}

TEST_F(OnBoardingTest, ThePreviewButtonStopsWhatLoadsOrPlaysTheCurrentStationAgain) {
    present();
    const auto sound = ZKUSoundManager::sharedInstance();
    const auto streams = ZKXStreamManager::sharedInstance();
    sound->playObject(station());
    harness().settle();
    // The test station has no stream to load, so the status is set by hand to bring the bar and
    // its button into the loading state.
    streams->setCurrentPlayerStatus(ZKXStreamManager::kStatusLoading);
    harness().advance(0.5);
    EXPECT_EQ(harness().viewAs<ui::Label>("onboarding.subTitleLabel")->text(), "Connecting");

    // Emptied after the first play, so the setting shows which tap plays: the first one only stops
    // and leaves it empty, the second stores the station's id.
    ZKUDefaults::setLastRadioPlayed(std::nullopt);
    harness().tap("onboarding.playButton.button");
    EXPECT_EQ(sound->currentPlayerStatus(), ZKXStreamManager::kStatusStopped);
    EXPECT_EQ(ZKUDefaults::lastRadioPlayed(), std::nullopt);
    harness().tap("onboarding.playButton.button");
    // Nothing was chosen in between, so the button has played the sound manager's current object
    // again.
    EXPECT_EQ(ZKUDefaults::lastRadioPlayed(), 905);
    harness().settle();
}

// ---- The sign-in page ---------------------------------------------------------------------------

TEST_F(OnBoardingTest, ASignInFromTheOnboardingClosesItAndThenGoesOnWithoutStoringTheTutorial) {
    // Reaches the sign-in page through the buttons, so its views are on screen and can be found by
    // name.
    const auto pager = present();
    for (int index = 1; index <= 3; ++index) {
        harness().tap("onboarding.nextButton");
        harness().advance(0.3);
    }
    const auto signInPage = page<ZKILoginOnBoardingViewController>(*pager, 3);
    EXPECT_FALSE(harness().viewAs<ui::Label>("loginOnBoarding.messageLabel")->text().empty());
    const auto form = harness().view("loginOrRegister");
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isDescendantOf(*harness().view("loginOnBoarding.contentView")));
    // The form does not sit in the page directly: the page's first child is a navigation
    // controller, and the form is that controller's first screen.
    const auto navigation =
        std::dynamic_pointer_cast<ui::NavigationController>(signInPage->children().front());
    ASSERT_TRUE(navigation);
    const auto signIn =
        std::dynamic_pointer_cast<ZKILoginOrRegisterViewController>(navigation->viewControllers().front());
    // The form knows the page as its onboarding delegate, which lets a sign-in close the whole
    // onboarding and not just the form.
    EXPECT_EQ(signIn->onboardingDelegate(), signInPage);
    EXPECT_EQ(navigation->view()->frame().minY(), ZKILoginOnBoardingViewController::kContentTopSpace);

    int completed = 0;
    signIn->dismissWithBlock([&] { ++completed; });
    // The block has to wait for the dismissal. Run at once, whatever follows the sign-in would
    // start while the onboarding still covers the root controller.
    EXPECT_EQ(completed, 0);
    harness().advance(0.5);
    EXPECT_FALSE(root_->presentedViewController());
    EXPECT_EQ(completed, 1);
    // Unlike Finish, this road leaves the setting untouched.
    EXPECT_FALSE(ZKUDefaults::sawTutorial());
}

TEST_F(OnBoardingTest, MoveToNextFromTheSignInPageShowsTheLastPage) {
    const auto pager = present();
    // The move is counted from the pager's current index and not from the page that asks for it:
    // the pager stands at 0, so it goes to 1. From 3 the same call reaches the last page.
    page<ZKILoginOnBoardingViewController>(*pager, 3)->moveToNext();
    EXPECT_EQ(pager->currentIndex(), 1);
    pager->setCurrentIndex(3);
    page<ZKILoginOnBoardingViewController>(*pager, 3)->moveToNext();
    EXPECT_EQ(pager->currentIndex(), 4);
}

// ---- The tablet ---------------------------------------------------------------------------------

TEST_F(OnBoardingTabletTest, OnATabletTheButtonsAreOutlinedInWhite) {
    const auto pager = present("Main_iPad");
    // The tablet's storyboard holds a subclass under the same scene identifier, so present works
    // for both devices.
    ASSERT_TRUE(std::dynamic_pointer_cast<ZKIOnBoardingViewController_iPad>(pager));
    for (const auto& button : {pager->previousButton(), pager->nextButton()}) {
        EXPECT_EQ(button->layer().borderWidth(), 1);
        EXPECT_EQ(button->layer().borderColor(), ui::Color::white());
        EXPECT_EQ(button->layer().cornerRadius(), 5);
    }
    // The pages are the phone's.
    EXPECT_TRUE(page<ZKIWellcomeOnBoardingViewController>(*pager, 0));
}

}  // namespace
