// The list screen: its states (loading, rows, empty, network error by code) and the retry, answers
// matched with their loads, the filter, the selection of a row (playback, a sub-list, the near-me
// alert, the promotion row) and the back button, with the phone's stack around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/ZKXLocationManager.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "kit/OrbelinColors.h"
#include "kit/Transformations.h"
#include "platform/Utils.h"
#include "platform/config/DeploymentSettings.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/resources/Localization.h"
#include "screens/lists/ZKIListNavigationController_iPhone.h"
#include "screens/lists/ZKIListViewController.h"
#include "screens/lists/ZKIMenuItemCell.h"
#include "screens/lists/ZKITopDefaultCell.h"
#include "screens/menu/ZKIRadioItem.h"
#include "screens/menu/radios/ZKINearRadiosMenuItem.h"
#include "screens/menu/radios/ZKIPopularRadiosMenuItem.h"
#include "services/ZKUFavoritesManager.h"
#include "tests/screens/ScreensTestData.h"
#include "tests/support/ScopedConsoleCapture.h"
#include "tests/support/app/FakeMainViewController.h"
#include "tests/support/app/ScreensEnvironment.h"

namespace {

using Items = ZKIListViewController::Items;
using app::test::FakeMainViewController;

// An item whose loads wait until the test answers them, each as often as it likes.
class PendingItem : public ZKIMenuItem {
public:
    explicit PendingItem(std::string name, Filter filter = Filter::Hidden)
        : ZKIMenuItem(std::move(name), filter) {}

    // Keeps both blocks instead of calling them. A test can then answer late, twice, with a
    // failure after a success, or for a load that has been replaced.
    void subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) override {
        loads.push_back({std::move(completion), std::move(onError)});
    }
    std::optional<std::string> contentDescription() const override { return description; }
    std::optional<std::string> emptyMessage() const override { return empty; }
    std::optional<std::string> screenName() const override { return "MENU_TEST"; }

    // Answers load `load` (the last one by default) with `rows`.
    void answer(const Items& rows, std::optional<std::size_t> load = std::nullopt) {
        // Each item becomes an entry of the variant list, so the answer has the shape of a flat
        // menu.
        SubMenus subMenus(rows.begin(), rows.end());
        // With no index the last load is meant. If nothing was loaded, the index is out of range
        // and at() throws, so a test cannot answer a load that was never started.
        loads.at(load.value_or(loads.size() - 1)).completion(subMenus);
    }
    void fail(long code, std::optional<std::size_t> load = std::nullopt) {
        // Only the code matters to the tests: the text "failed" is not what the screen shows.
        loads.at(load.value_or(loads.size() - 1)).onError(Utils::errorWithDomain("test", code, "failed"));
    }

    struct Load {
        CompletionBlock completion;
        ErrorBlock onError;
    };
    // In the order the loads began, so index 1 is the first retry.
    std::vector<Load> loads;
    std::optional<std::string> description;
    std::optional<std::string> empty;
};

// Counts the requests to close the pop-up around the list. The count keeps adding up over a whole
// test.
class Popup : public ZKIListPopupDelegate {
public:
    void dismissViewController() override { ++dismissed; }
    int dismissed = 0;
};

// Makes plain items that have a name and nothing to play, enough for tests that look at rows
// without choosing them.
Items named(const std::vector<std::string>& names) {
    Items items;
    for (const auto& name : names) items.push_back(ZKIMenuItem::menuItemWithName(name));
    return items;
}

// Makes a playable row. The id is what tells the stations apart, since the other fields keep their
// defaults.
std::shared_ptr<ZKIMenuItem> stationItem(std::int64_t id, std::string title) {
    auto radio = std::make_shared<ENTRadio>();
    radio->setObjectID(id);
    radio->setTitle(std::move(title));
    return ZKIRadioItem::radioItemWithRadio(radio);
}

// Puts the list screen in a phone window, with a recording main content as its delegate. Time
// moves only when a test advances the harness, so the moments during an animation can be looked
// at.
class ZKIListViewControllerTest : public ::testing::Test, protected app::test::ScreensEnvironment {
protected:
    ZKIListViewControllerTest()
        : ScreensEnvironment(ui::Device::phone(375, 667), app::test::Defaults::NotRegistered) {
        // Built from the scene and not with make_shared, because the tests look up constraints and
        // views that the scene defines.
        list_ = std::dynamic_pointer_cast<ZKIListViewController>(
            ui::Storyboard::named("Main_iPhone")->instantiate(ZKIListViewController::kSceneIdentifier));
        // The harness finds views by their ids in the window, so the list has to be on screen
        // before anything is tapped.
        harness().window()->setRootViewController(list_);
        harness().settle();
        list_->setContentDelegate(main_);
    }

    // Opens `item` and lets the table's reload animation end, which starts the load.
    void open(const std::shared_ptr<ZKIMenuItem>& item) {
        // Opening an item first animates the old rows away; the load starts when that ends. Tests
        // that need the moment in between call openMenuItem themselves.
        list_->openMenuItem(item);
        harness().advance(ui::TableView::kRowAnimationDuration);
    }
    int rows() { return list_->tableView()->numberOfRows(0); }
    // Reads the items behind the rows after filtering, so rows scrolled out of sight are included.
    std::vector<std::string> shownNames() const {
        std::vector<std::string> names;
        for (const auto& item : list_->currentCells()) names.push_back(item->menuItemName());
        return names;
    }
    // Loading takes both signs: the spinner turns and the table is transparent. A screen that
    // showed just one of them would count as not loading.
    bool loading() const {
        return list_->loadingActivityIndicator()->isAnimating() && list_->tableView()->alpha() == 0;
    }
    // Row 2, for example, becomes "list.tableView.row.0.2"; the 0 is the section.
    void tapRow(int row) { harness().tap("list.tableView.row.0." + std::to_string(row)); }
    // Counts the error views among the direct subviews. The list's errorView() gives one at most,
    // so a second one left behind would go unnoticed without this.
    std::size_t errorViews() const {
        std::size_t count = 0;
        for (const auto& view : list_->view()->subviews())
            count += std::dynamic_pointer_cast<ZKINetworkErrorView>(view) ? 1 : 0;
        return count;
    }

    // The fixture owns the main content; resetting it leaves the list without a content delegate.
    std::shared_ptr<FakeMainViewController> main_ = std::make_shared<FakeMainViewController>();
    std::shared_ptr<ZKIListViewController> list_;
};

TEST_F(ZKIListViewControllerTest, AnItemLoadsAfterTheReloadAnimationAndShowsItsRows) {
    const auto item = std::make_shared<PendingItem>("Radios", ZKIMenuItem::Filter::Shown);
    item->description = "Search Radios in France";
    // Calls openMenuItem directly, because open would already have passed the animation.
    list_->openMenuItem(item);
    EXPECT_TRUE(item->loads.empty()) << "not before the table's animation ended";
    harness().advance(ui::TableView::kRowAnimationDuration);
    ASSERT_EQ(item->loads.size(), 1U);
    EXPECT_TRUE(loading());
    // The subtitle is there while the load is still running, so it comes from the item and not
    // from the answer.
    EXPECT_EQ(harness().viewAs<ui::Label>("list.subTitleLabel")->text(), "Search Radios in France");
    // The search bar is the table's header for an item whose filter is shown, and is taken out
    // again for one without, as the "Plain" item below proves.
    EXPECT_EQ(list_->tableView()->tableHeaderView(), list_->searchBar());
    EXPECT_EQ(list_->screenName(), "MENU_TEST");

    item->answer(named({"Most popular", "Search by Genre"}));
    EXPECT_FALSE(loading());
    EXPECT_EQ(list_->tableView()->alpha(), 1);
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(list_->tableView()->lastRowAnimation(), ui::RowAnimation::Bottom);
    // The rows slide in, so the harness lets that finish before a cell is read.
    harness().settle();
    EXPECT_EQ(harness().viewAs<ui::Label>("list.tableView.row.0.1.noImageLabel")->text(), "Search by Genre");

    // An item without a filter has no header; one never opened loads nothing.
    open(std::make_shared<PendingItem>("Plain"));
    EXPECT_EQ(list_->tableView()->tableHeaderView(), nullptr);
    // This list's view is never asked for, so it is not loaded and the item waits however long
    // time runs.
    auto unloaded = std::make_shared<ZKIListViewController>();
    const auto idle = std::make_shared<PendingItem>("Idle");
    unloaded->openMenuItem(idle);
    harness().advance(1);
    EXPECT_TRUE(idle->loads.empty());
}

TEST_F(ZKIListViewControllerTest, AnEmptyAnswerShowsTheItemsEmptyMessageOrNothing) {
    zkxtest::ScopedConsoleCapture console;
    // Counts the console lines that are exactly "LOADING". The count is taken anew on each call,
    // so it can be compared before and after an answer.
    const auto loadingLines = [&console] {
        const auto lines = console.lines();
        return std::count(lines.begin(), lines.end(), "LOADING");
    };
    const auto favorites = std::make_shared<PendingItem>("Favorites");
    favorites->empty = "There are no Radios added to your Favorites";
    open(favorites);
    // Starting a load writes no such line; it comes with the empty answer.
    EXPECT_EQ(loadingLines(), 0);
    favorites->answer({});
    // The trace says that the load brought no rows.
    EXPECT_EQ(loadingLines(), 1);
    EXPECT_FALSE(loading());
    EXPECT_EQ(rows(), 0);
    ASSERT_TRUE(list_->emptyTableView());
    EXPECT_EQ(harness().viewAs<ui::Label>("emptyTable.messageLabel")->text(), favorites->empty);
    // The message view starts 10 points below the top of the table.
    EXPECT_EQ(list_->emptyTableView()->frame().minY(), list_->tableView()->frame().minY() + 10);

    // The next load takes it away; an item without a message shows a bare table.
    const auto bare = std::make_shared<PendingItem>("Bare");
    open(bare);
    // The list may keep the old view, so the check is that it has left the screen, not that it is
    // gone.
    EXPECT_FALSE(list_->emptyTableView()->superview());
    bare->answer({});
    EXPECT_FALSE(loading());
    // The harness throws std::out_of_range for an id it cannot find, which here proves that no
    // message view is shown.
    EXPECT_THROW(harness().view("emptyTable.messageLabel"), std::out_of_range);
    EXPECT_EQ(loadingLines(), 2);
}

TEST_F(ZKIListViewControllerTest, AFailureShowsTheMessageOfItsCodeAndATapRetries) {
    // Three codes have a message of their own. Any other, here -1001 and 0, falls back to "Network
    // Error".
    const struct {
        long code;
        const char* message;
    } cases[] = {{299, "No itunes Info"},
                 {199, "There are no Podcasts available for this country"},
                 {1999, "There are no episodes available for this podcast"},
                 {-1001, "Network Error"},
                 {0, "Network Error"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto item = std::make_shared<PendingItem>("Podcasts");
        // Opening the next item also clears the error view of the case before, which is why the
        // count below stays at one.
        open(item);
        item->fail(c.code);
        EXPECT_FALSE(loading());
        EXPECT_EQ(harness().viewAs<ui::Label>("networkError.networkErrorLabel")->text(), c.message);
        EXPECT_EQ(harness().viewAs<ui::Label>("networkError.tapLabel")->text(), "Tap to retry");
        // The error view covers the table exactly, so a tap anywhere on the table's area retries.
        EXPECT_EQ(list_->errorView()->frame(), list_->tableView()->frame());
        EXPECT_EQ(errorViews(), 1U);
    }

    // A tap loads again, which takes the view away; a second failure shows it once more.
    const auto item = std::make_shared<PendingItem>("Podcasts");
    open(item);
    item->fail(199);
    harness().tap("networkError");
    // A retry goes through the same reload animation as a first load, so the second load begins
    // only after it.
    harness().advance(ui::TableView::kRowAnimationDuration);
    ASSERT_EQ(item->loads.size(), 2U);
    EXPECT_TRUE(loading());
    EXPECT_FALSE(list_->errorView());
    EXPECT_EQ(errorViews(), 0U);
    // With no index this fails load 1, the retry, and not the load that failed first.
    item->fail(199);
    EXPECT_EQ(errorViews(), 1U);
    harness().tap("networkError");
    harness().advance(ui::TableView::kRowAnimationDuration);
    // Answers load 2, which the second tap started.
    item->answer(named({"Show"}));
    EXPECT_EQ(errorViews(), 0U);
    EXPECT_EQ(shownNames(), std::vector<std::string>{"Show"});
}

TEST_F(ZKIListViewControllerTest, OnlyTheFirstAnswerOfTheLatestLoadCounts) {
    // A late answer of the item shown before never fills the next one's list.
    const auto first = std::make_shared<PendingItem>("First");
    const auto second = std::make_shared<PendingItem>("Second");
    open(first);
    open(second);
    // By now the second item is loading. An answer and a failure for the first must leave the
    // spinner on and the table empty.
    first->answer(named({"Old"}));
    first->fail(500);
    EXPECT_TRUE(loading());
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(errorViews(), 0U);
    second->answer(named({"New"}));
    EXPECT_EQ(shownNames(), std::vector<std::string>{"New"});

    // A second answer of the same load, whatever it says, changes nothing.
    second->answer(named({"Again", "And again"}));
    // An empty answer would bring up the empty view and a failure the error view, so both are
    // tried against rows that are already shown.
    second->answer({});
    second->fail(500);
    EXPECT_EQ(shownNames(), std::vector<std::string>{"New"});
    EXPECT_EQ(errorViews(), 0U);
    EXPECT_FALSE(list_->emptyTableView());

    // Two failures of one load make one error view; the answer of a load replaced by a retry
    // before its animation ended is dropped too.
    const auto failing = std::make_shared<PendingItem>("Failing");
    open(failing);
    failing->fail(500);
    failing->fail(500);
    EXPECT_EQ(errorViews(), 1U);
    // Starts load 1 once the animation has ended.
    list_->reloadMenuItem();
    harness().advance(ui::TableView::kRowAnimationDuration);
    ASSERT_EQ(failing->loads.size(), 2U);
    // Asking for a reload makes load 1 outdated at once, before load 2 has begun. Without that,
    // "Early" would show for a moment and then vanish.
    list_->reloadMenuItem();
    failing->answer(named({"Early"}), 1);
    EXPECT_EQ(rows(), 0);
    // Two reloads in one animation start one load.
    list_->reloadMenuItem();
    harness().advance(ui::TableView::kRowAnimationDuration);
    // The first load, the retry, and one for the two reloads that fell into the same animation.
    EXPECT_EQ(failing->loads.size(), 3U);
    failing->answer(named({"Late"}));
    EXPECT_EQ(shownNames(), std::vector<std::string>{"Late"});
}

TEST_F(ZKIListViewControllerTest, TheFilterIgnoresCaseAccentsAndSurroundingHashes) {
    const auto item = std::make_shared<PendingItem>("Most popular", ZKIMenuItem::Filter::Shown);
    open(item);
    item->answer(named({"Rock FM", "Radio Rôck", "ROCKET", "Jazz Café", "Classique"}));
    // The text and the names are compared without case and accents, after the hashes around the
    // text are taken off. "RÖCK" thus becomes "rock" and finds "Radio Rôck" too. "##" leaves
    // nothing and so shows every row. "pop" finds none, although the opened item is called "Most
    // popular": the filter looks at the rows alone.
    const struct {
        const char* text;
        std::vector<std::string> shown;
    } cases[] = {
        {"rock", {"Rock FM", "Radio Rôck", "ROCKET"}},
        {"#ROCK#", {"Rock FM", "Radio Rôck", "ROCKET"}},
        {"RÖCK", {"Rock FM", "Radio Rôck", "ROCKET"}},
        {"cafe", {"Jazz Café"}},
        {"##", {"Rock FM", "Radio Rôck", "ROCKET", "Jazz Café", "Classique"}},
        {"pop", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Typing replaces the text of the case before, so the cases do not build on one another.
        harness().type("list.searchBar", c.text);
        EXPECT_EQ(shownNames(), c.shown);
        // The table must have been reloaded as well: the item list alone could be right while the
        // rows on screen are old.
        EXPECT_EQ(rows(), static_cast<int>(c.shown.size()));
    }
    harness().type("list.searchBar", "jazz");
    EXPECT_TRUE(list_->searchBar()->isFirstResponder());
    // Clearing the text brings back all five rows and ends the editing.
    harness().type("list.searchBar", "");
    EXPECT_EQ(rows(), 5);
    EXPECT_FALSE(list_->searchBar()->isFirstResponder());

    // The search key, a drag of the table and a touch beside it give up the keyboard too.
    harness().type("list.searchBar", "r");
    harness().pressReturn("list.searchBar");
    EXPECT_FALSE(list_->searchBar()->isFirstResponder());
    harness().type("list.searchBar", "ro");
    // A small drag is enough: the keyboard goes when dragging begins, wherever the table ends up.
    harness().scroll("list.tableView", {0, 20});
    EXPECT_FALSE(list_->searchBar()->isFirstResponder());
    harness().type("list.searchBar", "roc");
    harness().tap("list.subTitleLabel");
    EXPECT_FALSE(list_->searchBar()->isFirstResponder());

    // Another load clears the filter and never shows the old filtered rows.
    const auto next = std::make_shared<PendingItem>("Next", ZKIMenuItem::Filter::Shown);
    open(next);
    // The table is empty while the load runs, although the filter "roc" had left rows in it.
    EXPECT_EQ(rows(), 0);
    next->answer({});
    EXPECT_EQ(rows(), 0);
    // The same item is opened again, so its second load gets the answer below.
    open(next);
    next->answer(named({"One", "Two"}));
    // Had "roc" survived, neither "One" nor "Two" would match and the table would be empty.
    EXPECT_EQ(list_->searchBar()->text(), "");
    EXPECT_EQ(rows(), 2);
}

TEST_F(ZKIListViewControllerTest, APlayableRowPlaysTheShownRowsFromItOn) {
    const auto item = std::make_shared<PendingItem>("Most popular", ZKIMenuItem::Filter::Shown);
    open(item);
    // The filter "fm" leaves out Beta Jazz, so the shown rows are Alpha, Gamma, Delta and Epsilon.
    // Row 2 is therefore Delta, while in the unfiltered answer it would be Gamma.
    item->answer({stationItem(1, "Alpha FM"), stationItem(2, "Beta Jazz"), stationItem(3, "Gamma FM"),
                  stationItem(4, "Delta FM"), stationItem(5, "Epsilon FM")});
    const auto popup = std::make_shared<Popup>();
    list_->setPopuDelegate(popup);
    harness().type("list.searchBar", "fm");
    harness().settle();
    // The third shown row: Delta, then Epsilon.
    tapRow(2);
    ASSERT_EQ(main_->operations(), std::vector<std::string>{"playlistSelected"});
    const auto& call = main_->calls().front();
    ASSERT_EQ(call.objects.size(), 2U);
    EXPECT_EQ(call.objects[0]->title(), "Delta FM");
    EXPECT_EQ(call.objects[1]->title(), "Epsilon FM");
    // The tapped row's own title label goes along with the stations, so the main content can
    // animate it.
    EXPECT_EQ(call.label, harness().view("list.tableView.row.0.2.itemName"));
    EXPECT_FALSE(list_->searchBar()->isFirstResponder());
    // Choosing a playable row also closes the pop-up.
    EXPECT_EQ(popup->dismissed, 1);

    // Without the title label; then rows that only deselect; then rows that do not highlight but act.
    main_->clear();
    list_->setAnimateTitleLabel(false);
    // From row 0 the playlist holds all four filtered stations, and no label is passed.
    tapRow(0);
    ASSERT_EQ(main_->calls().size(), 1U);
    EXPECT_EQ(main_->calls().front().label, nullptr);
    EXPECT_EQ(main_->calls().front().objects.size(), 4U);

    main_->clear();
    // Not to be mixed up with setUserInteractionEnable below. This one makes a tap do nothing but
    // clear the selection; the other takes away the highlight and leaves the tap working.
    list_->setUserInteractionEnabled(false);
    tapRow(1);
    EXPECT_TRUE(main_->calls().empty());
    EXPECT_FALSE(list_->tableView()->indexPathForSelectedRow());

    list_->setUserInteractionEnabled(true);
    list_->setUserInteractionEnable(false);
    // The highlight is switched off by making the selection's background clear, on cells that are
    // already on screen too.
    EXPECT_EQ(list_->tableView()->cellForRow({0, 1})->selectedBackgroundView()->backgroundColor(),
              ui::Color::clear());
    tapRow(1);
    EXPECT_EQ(main_->operations(), std::vector<std::string>{"playlistSelected"});

    // Without a content delegate nothing happens, the pop-up stays.
    main_.reset();
    tapRow(1);
    // The three are the taps on rows 2, 0 and 1 that played. The tap with interaction disabled and
    // the one without a delegate add nothing.
    EXPECT_EQ(popup->dismissed, 3);
}

TEST_F(ZKIListViewControllerTest, AStationListOfAnyLengthScrollsFiltersTogglesAndPlaysItsRows) {
    // Far more stations than fit on screen, so cells have to be reused while scrolling.
    screenstest::addLongCountry(260);
    // This item answers during its load, so the rows are there as soon as open returns.
    open(std::make_shared<ZKIPopularRadiosMenuItem>(ZKXDataProvider::countryWithCountryCode("xt")));
    ASSERT_EQ(rows(), 259);
    // Looks the label up by row on each call, since a cell serves different rows as the table
    // scrolls.
    const auto name = [this](int row) {
        return harness()
            .viewAs<ui::Label>("list.tableView.row.0." + std::to_string(row) + ".itemName")
            ->text();
    };
    EXPECT_EQ(name(0), "Station 1");
    // Remembers which background view belongs to which cell before scrolling. The pointers serve
    // for identity alone.
    std::map<const ui::TableViewCell*, const ui::View*> backgrounds;
    for (const auto& cell : list_->tableView()->visibleCells())
        backgrounds[cell.get()] = cell->selectedBackgroundView().get();
    // Goes to the largest offset, which brings the last row, 258, into view.
    harness().scroll("list.tableView", {0, list_->tableView()->maximumContentOffset().y});
    EXPECT_EQ(name(258), "Café 260");
    // A cell reused for a row further down keeps its selection's background view and its colour.
    int reused = 0;
    for (const auto& cell : list_->tableView()->visibleCells()) {
        const auto kept = backgrounds.find(cell.get());
        // A cell made during the scroll has no earlier background to compare.
        if (kept == backgrounds.end()) continue;
        ++reused;
        EXPECT_EQ(cell->selectedBackgroundView().get(), kept->second);
        EXPECT_EQ(cell->selectedBackgroundView()->backgroundColor(),
                  ui::TableViewCell::defaultSelectedBackgroundColor());
    }
    // Without this the loop would pass even if no cell had been reused.
    EXPECT_GT(reused, 0);
    harness().tap("list.tableView.row.0.258.favoriteButton");
    EXPECT_EQ(ZKXDataProvider::allFavoriteRadios().size(), 1U);
    EXPECT_EQ(ZKXDataProvider::allFavoriteRadios().front()->title(), "Café 260");
    // The button is looked up again after the tap, so the image is that of the row as it is now
    // drawn.
    EXPECT_EQ(harness().viewAs<ui::Button>("list.tableView.row.0.258.favoriteButton")->image().name(),
              ZKIMenuItemCell::kSelectedFavoriteImage);

    // The hash is dropped and the accent ignored, so names containing "cafe 2" match: 20, 200 and
    // 210 to 260, eight in all. "Café 120" does not, because a 1 follows the space.
    harness().type("list.searchBar", "#café 2");
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Café 20", "Café 200", "Café 210", "Café 220",
                                                      "Café 230", "Café 240", "Café 250", "Café 260"}));
    // Row 6 of the filtered list is Café 250, so the playlist is that one and Café 260.
    tapRow(6);
    ASSERT_EQ(main_->operations(), std::vector<std::string>{"playlistSelected"});
    const auto& objects = main_->calls().front().objects;
    ASSERT_EQ(objects.size(), 2U);
    EXPECT_EQ(objects[0]->title(), "Café 250");
    // Ids count up from the first station's, so the 260th station has the first id plus 259.
    EXPECT_EQ(objects[1]->objectID(), screenstest::kLongCountryFirstStation + 259);
}

TEST_F(ZKIListViewControllerTest, ABranchRowGoesToTheMainContentOrDownThePhonesStack) {
    const auto radios = std::make_shared<PendingItem>("Radios");
    const auto popular = std::make_shared<PendingItem>("Most popular");
    const auto stack =
        ZKIListNavigationController_iPhone::initNavigationControllerWithListViewController(list_);
    // Where the scene put the back button.
    const double restingLeading =
        harness().constraint(ZKIListViewController::kBackButtonLeadingIdentifier)->constant();
    // At the first level the back button belongs outside the screen. The resting position is read
    // before this, because moving it out changes the same constraint.
    list_->animateTopButtonOut();
    stack->openListMenuItem(radios);
    harness().advance(ui::TableView::kRowAnimationDuration);
    radios->answer({popular, ZKIMenuItem::menuItemWithName("Search by Genre")});
    harness().settle();

    // A main content that opens sub-lists takes the row.
    tapRow(0);
    // This main content offers to open sub-lists, so the row goes to it and the list keeps showing
    // its own item.
    ASSERT_EQ(main_->operations(), std::vector<std::string>{"menuItemSelected"});
    EXPECT_EQ(main_->calls().front().menuItem, popular);
    EXPECT_EQ(main_->calls().front().list, list_);
    EXPECT_EQ(list_->menuItem(), radios);

    // One that does not: the row's arrow flies to the back button while the rows go; then the stack
    // opens the row's item in this screen and the arrow turns into the back button.
    main_ = std::make_shared<FakeMainViewController>(FakeMainViewController::Selectors{});
    list_->setContentDelegate(main_);
    // Held from before the tap, because the row it sits in leaves the table and could not be found
    // by its id afterwards.
    const auto arrow = harness().viewAs<ui::ImageView>("list.tableView.row.0.0.disclosureButton");
    const auto leading = harness().constraint(ZKIListViewController::kBackButtonLeadingIdentifier);
    // A negative leading shows that the button really starts outside, so the return to its resting
    // place below means something.
    ASSERT_LT(leading->constant(), 0);
    tapRow(0);
    EXPECT_TRUE(main_->calls().empty());
    // The rows are dropped at the tap, while the stack still has its old item.
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(arrow->backgroundColor(), ui::Color::white());
    const auto snapshot = harness().viewAs<ui::ImageView>("list.snapshot");
    // The flying arrow is a copy of the same size, rounded into a circle by a radius of half its
    // width.
    EXPECT_EQ(snapshot->frame().size, arrow->frame().size);
    EXPECT_EQ(snapshot->layer().cornerRadius(), snapshot->frame().size.width / 2);
    // The button's place is set at once, though the button is still hidden: the arrow needs the
    // final spot as its target.
    EXPECT_EQ(leading->constant(), restingLeading);
    EXPECT_EQ(list_->subTitleLabel()->alpha(), 0);
    EXPECT_EQ(list_->menuItem(), radios) << "not before the rows have gone";
    harness().advance(ZKIListViewController::kOptionSelectionDuration);
    // The arrow and the button lie in different parent views, so the button's centre is converted
    // to the list's view before the two are compared.
    EXPECT_EQ(snapshot->center(),
              harness()
                  .view("list.backButton")
                  ->convert(harness().view("list.backButton")->bounds().center(), list_->view().get()));
    // Advances by what is left of the row animation, so that the two steps together make exactly
    // its length. The item opens at that point and not earlier.
    harness().advance(ui::TableView::kRowAnimationDuration - ZKIListViewController::kOptionSelectionDuration);
    EXPECT_EQ(list_->menuItem(), popular);
    EXPECT_EQ(stack->navigationStack().size(), 2U);
    EXPECT_TRUE(loading());
    // Turning half a turn in perspective, in front.
    EXPECT_EQ(snapshot->layer().transform(),
              (ui::LayerTransform{.rotateY = std::numbers::pi,
                                  .m34 = ZKIListViewController::kSnapshotPerspective,
                                  .zPosition = ZKIListViewController::kSnapshotDepth}));
    const auto button = harness().viewAs<ui::Button>("list.backButton");
    // The arrow ends up turned by half a turn, which shows it mirrored. The button carries the
    // mirrored image so that the swap at the end cannot be seen.
    EXPECT_EQ(button->image(), Transformations::invertedImage(snapshot->image()));
    EXPECT_TRUE(button->image().isMirrored());
    EXPECT_EQ(button->layer().cornerRadius(), button->frame().size.width / 2);
    EXPECT_EQ(button->layer().borderWidth(), 1);
    EXPECT_EQ(button->layer().borderColor(), OrbelinColors::mainGrayColor());
    EXPECT_EQ(button->backgroundColor(), ui::Color::white());
    // Still hidden, as the turning arrow lies over the same place; showing both would draw the
    // button twice.
    EXPECT_TRUE(button->isHidden());
    harness().advance(ZKIListViewController::kOptionSelectionDuration);
    // The end state: the arrow has turned and gone, the back button shows, the subtitle is back.
    EXPECT_FALSE(snapshot->superview());
    EXPECT_EQ(snapshot->alpha(), 0);
    EXPECT_FALSE(button->isHidden());
    EXPECT_TRUE(list_->isTopButtonIn());
    EXPECT_EQ(list_->subTitleLabel()->alpha(), 1);
    EXPECT_EQ(leading->constant(), restingLeading);
    // The new item went through its own reload animation, so its load begins after that has ended.
    harness().advance(ui::TableView::kRowAnimationDuration);
    ASSERT_EQ(popular->loads.size(), 1U);
    popular->answer({stationItem(7, "Fixture FM")});

    // Back reopens the first item, whose answer is awaited again, and the button slides out.
    harness().tap("list.backButton");
    // The first item is opened again at once and its rows are loaded anew, not kept from before.
    EXPECT_EQ(list_->menuItem(), radios);
    EXPECT_FALSE(list_->isTopButtonIn());
    // Out means shifted left by the resting distance plus the button's width. A resting distance
    // of 8 and a width of 40 would give -48, which puts the right edge on the border of the
    // screen.
    EXPECT_EQ(leading->constant(), -(restingLeading + ZKIListViewController::kBackButtonSize));
    EXPECT_FALSE(button->isHidden()) << "hidden once out";
    // The button is hidden when the slide ends, since hiding it earlier would cut the movement
    // short.
    harness().advance(ZKIListViewController::kTopButtonOutDuration);
    EXPECT_TRUE(button->isHidden());
    harness().advance(ui::TableView::kRowAnimationDuration);
    ASSERT_EQ(radios->loads.size(), 2U);
    // The item left behind answers late. Its load is outdated, so the table stays empty until the
    // first item's second load is answered.
    popular->answer({stationItem(8, "Late FM")});
    EXPECT_EQ(rows(), 0);
    radios->answer({popular});
    EXPECT_EQ(shownNames(), std::vector<std::string>{"Most popular"});
    // One item is stacked, so this press changes nothing.
    list_->backButton();
    EXPECT_EQ(stack->navigationStack().size(), 1U);
}

TEST_F(ZKIListViewControllerTest, TheNearMeRowWithoutAPositionOnlyWarns) {
    const auto radios = std::make_shared<PendingItem>("Radios");
    const auto stack =
        ZKIListNavigationController_iPhone::initNavigationControllerWithListViewController(list_);
    // With no selectors offered, the row is handled by the list and the phone's stack, which is
    // the path that checks for a position.
    main_ = std::make_shared<FakeMainViewController>(FakeMainViewController::Selectors{});
    list_->setContentDelegate(main_);
    stack->openListMenuItem(radios);
    harness().advance(ui::TableView::kRowAnimationDuration);
    // The real near-me item is used here, because the list treats this row differently from other
    // branches.
    radios->answer({std::make_shared<ZKINearRadiosMenuItem>()});
    harness().settle();

    tapRow(0);
    auto alert = harness().alert();
    EXPECT_EQ(alert.view().title(), "");
    EXPECT_EQ(alert.view().message(), ui::L("warning_location"));
    EXPECT_NE(alert.view().message(), "warning_location") << "the key has its text";
    ASSERT_EQ(alert.view().numberOfButtons(), 1);
    EXPECT_EQ(alert.view().buttonTitle(0), "Ok");
    alert.tap(0);
    // After the alert the list stands as before: same item, one level, its row still there. The
    // check for a position comes before the rows are animated away.
    EXPECT_EQ(list_->menuItem(), radios);
    EXPECT_EQ(stack->navigationStack().size(), 1U);
    EXPECT_EQ(rows(), 1);
    // An empty index path means that the row has been deselected and can be tapped again.
    EXPECT_EQ(list_->tableView()->indexPathForSelectedRow(), std::nullopt) << "the row stays chosen";
    EXPECT_TRUE(main_->calls().empty());

    // With a position it opens, once the rows have gone.
    ZKXLocationManager::sharedManager().startUpdateLocation();
    // A position is delivered only once updates have been asked for, so the manager is started
    // first. The assertion makes sure that somebody received it.
    ASSERT_TRUE(locationProviders().deliver({{48.85, 2.35, 10}}));
    // The same row now goes the normal way and adds a second level to the stack.
    tapRow(0);
    harness().advance(ui::TableView::kRowAnimationDuration);
    EXPECT_EQ(stack->navigationStack().size(), 2U);
}

TEST_F(ZKIListViewControllerTest, AChartListEndsWithThePromotionRowWhichOpensTheStorePage) {
    const auto application = std::make_shared<ui::Application>();
    startApplication(nullptr, application);
    // Sends the application's URLs to the recorder of the test environment, so nothing leaves the
    // test.
    application->setURLOpener([this](const std::string& url) { return urlOpener().open(url).opened; });
    // Replaces the deployment settings until the end of the test. The page's address is read from
    // here, so the test can expect a made-up one.
    platform::DeploymentSettings::ScopedReplacementForTesting settings(
        nlohmann::json{{"product_site", {{"charts_app", "https://store.example/charts"}}}});
    const auto chart = std::make_shared<PendingItem>("Top 100");
    // This flag on the item is what adds the extra row after the answer's rows.
    chart->setRecommendKestarTops(true);
    open(chart);
    chart->answer({stationItem(1, "One"), stationItem(2, "Two")});
    harness().settle();
    // Two stations and the promotion row, which comes last and so has index 2.
    EXPECT_EQ(rows(), 3);
    ASSERT_TRUE(std::dynamic_pointer_cast<ZKITopDefaultCell>(list_->tableView()->cellForRow({0, 2})));
    // The promotion row has no item behind it in the answer. It must be caught before the tap is
    // taken for a station, hence no call to the main content.
    tapRow(2);
    EXPECT_TRUE(main_->calls().empty());
    ASSERT_EQ(urlOpener().opened().size(), 1U);
    EXPECT_EQ(urlOpener().opened().back().back(), "https://store.example/charts");
}

TEST_F(ZKIListViewControllerTest, TheFavouritesNotificationRedrawsTheRowsAndTogglesReachTheDelegate) {
    // Records both callbacks in one list, so their order is checked as well as their number.
    class Interaction : public ZKIListInteractionDelegate {
    public:
        void objectDidAddToFavorites() override { calls.push_back("add"); }
        void objectDidRemoveFromFavorites() override { calls.push_back("remove"); }
        std::vector<std::string> calls;
    };
    const auto interaction = std::make_shared<Interaction>();
    list_->setInteratitionDelegate(interaction);
    const auto item = std::make_shared<PendingItem>("Most popular");
    open(item);
    // Kept in a variable, since the test later asks the favourites manager about the same station.
    const auto fm = stationItem(1, "Alpha FM");
    item->answer({fm});
    harness().settle();
    const auto toggle = harness().viewAs<ui::Button>("list.tableView.row.0.0.favoriteButton");
    harness().tap(toggle);
    EXPECT_EQ(interaction->calls, std::vector<std::string>{"add"});
    // The item from stationItem is a streamable one, so the static cast is valid. The manager is
    // asked directly, so that the state is checked apart from the row's image.
    EXPECT_TRUE(ZKUFavoritesManager::sharedManager()->isFavorite(
        std::static_pointer_cast<ZKIStreamableMenuItem>(fm)->streamableObject()));
    // The row shows the new state once redrawn on the notification.
    EXPECT_EQ(harness().viewAs<ui::Button>("list.tableView.row.0.0.favoriteButton")->image().name(),
              ZKIMenuItemCell::kSelectedFavoriteImage);
    // Tapped by its id and not through the earlier pointer, since the redrawn row may have another
    // button. The same button now removes the station.
    harness().tap("list.tableView.row.0.0.favoriteButton");
    EXPECT_EQ(interaction->calls, (std::vector<std::string>{"add", "remove"}));
}

TEST_F(ZKIListViewControllerTest, TheBackButtonAsksTheStackAndHidesTheKeyboard) {
    const auto item = std::make_shared<PendingItem>("Radios", ZKIMenuItem::Filter::Shown);
    const auto stack =
        ZKIListNavigationController_iPhone::initNavigationControllerWithListViewController(list_);
    stack->openListMenuItem(item);
    harness().advance(ui::TableView::kRowAnimationDuration);
    item->answer(named({"A"}));
    // One item: the stack lets nothing through, the keyboard stays.
    harness().type("list.searchBar", "a");
    // The stack is asked first and refuses with one item, so the keyboard is left alone as well.
    list_->backButton();
    EXPECT_TRUE(list_->searchBar()->isFirstResponder());
    EXPECT_EQ(stack->navigationStack().size(), 1U);
    // Two: back to the first, without the keyboard.
    stack->openListMenuItem(std::make_shared<PendingItem>("Sub", ZKIMenuItem::Filter::Shown));
    // The stack allows the press here. The keyboard goes and the first item is opened again as the
    // same object.
    list_->backButton();
    EXPECT_FALSE(list_->searchBar()->isFirstResponder());
    EXPECT_EQ(list_->menuItem(), item);

    // Hiding the bar sets its height constraint to 0. The table is attached below it and so moves
    // up to the top of the view after layout.
    list_->hideTopBar();
    harness().settle();
    EXPECT_EQ(harness().constraint(ZKIListViewController::kTopBarHeightIdentifier)->constant(), 0);
    EXPECT_EQ(list_->tableView()->frame().minY(), 0);
}

}  // namespace
