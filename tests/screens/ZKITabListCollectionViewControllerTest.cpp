// A home tab's grid with the real tab models over the packaged catalogue: its metrics on the
// phones' screens, a narrow view and the tablet, the spinner while the model answers, the cells of
// the content or the error view with the model's text, the reloads, the playing marker following
// the sound manager's current object, taps on stations and podcasts, and the delete button.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ZKXDataProvider/update/ZKXCatalogueDownload.h"
#include "kit/OrbelinColors.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/RunLoop.h"
#include "playback/ZKUSoundManager.h"
#include "screens/home/ZKITabListCollectionViewController.h"
#include "screens/lists/ZKIPodcastEpisodesViewController.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUFavoritesManager.h"
#include "tests/screens/ScreensTestData.h"
#include "tests/support/DatabaseTestSupport.h"
#include "tests/support/app/FakeMainViewController.h"
#include "tests/support/app/ScreensEnvironment.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

using screenstest::kKexp;
using screenstest::kWnyc;

// The home screen as a page sees it: the podcasts it was asked to open.
class RecordingHome final : public ZKITabListCollectionViewControllerDelegate {
public:
    // Writes down the request and opens nothing, so a test can tell that the page handed a podcast
    // to the home screen from the page dealing with it alone.
    void openPodcastEpisodesList(const std::shared_ptr<ENTPodcast>& podcast) override {
        opened.push_back(podcast);
    }
    std::vector<std::shared_ptr<ENTPodcast>> opened;
};

class ZKITabListCollectionViewControllerTest : public ::testing::Test,
                                               protected app::test::ScreensEnvironment {
protected:
    // The device goes to the environment base, which is built before the fixture's own members and
    // before any page, because the cell metrics depend on the screen. A derived fixture picks
    // another device through this parameter.
    explicit ZKITabListCollectionViewControllerTest(ui::Device device = ui::Device::phone(375, 667))
        : ScreensEnvironment(device) {
        ZKUDefaults::setDefaultCountryCode(std::string("us"));
        // The cells show their placeholder: no artwork is fetched from outside.
        zkxtest::execute(zkxtest::workingCatalogue(), "UPDATE radio SET image_url = NULL");
    }

    // A page of the model as the window's root, its content arrived.
    template <class Page = ZKITabListCollectionViewController_iPhone>
    std::shared_ptr<ZKITabListCollectionViewController> show(const json& entry) {
        // The page type is a template parameter so that the tablet test runs through the same
        // steps; the result is handed back as the common base class.
        auto page = std::make_shared<Page>(ZKIGridTabModel::modelFromInfo(entry));
        // Both delegates are set before the window takes the page, so they are in place when its
        // view loads and the content is asked for.
        page->setMainDelegate(main_);
        page->setDelegate(home_);
        harness().window()->setRootViewController(page);
        settle();
        return page;
    }
    // Settles the screen, lets the run loop finish its waiting work, then settles again for what
    // that work changed on the screen. The result of runUntilIdle is not checked here, so a run
    // loop that stays busy shows up in the expectations that follow.
    void settle() {
        harness().settle();
        platform::RunLoop::runUntilIdle(platform::RunLoop::scaledTimeout(10s));
        harness().settle();
    }
    // The name is the same as the key, and a tab without a list gets an empty array, which is how
    // the tests reach the error view.
    static json tab(const char* key, json list = json::array()) {
        return {{"key", key}, {"name", key}, {"list", std::move(list)}};
    }
    // Null when the grid has no cell at that row or the cell is of another class. Callers that are
    // not sure of the row check the pointer before they use it.
    std::shared_ptr<ZKITabListCollectionViewCell> cell(const ZKITabListCollectionViewController& page,
                                                       int row) {
        return std::dynamic_pointer_cast<ZKITabListCollectionViewCell>(
            page.collectionView()->cellForItem({0, row}));
    }
    // Every part of the frame has to agree. This is not the negation of unmarked(): a cell with
    // its side views shown but its bottom view still gray fails both, so a half-finished change of
    // style is caught.
    static bool marked(const ZKITabListCollectionViewCell& cell) {
        return !cell.leftView()->isHidden() && !cell.topView()->isHidden() && !cell.rigthView()->isHidden() &&
               cell.bottomView()->alpha() == 1.0 &&
               cell.bottomView()->backgroundColor() == OrbelinColors::mainRedColor();
    }
    static bool unmarked(const ZKITabListCollectionViewCell& cell) {
        return cell.leftView()->isHidden() && cell.topView()->isHidden() && cell.rigthView()->isHidden() &&
               cell.bottomView()->alpha() == 0.8 &&
               cell.bottomView()->backgroundColor() == OrbelinColors::mainGrayColor();
    }

    // The fixture shares ownership of both recorders, so they live through the whole test body
    // whatever the page does with the pointers it is given.
    std::shared_ptr<app::test::FakeMainViewController> main_ =
        std::make_shared<app::test::FakeMainViewController>();
    std::shared_ptr<RecordingHome> home_ = std::make_shared<RecordingHome>();
};

// The gap is the width left by the cells divided by the columns plus one. For 375 that is 375 - 3
// * 100 = 75, over 4 gaps, 18.75; for 320 it is 320 - 3 * 86 = 62, so 15.5; for 414 it is 414 - 3
// * 110 = 84, so 21. A view of 80 still gets one column and a gap of 0, not a negative one. The
// width 375.6 is cut to 375 first; otherwise the gap would be 18.9.
TEST_F(ZKITabListCollectionViewControllerTest, PhoneMetricsShareTheWidthLeftOverBetweenInsetsAndSpacing) {
    struct Case {
        const char* name;
        ui::Size screen;
        double viewWidth;
        double cellWidth;
        int columns;
        double gap;
    };
    const Case cases[] = {
        {"375 x 667", {375, 667}, 375, 100, 3, 18.75},
        {"320 x 568", {320, 568}, 320, 86, 3, 15.5},
        {"414 x 736", {414, 736}, 414, 110, 3, 21},
        {"a view narrower than a cell", {375, 667}, 80, 100, 1, 0},
        {"a fractional width, truncated", {375, 667}, 375.6, 100, 3, 18.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cell's width comes from the screen, while columns and gaps come from the width
        // passed in. The screen therefore has to be set before anything is measured, and the case
        // of the narrow view keeps the 100 points of the 375 screen.
        ui::Device::setScreenSize(c.screen);
        // The page is never put in a window: the metrics need no loaded view.
        const ZKITabListCollectionViewController_iPhone page(ZKIGridTabModel::modelFromInfo(tab("NEWS")));
        EXPECT_EQ(ZKITabListCollectionViewController_iPhone::cellWidth(), c.cellWidth);
        EXPECT_EQ(page.columnsForWidth(c.viewWidth), c.columns);
        EXPECT_EQ(page.insetForWidth(c.viewWidth), (ui::Insets{0, c.gap, 0, c.gap}));
        EXPECT_EQ(page.spacingForWidth(c.viewWidth), c.gap);
        // On the phone row 7 is big too, whereas in the tablet's pattern below it is a small one.
        EXPECT_EQ(page.sizeForRow(7), ui::MosaicCellSize::Big);
    }
}

TEST_F(ZKITabListCollectionViewControllerTest, TheGridPlacesTheContentsCellsAndShowsTheirTitles) {
    // The first station is listed again in the third place, and the page keeps it as an item of
    // its own: duplicates in a tab's list are not merged.
    const auto page =
        show(tab("NEWS", json::array({{{"radio", kKexp}}, {{"radio", kWnyc}}, {{"radio", kKexp}}})));
    EXPECT_FALSE(page->waitingView());
    EXPECT_FALSE(page->errorView());
    ASSERT_EQ(page->items().size(), 3U);
    EXPECT_EQ(page->collectionView()->testId(), "home.NEWS.grid");
    // Each cell starts one cell and one gap after the last: 18.75, then 18.75 + 100 + 18.75 =
    // 137.5, then 256.25. The third ends at 356.25, which leaves the same 18.75 to the right edge
    // at 375.
    const double expected[][2] = {{18.75, 0}, {137.5, 0}, {256.25, 0}};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const auto shown = cell(*page, row);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->frame(), (ui::Rect{expected[row][0], expected[row][1], 100, 100}));
        // This tab offers no deletion; the favourites tab further down shows the button.
        EXPECT_TRUE(shown->deleteButton()->isHidden());
        EXPECT_TRUE(unmarked(*shown));
        EXPECT_EQ(shown->contentView()->layer().cornerRadius(), 3);
        EXPECT_EQ(shown->layer().shadow().offset, (ui::Size{0, 2}));
        // The shadow's path has to match the cell's bounds, or the shadow would be drawn for
        // another size than the cell's.
        EXPECT_EQ(shown->layer().shadow().path->rect, shown->bounds());
    }
    // The tab's entry gives just the station's id, so this title can only come from the catalogue.
    EXPECT_EQ(harness().viewAs<ui::Label>("home.NEWS.grid.item.1.titleLabel")->text(), "WNYC 93.9 FM");
}

TEST_F(ZKITabListCollectionViewControllerTest, AnEmptyContentOrAFailureShowsTheModelsText) {
    struct Case {
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"RECENTS", "There are no Radios or Podcasts added to your Recents"},
        {"FAVORITES", "There are no Radios or Podcasts added to your Favorites"},
        {"NEWS", "Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto page = show(tab(c.key));
        EXPECT_FALSE(page->waitingView());
        ASSERT_TRUE(page->errorView());
        EXPECT_EQ(page->errorView()->messageLabel()->text(), c.text);
        // The error view covers the whole page in the page's own colour, so nothing of the empty
        // grid shows around it.
        EXPECT_EQ(page->errorView()->frame(), page->view()->bounds());
        EXPECT_EQ(page->errorView()->backgroundColor(), page->view()->backgroundColor());
    }
    // The top of a country without stations: the error callback.
    ZKUDefaults::setDefaultCountryCode(std::string("is"));
    // The country is changed before the page is made, so the model's first request already asks
    // for it.
    const auto top = show(tab("COUNTRY_TOP"));
    ASSERT_TRUE(top->errorView());
    EXPECT_EQ(top->errorView()->messageLabel()->text(), "Error");
}

TEST_F(ZKITabListCollectionViewControllerTest,
       TheSpinnerStaysUntilTheModelAnswersAndReloadsFollowTheCatalogue) {
    // Near me without any position answers after 15 seconds.
    const auto page = show(tab("NEAR_ME"));
    ASSERT_TRUE(page->waitingView());
    EXPECT_EQ(page->waitingView()->frame(), page->view()->bounds());
    EXPECT_TRUE(page->waitingView()->activityIndicator()->isAnimating());
    EXPECT_FALSE(page->errorView());
    harness().advance(15.1);
    EXPECT_FALSE(page->waitingView());
    ASSERT_TRUE(page->errorView());
    EXPECT_EQ(page->errorView()->messageLabel()->text(),
              "Turn on Location Services in your desktop's privacy settings and allow Orbelin to use your "
              "location to find the radios near you.");

    // New data from the service asks again: the spinner comes back over the error view's place.
    const int reloads = page->contentReloads();
    platform::NotificationCenter::defaultCenter().post(ZKXCatalogueDownload::kNewDataNotification);
    EXPECT_EQ(page->contentReloads(), reloads + 1);
    EXPECT_TRUE(page->waitingView());

    // A page whose view has not loaded asks nothing.
    const auto unloaded = std::make_shared<ZKITabListCollectionViewController_iPhone>(
        ZKIGridTabModel::modelFromInfo(tab("RECENTS")));
    unloaded->reloadContent();
    platform::NotificationCenter::defaultCenter().post(ZKXCatalogueDownload::kNewDataNotification);
    EXPECT_EQ(unloaded->contentReloads(), 0);
    EXPECT_FALSE(unloaded->canDoReload());
}

TEST_F(ZKITabListCollectionViewControllerTest, ThePlayingObjectsCellIsMarkedAndTheMarkFollowsIt) {
    const auto page = show(tab("NEWS", json::array({{{"radio", kKexp}}, {{"radio", kWnyc}}})));
    const auto sound = ZKUSoundManager::sharedInstance();
    // The station is looked up by its id and not taken from the page's items, as when playback was
    // started from somewhere else.
    sound->setCurrentPlayingObject(ZKXDataProvider::radioWithID(kWnyc));
    settle();
    // Both cells are checked after each change, because moving the mark also means clearing the
    // old one. The cells are fetched anew each time, so the test holds whether the page restyles
    // its cells or replaces them.
    EXPECT_TRUE(unmarked(*cell(*page, 0)));
    EXPECT_TRUE(marked(*cell(*page, 1)));

    sound->setCurrentPlayingObject(ZKXDataProvider::radioWithID(kKexp));
    settle();
    EXPECT_TRUE(marked(*cell(*page, 0)));
    EXPECT_TRUE(unmarked(*cell(*page, 1)));
}

TEST_F(ZKITabListCollectionViewControllerTest, AStationTapPlaysItWithItsTitleAndAPodcastTapOpensItsEpisodes) {
    // A podcast is written out in the tab's entry, while a station is given by its id alone. The
    // title checked in the pop-up is the name given here.
    const json podcast = {{"podcast_id", 77}, {"name", "Fixture Talk"}};
    const auto page = show(tab("NEWS", json::array({{{"radio", kWnyc}}, {{"podcast", podcast}}})));
    harness().tap("home.NEWS.grid.item.0");
    ASSERT_EQ(main_->operations(), std::vector<std::string>{"streamableObjectSelected"});
    EXPECT_EQ(main_->calls()[0].objects.at(0)->objectID(), kWnyc);
    // The label handed over is the very object in the tapped cell, not a copy of its text.
    EXPECT_EQ(main_->calls()[0].label, cell(*page, 0)->titleLabel());

    // The podcast's episodes open in the pop-up, which plays through the page's main delegate.
    harness().tap("home.NEWS.grid.item.1");
    // The count is still the one from the station's tap: opening a podcast plays nothing. The home
    // screen is not asked either, since this page shows the episodes itself.
    EXPECT_EQ(main_->operations().size(), 1U);
    EXPECT_TRUE(home_->opened.empty());
    const auto sheets = ui::FormSheet::presentedSheets();
    ASSERT_EQ(sheets.size(), 1U);
    const auto popup = std::dynamic_pointer_cast<ZKIPodcastEpisodesViewController>(sheets[0]->content());
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->podcastMenuItem()->podcast()->title(), "Fixture Talk");
    EXPECT_EQ(popup->listViewController()->contentDelegate(), main_);
    // The presented sheets are reached through static calls and do not belong to the page, so the
    // test closes what it opened.
    ui::FormSheet::dismissAll();
}

TEST_F(ZKITabListCollectionViewControllerTest, TheDeleteButtonOfAFavouriteAsksAndYesRemovesIt) {
    const auto favorites = ZKUFavoritesManager::sharedManager();
    // The station has to be a favourite before the page is shown, as the page reads its content
    // while it loads.
    favorites->addToFavorite(ZKXDataProvider::radioWithID(kWnyc), ZKUFavoritesManager::Synchronise::No);
    const auto page = show(tab("FAVORITES"));
    const auto shown = cell(*page, 0);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->deleteButton()->isHidden());
    harness().tap("home.FAVORITES.grid.item.0.deleteButton");
    // The tap on the button must not also count as a tap on the cell around it, which would start
    // the station.
    EXPECT_TRUE(main_->operations().empty());
    EXPECT_EQ(harness().alert().view().message(), "Delete?");
    // Button 1 is the one that confirms; until it is tapped the favourite stays.
    harness().alert().tap(1);
    // The page still holds the removed station until it is reloaded, so row 0 can be read here.
    // After the reload below there is no row 0 left.
    EXPECT_FALSE(favorites->isFavorite(page->items().at(0)));

    // The list's notification reaches the page through the home screen; reloaded, it is empty.
    page->reloadContent();
    settle();
    ASSERT_TRUE(page->errorView());
}

class ZKITabListCollectionViewControllerTabletTest : public ZKITabListCollectionViewControllerTest {
protected:
    // Hands the tablet to the base fixture, so that the screen is a tablet's before the test body
    // makes any page.
    ZKITabListCollectionViewControllerTabletTest()
        : ZKITabListCollectionViewControllerTest(ui::Device::tablet()) {}
};

TEST_F(ZKITabListCollectionViewControllerTabletTest, TwoColumnsWithABigCellInEachGroupOfFive) {
    // In each five rows one is big, and its place alternates: first in rows 0 to 4, last in rows 5
    // to 9, first again in rows 10 to 14.
    std::vector<int> big;
    const ZKITabListCollectionViewController_iPad metrics(ZKIGridTabModel::modelFromInfo(tab("NEWS")));
    for (int row = 0; row < 15; ++row)
        if (metrics.sizeForRow(row) == ui::MosaicCellSize::Big) big.push_back(row);
    EXPECT_EQ(big, (std::vector<int>{0, 9, 10}));
    EXPECT_EQ(metrics.columnsForWidth(768), 2);
    // One column where two would leave small cells narrower than 100 points (a tablet held upright).
    EXPECT_EQ(metrics.columnsForWidth(608), 2);
    // The limit is exact. Two columns in 550 leave (550 - 3 * 30) / 2 = 230 for a big cell and
    // (230 - 30) / 2 = 100 for a small one. In 549 the small cell would be 99.75, so the grid
    // falls back to one column.
    EXPECT_EQ(metrics.columnsForWidth(550), 2);
    EXPECT_EQ(metrics.columnsForWidth(549), 1);
    EXPECT_EQ(metrics.columnsForWidth(352), 1);
    // Here the gap is a fixed 30 and the cells take up the rest, the reverse of the phone, where
    // the cell is fixed and the gap varies.
    EXPECT_EQ(metrics.insetForWidth(768), (ui::Insets{0, 30, 0, 30}));
    EXPECT_EQ(metrics.spacingForWidth(768), 30);
    // On a tablet the phone's cell is the smallest.
    EXPECT_EQ(ZKITabListCollectionViewController_iPhone::cellWidth(), 86);

    const auto page = show<ZKITabListCollectionViewController_iPad>(
        tab("NEWS", json::array({{{"radio", kKexp}}, {{"radio", kWnyc}}, {{"radio", kKexp}}})));
    EXPECT_EQ(page->view()->backgroundColor(), ui::Color::white());
    // A big cell across the first column, then small ones two by two in the second.
    EXPECT_EQ(cell(*page, 0)->frame(), (ui::Rect{30, 0, 339, 339}));
    EXPECT_EQ(cell(*page, 1)->frame(), (ui::Rect{399, 0, 154.5, 154.5}));
    EXPECT_EQ(cell(*page, 2)->frame(), (ui::Rect{583.5, 0, 154.5, 154.5}));
}

}  // namespace
