// The list rows and states: the menu-item row's accessory by kind, the rank on chart rows only, the
// precedence of the row's image sources and the names that must not reach a file, the favourite
// toggle and its delegate; the promotion row; the network-error view and its nib.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTPodcastEpisode.h"
#include "ZKXDataProvider/entities/ENTTop.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/RunLoop.h"
#include "platform/storage/Paths.h"
#include "platform/text/URL.h"
#include "platform/ui/controllers/Nib.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "screens/lists/ZKILoadingTableViewCell.h"
#include "screens/lists/ZKIMenuItemCell.h"
#include "screens/lists/ZKINetworkErrorView.h"
#include "screens/lists/ZKISearchNoResultsCell.h"
#include "screens/lists/ZKITopDefaultCell.h"
#include "screens/menu/ZKIPodcastEpisodeMenuItem.h"
#include "screens/menu/ZKIPodcastMenuItem.h"
#include "screens/menu/ZKIRadioItem.h"
#include "screens/menu/ZKITopMenuItem.h"
#include "services/ZKUFavoritesManager.h"
#include "tests/support/PngHeader.h"
#include "tests/support/TestServer.h"
#include "tests/support/app/ScreensEnvironment.h"

namespace {

using Item = std::shared_ptr<ZKIMenuItem>;

// Brings up the screens environment for a phone and holds the two builders the row tests share:
// rowFor yields a fresh, configured row, and station yields a catalogue station stripped of its
// artwork address. gtest constructs the fixture anew for each test, so a test has to set up the
// favourites, images and delegates it needs by itself.
class ZKIMenuItemCellTest : public ::testing::Test, protected app::test::ScreensEnvironment {
protected:
    ZKIMenuItemCellTest() : ScreensEnvironment(ui::Device::phone(), app::test::Defaults::NotRegistered) {}

    // Loads a new row from the nib and configures it once, so nothing from an earlier item can be
    // on it. The row index counts from zero and shows only on chart rows, where 5 reads as "6".
    // Tests about reuse configure the returned row again themselves.
    static std::shared_ptr<ZKIMenuItemCell> rowFor(const Item& item, int row = 0) {
        auto cell = ZKIMenuItemCell::fromNib();
        cell->configureCellWithMenuItem(item, row);
        return cell;
    }
    // A station of the catalogue, without its artwork's address so that no row reaches the network.
    static std::shared_ptr<ENTRadio> station(std::size_t index = 0) {
        const auto radios = ZKXDataProvider::allRadios();
        // ASSERT_GT cannot stand here because the function returns a value. A catalogue that is
        // too short is recorded as a failure, and at() then throws instead of reading past the
        // end.
        EXPECT_GT(radios.size(), index);
        // The list holds shared pointers, so the station changed here is the very one returned on
        // the next line.
        radios.at(index)->setImageURL(std::nullopt);
        return radios.at(index);
    }
};

// A branch kind whose rows would carry a toggle, though it plays nothing.
class ToggledBranch : public ZKIMenuItem {
public:
    ToggledBranch() : ZKIMenuItem("Odd") {}
    // Claims the toggle while holding no object that could become a favourite. The accessory test
    // expects such a row to hide both arrow and toggle, so the accessory kind alone is not enough
    // to bring up the toggle.
    int accessoryKind() const override { return kFavoriteToggle; }
};

// Each of the six items is checked on a row of its own and on one row shared by all the cases. The
// shared row catches state that leaks: after the branch showed its arrow, the station that follows
// must hide the arrow and show the toggle.
TEST_F(ZKIMenuItemCellTest, TheAccessoryFollowsTheItemsKind) {
    const auto radio = station();
    const auto favoriteRadio = station(1);
    // Added before any row is made, because a row picks its toggle image while it is being
    // configured and does not follow later changes by itself.
    ZKUFavoritesManager::sharedManager()->addToFavorite(favoriteRadio, ZKUFavoritesManager::Synchronise::No);
    auto podcast = std::make_shared<ENTPodcast>();
    podcast->setObjectID(501);
    podcast->setTitle("The Show");
    auto episode = std::make_shared<ENTPodcastEpisode>();
    episode->setTitle("Episode 1");
    episode->setParentPodcast(podcast);

    struct Case {
        const char* name;
        Item item;
        bool arrow;
        bool toggle;
        // Left empty in the cases without a toggle, where the image is not compared.
        std::string toggleImage;
        std::shared_ptr<ENTStreamableObject> object;
    };
    const Case cases[] = {
        {"a branch", ZKIMenuItem::menuItemWithName("Search by Genre"), true, false, "", nullptr},
        {"a station", ZKIRadioItem::radioItemWithRadio(radio), false, true, "menu_unselected_favorite",
         radio},
        {"a favourite station", ZKIRadioItem::radioItemWithRadio(favoriteRadio), false, true,
         "menu_selected_favorite", favoriteRadio},
        {"a podcast", ZKIPodcastMenuItem::podcastMenuItemWithPodcastInfo(podcast), false, true,
         "menu_unselected_favorite", podcast},
        {"another kind with a toggle", std::make_shared<ToggledBranch>(), false, false, "", nullptr},
        {"an episode", ZKIPodcastEpisodeMenuItem::podcastEpisodeMenuItemWithPodcastInfo(episode), false,
         false, "", nullptr},
    };
    // One row reused for every item, as a list reuses it.
    const auto reused = ZKIMenuItemCell::fromNib();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list holds its own pointer to the fresh row, which keeps it alive through the inner
        // loop. Both rows then take the same reset and configuration, so a difference between them
        // can only come from earlier items.
        for (const auto& cell : {rowFor(c.item), reused}) {
            // The reset comes before the configuration, as it does in a list. For the shared row's
            // first case it runs on a row that has had no item yet, so it must cope with that too.
            cell->prepareForReuse();
            cell->configureCellWithMenuItem(c.item, 0);
            EXPECT_EQ(cell->disclosureButton()->isHidden(), !c.arrow);
            EXPECT_EQ(cell->favoriteButton()->isHidden(), !c.toggle);
            if (c.toggle) {
                EXPECT_EQ(cell->favoriteButton()->currentImage().name(), c.toggleImage);
            }
            // The row hands out an object just where it shows a toggle. The episode's row gives
            // null although its item was built from an episode, and the toggle action therefore
            // has nothing to act on there.
            EXPECT_EQ(cell->streamableObject(), c.object);
        }
    }
}

// The rank is the row index plus one, so index 5 gives "6". The label and its shadow are separate
// views which must agree in text and visibility, hence one loop over both.
TEST_F(ZKIMenuItemCellTest, OnlyChartSongRowsShowTheirRank) {
    auto song = std::make_shared<ENTTop>();
    song->setTitle("Song");
    song->setSubTitle("Artist");
    const auto chartRow = rowFor(ZKITopMenuItem::topMenuItemWithMusicContent(song), 5);
    for (const auto& label : {chartRow->numberLabel(), chartRow->numberShadow()}) {
        EXPECT_FALSE(label->isHidden());
        EXPECT_EQ(label->text(), "6");
    }
    EXPECT_EQ(chartRow->itemName()->text(), "Song");
    EXPECT_EQ(chartRow->itemSubTitle()->text(), "Artist");

    // The same row given a station hides the rank.
    chartRow->configureCellWithMenuItem(ZKIRadioItem::radioItemWithRadio(station()), 5);
    // The index is still 5 here, so it is the kind of item that hides the rank and not the number
    // passed in.
    EXPECT_TRUE(chartRow->numberLabel()->isHidden());
    EXPECT_TRUE(chartRow->numberShadow()->isHidden());
}

// A row looks at the image name first, then at the address. A name that leads to no usable image
// ends in the placeholder. With neither source, a station still gets the placeholder and its
// titles, while a branch drops image and titles and shows its name in noImageLabel. Every case
// runs on a fresh row, so the cases do not depend on their order.
TEST_F(ZKIMenuItemCellTest, TheImageNameWinsOverTheAddressWhichWinsOverThePlaceholder) {
    // A PNG among the application's documents, and one outside its folders.
    const auto documents = platform::Paths::documents();
    // An ofstream does not create missing folders; without this step the writes below would fail
    // silently and the file cases would test nothing but missing files.
    std::filesystem::create_directories(documents / "art");
    // The size of 40 by 30 written into this header is the size expected of the file image in the
    // table below.
    const auto png = zkxtest::pngHeaderOf(40, 30);
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before a row reads it. Binary mode matters because a PNG signature contains
    // line-end bytes that a text mode may rewrite.
    std::ofstream(documents / "art" / "cover.png", std::ios::binary) << png;
    std::ofstream(documents / "art" / "notes.png") << "not an image";
    // Lies beside the home folder and gets the same PNG bytes as cover.png, so only its place can
    // be the reason for refusing it. The case with '..' aims at this file too, climbing out of
    // art, out of documents and out of the folder above that.
    const auto outside = home().parent_path() / "outside.png";
    std::ofstream(outside, std::ios::binary) << png;
    const auto fileURL = [](const std::filesystem::path& path) {
        return platform::URL::fileURLWithPath(path.string(), false).absoluteString();
    };
    const auto placeholder = ui::ImageCatalog::named(ZKIMenuItemCell::kPlaceholderImage);
    // Stops the test early: an empty placeholder would equal the image of a row that shows
    // nothing, and the many cases expecting the placeholder would lose their meaning.
    ASSERT_TRUE(placeholder);

    // The playable flag chooses between a station's item and a plain branch. The titles flag
    // chooses the expected layout: image and titles together, or noImageLabel alone.
    struct Case {
        const char* name;
        bool playable;
        std::optional<std::string> imageName;
        std::optional<std::string> address;
        ui::Image image;
        bool titles;
    };
    // The file case expects the canonical path, so that a home folder reached through a link still
    // compares equal. In the cases that carry both a name and an address, the expected image is
    // the one of the name.
    const Case cases[] = {
        {"a branch without images", false, std::nullopt, std::nullopt, ui::Image(), false},
        {"empty texts count as none", false, "", "", ui::Image(), false},
        {"a station without artwork", true, std::nullopt, std::nullopt, placeholder, true},
        {"a resource image", false, "mainMenuRadio", std::nullopt, ui::ImageCatalog::named("mainMenuRadio"),
         true},
        {"a flag by its code", false, "us", "https://img.example/us.png", ui::ImageCatalog::named("us"),
         true},
        {"the name wins over the address", true, "mainMenuTops", "http://127.0.0.1:9/a.png",
         ui::ImageCatalog::named("mainMenuTops"), true},
        {"an address shows the placeholder while it loads", false, std::nullopt, "http://127.0.0.1:9/a.png",
         placeholder, true},
        {"an application file", false, fileURL(documents / "art" / "cover.png"), std::nullopt,
         ui::Image::file(std::filesystem::canonical(documents / "art" / "cover.png").string(), {40, 30}),
         true},
        {"a file outside the application's folders", false, fileURL(outside), std::nullopt, placeholder,
         true},
        {"a file reached with '..'", false,
         "file://" + (documents / "art" / ".." / ".." / ".." / "outside.png").string(), std::nullopt,
         placeholder, true},
        {"an application file that is no image", false, fileURL(documents / "art" / "notes.png"),
         std::nullopt, placeholder, true},
        {"a missing file", false, fileURL(documents / "art" / "gone.png"), std::nullopt, placeholder, true},
        {"a relative path", false, "../images/main_menu_radio", std::nullopt, placeholder, true},
        {"a path", false, "images/main_menu_radio", std::nullopt, placeholder, true},
        {"an absolute path", false, outside.string(), std::nullopt, placeholder, true},
        {"a name with blanks", false, "main menu radio", std::nullopt, placeholder, true},
        {"an unknown name", false, "noSuchImage", std::nullopt, placeholder, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Item item;
        if (c.playable) {
            auto radio = std::make_shared<ENTRadio>();
            radio->setTitle(std::string("Jazz FM"));
            radio->setCityAndFrequency_aux("London 102.2");
            item = ZKIRadioItem::radioItemWithRadio(radio);
            // A station's item takes its address from the station's artwork. Clearing it leaves
            // the columns of the case as the only image sources.
            item->setMenuItemImageResourceURL(std::nullopt);
        } else {
            item = ZKIMenuItem::menuItemWithName("Jazz FM");
        }
        // Set even when the case has no name, while the address is only set when there is one; the
        // item therefore holds exactly what the case lists.
        item->setMenuItemImageResourceName(c.imageName);
        if (c.address) item->setMenuItemImageResourceURL(c.address);
        const auto cell = rowFor(item);
        // Compared straight after configuring, with no turn of the run loop in between. That is
        // why a case with an address sees the placeholder and not the outcome of its load.
        EXPECT_EQ(cell->itemImage()->image(), c.image);
        EXPECT_EQ(cell->itemImage()->isHidden(), !c.titles);
        EXPECT_EQ(cell->itemName()->isHidden(), !c.titles);
        EXPECT_EQ(cell->titlesView()->isHidden(), !c.titles);
        // The reverse of the three checks above: noImageLabel and the titles are never visible
        // together, and one of the two is always there.
        EXPECT_EQ(cell->noImageLabel()->isHidden(), c.titles);
        // The name must be in whichever label is visible, so a branch without an image still tells
        // the user what it opens.
        EXPECT_EQ(c.titles ? cell->itemName()->text() : cell->noImageLabel()->text(), "Jazz FM");
        if (c.playable) {
            EXPECT_EQ(cell->itemSubTitle()->text(), "London 102.2");
        }
    }
}

// Two loads are followed: one that may land on its row, and one whose row has moved on to another
// item before the answer is complete.
TEST_F(ZKIMenuItemCellTest, AnAddressLoadsOverThePlaceholderAndALoadForAnEarlierItemNeverLands) {
    zkxtest::TestServer server;
    server.on("GET", "/art.png",
              zkxtest::Answer{.contentType = "image/png", .body = zkxtest::pngHeaderOf(64, 64)});
    // Sent 16 bytes at a time with 50 ms between the pieces, so the answer is still on its way
    // when the row receives its next item.
    server.on("GET", "/slow.png",
              zkxtest::Answer{.contentType = "image/png",
                              .body = zkxtest::pngHeaderOf(64, 64),
                              .trickleBytes = 16,
                              .trickleInterval = std::chrono::milliseconds(50)});
    // Turns the run loop until the image comes from a load or five scaled seconds have passed. The
    // source is read once more at the end, so a timeout comes back as false and does not hang the
    // test.
    const auto loadedInto = [](const std::shared_ptr<ZKIMenuItemCell>& cell) {
        platform::RunLoop::runUntil(
            [&] { return cell->itemImage()->image().source() == ui::Image::Source::Loaded; },
            platform::RunLoop::scaledTimeout(std::chrono::seconds(5)));
        return cell->itemImage()->image().source() == ui::Image::Source::Loaded;
    };

    auto artwork = ZKIMenuItem::menuItemWithName("Jazz FM");
    artwork->setMenuItemImageResourceURL(server.url("/art.png"));
    // The row exists only as a temporary here, but a temporary lives to the end of the full
    // expression, so it is still there while the load runs.
    EXPECT_TRUE(loadedInto(rowFor(artwork)));

    // The same row given an item with an image name before the slow artwork arrived keeps the name's.
    auto slow = ZKIMenuItem::menuItemWithName("Slow FM");
    slow->setMenuItemImageResourceURL(server.url("/slow.png"));
    const auto cell = rowFor(slow);
    auto named = ZKIMenuItem::menuItemWithName("Radios");
    named->setMenuItemImageResourceName(std::string("mainMenuRadio"));
    // Configured again without a reset in between: giving the row a new item must by itself be
    // enough to shut out the earlier load.
    cell->configureCellWithMenuItem(named, 0);
    // Once the slow answer is in and the loader is done with it.
    ASSERT_TRUE(server.waitForRequests(2, platform::RunLoop::scaledTimeout(std::chrono::seconds(5))));
    // The request having reached the server is not enough, since its body still trickles in. Only
    // an idle loop shows that the late answer had its chance to land; checking earlier would pass
    // too easily.
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    EXPECT_EQ(cell->itemImage()->image(), ui::ImageCatalog::named("mainMenuRadio"));
}

TEST_F(ZKIMenuItemCellTest, AReusedRowForgetsItsImage) {
    auto item = ZKIMenuItem::menuItemWithName("Radios");
    item->setMenuItemImageResourceName(std::string("mainMenuRadio"));
    const auto cell = rowFor(item);
    // Makes sure there is an image to forget. Otherwise the last check would also pass for a row
    // that never had one.
    ASSERT_TRUE(cell->itemImage()->image());
    cell->prepareForReuse();
    EXPECT_FALSE(cell->itemImage()->image());
}

// A delegate that implements the operations it is told to.
class RowDelegate : public ZKIMenuItemCellDelegate {
public:
    explicit RowDelegate(bool implements) : implements_(implements) {}
    void objectDidAddToFavorites() override { heard.emplace_back("add"); }
    void objectDidRemoveFromFavorites() override { heard.emplace_back("remove"); }
    // Gives the same answer for whichever selector is asked about. The row has to ask before it
    // calls, since both operations are implemented here and would be recorded.
    bool respondsToSelector(std::string_view) const override { return implements_; }
    // Kept in order of arrival and compared as a whole, so a doubled, missing or swapped call
    // fails the test.
    std::vector<std::string> heard;

private:
    bool implements_;
};

// Follows one station through add, remove and add again. At each step it checks the favourites
// store, the delegate and the notification, which are told independently of one another.
TEST_F(ZKIMenuItemCellTest, TheToggleAddsOrRemovesTheFavouriteAndTellsADelegateThatListens) {
    const auto radio = station();
    const auto favorites = ZKUFavoritesManager::sharedManager();
    int notifications = 0;
    // The callback holds a reference to the local counter, so the observer has to be removed
    // before the test returns.
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        ZKUFavoritesManager::kFavoriteNotification, [&notifications](const auto&) { ++notifications; });

    const auto cell = rowFor(ZKIRadioItem::radioItemWithRadio(radio));
    const auto listening = std::make_shared<RowDelegate>(true);
    cell->setDelegate(listening);
    harness().window()->addSubview(cell);
    cell->setFrame({0, 100, 375, ZKIMenuItemCell::kRowHeight});
    // Gives the row's outlets names beginning with "row", which is how the tap below finds the
    // button as "row.favoriteButton".
    cell->nameOutlets("row");
    // Laid out before the finger comes.
    harness().settle();
    // The first change comes through a real tap and the next ones through the action itself, so
    // the wiring of the button is covered as well as what the action does.
    harness().tap("row.favoriteButton");
    EXPECT_TRUE(favorites->isFavorite(radio));
    // The toggle's image waits for the list's redraw.
    EXPECT_EQ(cell->favoriteButton()->currentImage().name(), ZKIMenuItemCell::kUnselectedFavoriteImage);
    cell->favoriteButtonAction();
    EXPECT_FALSE(favorites->isFavorite(radio));
    EXPECT_EQ(listening->heard, (std::vector<std::string>{"add", "remove"}));
    // One notification for each change: the add and the remove.
    EXPECT_EQ(notifications, 2);

    // A delegate that implements neither hears nothing; the favourites change all the same.
    const auto deaf = std::make_shared<RowDelegate>(false);
    cell->setDelegate(deaf);
    cell->favoriteButtonAction();
    EXPECT_TRUE(favorites->isFavorite(radio));
    EXPECT_TRUE(deaf->heard.empty());

    // A row without a toggle changes nothing.
    cell->configureCellWithMenuItem(ZKIMenuItem::menuItemWithName("Search by Genre"), 0);
    cell->favoriteButtonAction();
    // The station became a favourite in the step before. It stays one and the count stays at 3,
    // for add, remove and add, so the action on a branch neither removes the earlier item's
    // station nor posts anything.
    EXPECT_TRUE(favorites->isFavorite(radio));
    EXPECT_EQ(notifications, 3);
    platform::NotificationCenter::defaultCenter().removeObserver(observer);
}

// Stands outside the fixture because the layout direction belongs to the device, and the fixture
// has already started its environment with a fixed one.
TEST(ZKIMenuItemCellLayoutTest, RightToLeftTheArrowIsMirrored) {
    for (const auto direction : {ui::LayoutDirection::LeftToRight, ui::LayoutDirection::RightToLeft}) {
        auto device = ui::Device::phone();
        device.layoutDirection = direction;
        // Built inside the loop, so each direction has its own environment, torn down before the
        // next one starts.
        app::test::AppEnvironment env(device);
        // The image is copied out of the row, which is gone by the end of this statement.
        const auto arrow = ZKIMenuItemCell::fromNib()->disclosureButton()->image();
        EXPECT_EQ(arrow.name(), ZKIMenuItemCell::kDisclosureImage);
        EXPECT_EQ(arrow.isMirrored(), direction == ui::LayoutDirection::RightToLeft);
    }
}

TEST_F(ZKIMenuItemCellTest, ThePromotionRowInvitesToTheChartApp) {
    const auto cell = ui::Nib::loadLast<ZKITopDefaultCell>(ZKITopDefaultCell::kNibName);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->backgroundColor(), ui::Color::clear());
    // Zero lines means no limit, so a longer translation wraps instead of being cut off.
    EXPECT_EQ(cell->messageLabel()->numberOfLines(), 0);
    EXPECT_EQ(cell->messageLabel()->text(), "Like to discover top selling music? Get our app for that");
}

TEST_F(ZKIMenuItemCellTest, TheNoResultsRowSaysSoAndInvitesASuggestion) {
    const auto cell = ui::Nib::loadLast<ZKISearchNoResultsCell>(ZKISearchNoResultsCell::kNibName);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->noRadiosLabel()->text(), "No radios with this name");
    EXPECT_EQ(cell->tapLabel()->text(), "Tap to add a new radio suggestion");
    // Both labels may wrap freely, for the same reason as on the promotion row.
    EXPECT_EQ(cell->noRadiosLabel()->numberOfLines(), 0);
    EXPECT_EQ(cell->tapLabel()->numberOfLines(), 0);
}

TEST_F(ZKIMenuItemCellTest, TheLoadingRowSpinsFromItsLoadAndAgainAtEveryReuse) {
    auto table = std::make_shared<ui::TableView>(ui::Rect{0, 0, 320, 200});
    table->registerNib(ZKILoadingTableViewCell::kNibName, "loading");
    // Taken from the table and not straight from the nib, so the row comes about as it does in a
    // list. The spinner must already turn at this point, with no further call from the list.
    const auto first = std::dynamic_pointer_cast<ZKILoadingTableViewCell>(table->dequeue("loading", {0, 0}));
    ASSERT_TRUE(first);
    const auto spinner = first->loadingIndicator();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isHidden());

    first->hiddenLoading();
    EXPECT_TRUE(spinner->isHidden());
    // A row that was told to hide its spinner may be handed out again. The reset has to show and
    // start it anew, or the list would have a blank loading row.
    first->prepareForReuse();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isHidden());
}

class ErrorDelegate : public ZKINetworkErrorProtocol {
public:
    void networkErrorViewTapped() override { ++taps; }
    int taps = 0;
};

// Covers the tap first and then how customView finds its view: it takes the last view of the nib
// and gives nothing if that view is of another kind.
TEST_F(ZKIMenuItemCellTest, ATapOnTheNetworkErrorViewTellsItsDelegate) {
    const auto view = ZKINetworkErrorView::customView();
    ASSERT_TRUE(view);
    const auto delegate = std::make_shared<ErrorDelegate>();
    view->setDelegate(delegate);
    view->setFrame(harness().window()->bounds());
    harness().window()->addSubview(view);
    view->networkErrorLabel()->setText("Network Error");
    view->tapLabel()->setText("Tap to retry");
    // The finger lands on a label inside the view and the delegate still hears of it exactly once,
    // so the label must not keep the tap to itself.
    harness().tap("networkError.networkErrorLabel");
    EXPECT_EQ(delegate->taps, 1);

    // A nib whose last view is another kind gives none.
    ui::Nib::registerNib(ZKINetworkErrorView::kNibName, [](ui::Responder*) {
        // The right kind comes first and a plain view last, which shows that the last view decides
        // and that the others are not searched.
        return std::vector<std::shared_ptr<ui::View>>{std::make_shared<ZKINetworkErrorView>(),
                                                      std::make_shared<ui::View>()};
    });
    EXPECT_FALSE(ZKINetworkErrorView::customView());
    // The nib's registration outlives this test's objects. Putting the real one back keeps later
    // tests from getting the two views above.
    ZKINetworkErrorView::registerScenes();
    EXPECT_TRUE(ZKINetworkErrorView::customView());
}

}  // namespace
