// The search results: the states the search manager's calls lead to, the rows made of its results,
// the search task completed by every finished search and never by a failed one, a station row
// played through the main delegate before the search closes, a podcast row opening its episodes
// (the search closes only once they played), the no-result panel opening suggest-a-radio, the
// favourites notification redrawing the rows, and an offline search that ends on the no-result panel.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ZKXDataProvider/entities/ENTTop.h"
#include "kit/ZKITasksManager.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/controllers/FormSheet.h"
#include "platform/ui/controls/Button.h"
#include "screens/lists/ZKIMenuItemCell.h"
#include "screens/lists/ZKIPodcastEpisodesViewController.h"
#include "screens/search/ZKISearchView.h"
#include "screens/settings/ZKISuggestNewRadio.h"
#include "services/ZKUSearchManager.h"
#include "tests/support/app/FakeMainViewController.h"
#include "tests/support/app/ScreensEnvironment.h"
#include "tests/support/app/TrackerHits.h"

namespace {

using namespace std::chrono_literals;
using app::test::FakeMainViewController;
using Results = std::vector<std::shared_ptr<ENTStreamableObject>>;

// The identifier is required here, unlike in podcast() below, so a station from this helper can
// always become a row.
std::shared_ptr<ENTRadio> station(std::int64_t id, const std::string& name) {
    auto radio = std::make_shared<ENTRadio>();
    radio->setObjectID(id);
    radio->setTitle(name);
    return radio;
}

// The identifier is optional so that a test can make a podcast without one: the rows test passes
// std::nullopt and expects that podcast to be left out of the list.
std::shared_ptr<ENTPodcast> podcast(std::optional<std::int64_t> id, const std::string& name) {
    auto show = std::make_shared<ENTPodcast>();
    show->setObjectID(id);
    show->setTitle(name);
    return show;
}

// Each test begins with one search view that fills a 375 by 667 window, is laid out and has
// reported nothing yet. The environment is a base class, so it exists before main_ and search_ and
// outlives them.
class ZKISearchViewTest : public ::testing::Test, protected app::test::ScreensEnvironment {
protected:
    ZKISearchViewTest() : ScreensEnvironment(ui::Device::phone(375, 667)) {
        sdks().analytics->trackerWithTrackingId("UA-00000000-9");
        auto root = std::make_shared<ui::ViewController>();
        root->setView(std::make_shared<ui::View>(ui::Rect{0, 0, 375, 667}));
        harness().window()->setRootViewController(root);
        search_ = ZKISearchView::make(root->view()->bounds());
        // The fixture keeps its own hold on main_, so the fake can be asked for its recorded calls
        // at any point of a test.
        search_->setMainDelegate(main_);
        root->view()->addSubview(search_);
        harness().settle();
        // Clearing comes last so that nothing logged by the set-up stays behind; the tests compare
        // the whole list of sent hits, and one leftover entry would fail them.
        callLog().clear();
    }
    // Sheets are kept outside the fixture, so one left open would still be presented in the next
    // test. This body runs before the members and the environment are destroyed.
    ~ZKISearchViewTest() override { ui::FormSheet::dismissAll(); }

    // What shows: the table, the spinner, the no-result panel.
    struct Shown {
        bool table;
        bool spinner;
        bool noResult;
        // Comparing all three flags at once means that each state check also proves what is not
        // showing.
        friend bool operator==(const Shown&, const Shown&) = default;
        // Lets a failed comparison print the flags by name, as in "{table 1, spinner 0, no result
        // 0}".
        friend std::ostream& operator<<(std::ostream& out, const Shown& s) {
            return out << "{table " << s.table << ", spinner " << s.spinner << ", no result " << s.noResult
                       << "}";
        }
    };
    // The values fill Shown by position, so their order must stay that of its fields: table,
    // spinner, no-result panel.
    Shown shown() const {
        return {!search_->tableView()->isHidden(), !search_->loadingView()->isHidden(),
                !search_->noResultView()->isHidden()};
    }
    // Reads the view's items and not the table's cells, so rows can be checked while the table is
    // hidden, as after a failure.
    std::vector<std::string> rowNames() const {
        std::vector<std::string> names;
        for (const auto& item : search_->items()) names.push_back(item->menuItemName());
        return names;
    }
    // A search finished with `results`; what the task's completion reported is forgotten.
    void finish(const Results& results) {
        // Settling comes before clearing, so that reports made by work still queued are dropped
        // too.
        search_->requestDidFinish(results, "terms");
        harness().settle();
        callLog().clear();
    }
    // The answer comes from the shared tasks manager and not from the view, so expecting false
    // makes sense only where no earlier search of the test has finished.
    bool searchTaskDone() const {
        return ZKITasksManager::sharedManager()->taskIsCompleted(ZKITasksManager::kTaskSearch);
    }

    std::shared_ptr<FakeMainViewController> main_ = std::make_shared<FakeMainViewController>();
    std::shared_ptr<ZKISearchView> search_;
};

TEST_F(ZKISearchViewTest, SetUpIdleAsTheSearchManagersDelegateWithThePanelsTexts) {
    EXPECT_EQ(shown(), (Shown{false, false, false}));
    // The fixture never sets this delegate: making the view is enough to register it.
    EXPECT_EQ(ZKUSearchManager::sharedInstance()->delegate(), search_);
    EXPECT_EQ(search_->noResultTitleLabel()->text(), "Tap to add a new radio suggestion");
    EXPECT_EQ(search_->noResultSubTitleLabel()->text(), "No radios with this name");
    EXPECT_EQ(search_->view()->frame(), search_->bounds());
    EXPECT_FALSE(search_->backgroundView()->isHidden());
    search_->hideBackgroundView();
    EXPECT_TRUE(search_->backgroundView()->isHidden());
    // A newer search view takes the manager over.
    const auto newer = ZKISearchView::make({0, 0, 375, 667});
    // The newer view was put in no window, so being made, not being shown, is what takes the
    // manager over.
    EXPECT_EQ(ZKUSearchManager::sharedInstance()->delegate(), newer);
}

TEST_F(ZKISearchViewTest, TheSearchManagersCallsLeadThroughTheStates) {
    const Results found{station(1, "Alpha FM")};
    // The steps run in order on one view, and each starts from the state the last one left. That
    // is why "start" appears three times with different outcomes: over nothing, over rows and over
    // the panel.
    struct Step {
        const char* call;
        std::function<void(ZKISearchView&)> run;
        Shown shown;
        std::vector<std::string> rows;
    };
    const Step steps[] = {
        {"start", [](ZKISearchView& v) { v.requestDidStart(); }, {false, true, false}, {}},
        {"results",
         [&](ZKISearchView& v) { v.requestDidFinish(found, "al"); },
         {true, false, false},
         {"Alpha FM"}},
        // A new search keeps the rows of the last one under the spinner.
        {"start again", [](ZKISearchView& v) { v.requestDidStart(); }, {true, true, false}, {"Alpha FM"}},
        // No result: the panel alone; the rows of the text before go with the table.
        {"nothing", [](ZKISearchView& v) { v.requestDidFinish({}, "alz"); }, {false, false, true}, {}},
        {"start hides the panel", [](ZKISearchView& v) { v.requestDidStart(); }, {false, true, false}, {}},
        {"results again",
         [&](ZKISearchView& v) { v.requestDidFinish(found, "al"); },
         {true, false, false},
         {"Alpha FM"}},
        {"failure",
         [](ZKISearchView& v) {
             // The step before left a row on show, so this also proves that a failure drops the
             // rows and ends on the same panel as an empty result.
             v.requestDidFinishWithError(platform::Error{"search", 500});
         },
         {false, false, true},
         {}},
        {"text cleared", [](ZKISearchView& v) { v.searchStrIsEmpty(); }, {false, false, false}, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.call);
        step.run(*search_);
        // Nothing is settled between the call and this check, so the view has to change its state
        // before the call returns.
        EXPECT_EQ(shown(), step.shown);
        EXPECT_EQ(rowNames(), step.rows);
    }
}

TEST_F(ZKISearchViewTest, TheSearchTaskIsCompletedByAFinishedSearchOnly) {
    search_->requestDidStart();
    search_->requestDidFinishWithError(platform::Error{"search", 500});
    EXPECT_FALSE(searchTaskDone());
    // An empty result still counts as a finished search: what completes the task is an end without
    // an error, not a match.
    finish({});
    EXPECT_TRUE(searchTaskDone());
}

TEST_F(ZKISearchViewTest, StationsAndPodcastsWithAnIdentifierBecomeRowsInTheResultsOrder) {
    auto song = std::make_shared<ENTTop>();
    song->setTitle("A song");
    // Five results go in and three rows come out: the podcast without an identifier and the song
    // are skipped, and the others close up without changing order.
    finish({podcast(501, "Jazz Talk"), station(1, "Alpha FM"), podcast(std::nullopt, "No id"), song,
            station(2, "Beta FM")});
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Jazz Talk", "Alpha FM", "Beta FM"}));
    const auto table = search_->tableView();
    EXPECT_EQ(table->numberOfRows(0), 3);
    // The two numbers in the test id are the section and the row, so 0.1 is the second row, the
    // first station.
    EXPECT_EQ(harness().viewAs<ui::Label>("searchView.tableView.row.0.1.itemName")->text(), "Alpha FM");
    EXPECT_EQ(table->cellForRow({0, 1})->frame().size.height, ZKISearchView::kRowHeight);
}

TEST_F(ZKISearchViewTest, AStationRowReportsTheSearchPlaysWithItsTitleLabelAndClosesTheSearch) {
    const auto alpha = station(1, "Alpha FM");
    finish({podcast(501, "Jazz Talk"), alpha});
    // The station is deliberately not the first result, so a row that took the wrong item would
    // report and play the podcast instead.
    harness().tap("searchView.tableView.row.0.1");
    EXPECT_EQ(app::test::sentHits(callLog()),
              std::vector<app::test::TrackerHit>{app::test::event("SEARCHED", "GENERAL", "Alpha FM")});
    // The order counts: playback is handed over before the search is closed. This is an ASSERT
    // because the next lines index into the calls.
    ASSERT_EQ(main_->operations(), (std::vector<std::string>{"streamableObjectSelected", "hideSearchView"}));
    EXPECT_EQ(main_->calls()[0].objects, std::vector<std::shared_ptr<ENTStreamableObject>>{alpha});
    EXPECT_EQ(main_->calls()[0].label, harness().view("searchView.tableView.row.0.1.itemName"));
}

TEST_F(ZKISearchViewTest, APodcastRowOpensItsEpisodesAndTheSearchClosesOnceOneIsPlayed) {
    finish({podcast(501, "Jazz Talk")});
    harness().tap("searchView.tableView.row.0.0");
    // Lets the sheet's opening animation run out before the presented sheets are examined.
    harness().advance(ui::FormSheet::kAnimationDuration);
    EXPECT_EQ(app::test::sentHits(callLog()),
              std::vector<app::test::TrackerHit>{app::test::event("SEARCHED", "GENERAL", "Jazz Talk")});
    const auto sheets = ui::FormSheet::presentedSheets();
    ASSERT_EQ(sheets.size(), 1U);
    const auto episodes = std::dynamic_pointer_cast<ZKIPodcastEpisodesViewController>(sheets[0]->content());
    ASSERT_TRUE(episodes);
    EXPECT_EQ(episodes->podcastMenuItem()->podcast()->objectID(), 501);
    // Opening the episodes must neither play anything nor close the search; both are left until an
    // episode is chosen.
    EXPECT_TRUE(main_->calls().empty());
    // An episode played: the pop-up's completion closes the search.
    episodes->dismissViewController();
    EXPECT_EQ(main_->operations(), std::vector<std::string>{"hideSearchView"});
}

TEST_F(ZKISearchViewTest, TheNoResultPanelPutsTheKeyboardAwayAndOpensSuggestARadio) {
    // The panel is hidden while the view is idle, so an empty result has to bring it up before it
    // can be tapped.
    finish({});
    harness().tap("searchView.noResultView");
    harness().advance(ui::FormSheet::kAnimationDuration);
    EXPECT_EQ(main_->operations(), std::vector<std::string>{"searchHideKeyBoard"});
    EXPECT_TRUE(harness().view("suggestNewRadio"));
    // A main content without the keyboard operation is not asked.
    ui::FormSheet::dismissAll();
    const auto bare = std::make_shared<FakeMainViewController>(FakeMainViewController::Selectors{});
    search_->setMainDelegate(bare);
    // Runs the panel's action directly, without a tap; the empty call list shows that the
    // delegate's missing operation was left alone.
    search_->noResultButtonAction();
    EXPECT_TRUE(bare->calls().empty());
}

TEST_F(ZKISearchViewTest, DraggingTheRowsPutsTheKeyboardAway) {
    finish({station(1, "Alpha FM")});
    // The view is called as the table's scroll delegate, so no drag has to be simulated.
    search_->scrollViewWillBeginDragging(*search_->tableView());
    EXPECT_EQ(main_->operations(), std::vector<std::string>{"searchHideKeyBoard"});
}

TEST_F(ZKISearchViewTest, AFavouriteToggledOnARowIsShownOnceTheNotificationRedrawsTheRows) {
    finish({station(1, "Alpha FM")});
    // Looks the button up afresh at each call, since a redraw may put another cell in the row and
    // a kept pointer would show the old image.
    const auto toggle = [&] {
        return harness().viewAs<ui::Button>("searchView.tableView.row.0.0.favoriteButton");
    };
    EXPECT_EQ(toggle()->image().name(), ZKIMenuItemCell::kUnselectedFavoriteImage);
    harness().tap(toggle());
    // The test asks for no redraw itself: settling gives the notification time to bring it about.
    harness().settle();
    EXPECT_EQ(toggle()->image().name(), ZKIMenuItemCell::kSelectedFavoriteImage);
}

TEST_F(ZKISearchViewTest, AnOfflineSearchWithoutALocalMatchEndsOnTheNoResultPanel) {
    // This goes through the real search manager, which reports to search_ because that is the last
    // view made.
    ZKUSearchManager::sharedInstance()->requestSearchWithStr(std::string("zzqx"), nullptr);
    EXPECT_EQ(shown(), (Shown{false, true, false}));
    harness().advance(0.5);
    // The wait ends as soon as the spinner hides and gives up after 30 scaled seconds; the ASSERT
    // then stops the test before it judges an unfinished search.
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return search_->loadingView()->isHidden(); },
                                            platform::RunLoop::scaledTimeout(30s)));
    EXPECT_EQ(shown(), (Shown{false, false, true}));
    // Tells apart two endings that look the same: an empty result would have completed the task,
    // so this panel comes from a failed search.
    EXPECT_FALSE(searchTaskDone());
}

}  // namespace
