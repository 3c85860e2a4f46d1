// The tablet's main screen as the shell starts it, in both orientations: the full player always open
// in its column at the right edge, its controls apart and within the margins at every width, the
// menu's rows where they stay when a panel opens, the home grid's cells and pages inside the grid; the
// player's title and heart for the title flight and the tip, and share in a popover below the
// player's middle that a new share replaces.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "app/AppScenes.h"
#include "app/navigation/tablet/ZKIMainViewController_iPad.h"
#include "app/player/ZKIGlobalPlayerViewController_iPad.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/ActivitySheet.h"
#include "platform/ui/controllers/Popover.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Window.h"
#include "screens/home/ZKIGridTabModel.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUFavoritesManager.h"
#include "tests/app/PlayerTestSupport.h"
#include "tests/support/app/ShellEnvironment.h"

namespace {

using Main = ZKIMainViewController_iPad;

class TabletMainScreenTest : public ::testing::TestWithParam<ui::Size>,
                             protected app::test::ShellEnvironment {
protected:
    TabletMainScreenTest() : ShellEnvironment(ui::Device::tablet(GetParam().width, GetParam().height)) {}

    // The application started with the tablet's storyboard and settled.
    std::shared_ptr<Main> launch() {
        main_ = std::dynamic_pointer_cast<Main>(launchApplication(app::mainStoryboardName()));
        harness().advance(1);
        player_ = std::dynamic_pointer_cast<ZKIGlobalPlayerViewController_iPad>(
            main_->globalPlayerViewController());
        return main_;
    }

    // The main screen's size, below the status bar.
    ui::Size mainSize() const { return {GetParam().width, GetParam().height - 20}; }

    std::shared_ptr<Main> main_;
    std::shared_ptr<ZKIGlobalPlayerViewController_iPad> player_;
};

INSTANTIATE_TEST_SUITE_P(Orientations, TabletMainScreenTest,
                         ::testing::Values(ui::Size{1024, 768}, ui::Size{768, 1024}), [](const auto& info) {
                             return info.param.width > info.param.height ? "Landscape" : "Portrait";
                         });

TEST_P(TabletMainScreenTest, TheFullPlayerStandsInItsColumnAndTheMenuAndTheGridKeepToTheirPlaces) {
    // Six stations of the catalogue in the favourites, for the home grid's tab.
    int favourites = 0;
    for (std::int64_t id = 1; id < 100 && favourites < 6; ++id) {
        if (const auto radio = ZKXDataProvider::radioWithID(id)) {
            ZKUFavoritesManager::sharedManager()->addToFavorite(radio, ZKUFavoritesManager::Synchronise::No);
            ++favourites;
        }
    }
    ASSERT_EQ(favourites, 6);
    ZKUDefaults::setTabModelKey(std::string(ZKIGridTabModel::kFavoritesKey));
    launch();
    const auto size = mainSize();

    // The player: always open, its play button on screen, in a column down the right edge.
    ASSERT_TRUE(player_);
    EXPECT_EQ(harness().view("main.playerContainer")->frame(),
              (ui::Rect{size.width - Main::kPlayerWidth, 0, Main::kPlayerWidth, size.height}));
    EXPECT_TRUE(harness().view("expandedPlayer.closeView")->isHidden());
    EXPECT_EQ(harness().constraint("expandedPlayer.closeViewHeightConstraint")->constant(), 0);
    const auto play = harness().view("expandedPlayer.playButton");
    EXPECT_FALSE(play->isHidden());
    const auto playAt = play->convert(play->bounds().origin, main_->view().get());
    EXPECT_GE(playAt.x, size.width - Main::kPlayerWidth);
    EXPECT_LE(playAt.y + play->bounds().size.height, size.height);
    EXPECT_EQ(harness().view("main.container")->frame().maxX(), size.width - Main::kPlayerWidth);

    // The menu spreads over the whole height, and its rows stay where they are when a panel opens.
    const auto rowFrames = [&] {
        std::vector<ui::Rect> frames;
        for (const char* row : {"0.0", "1.0", "1.1", "1.2", "1.3", "2.0"})
            frames.push_back(harness().view(std::string("main.menuTableView.row.") + row)->frame());
        return frames;
    };
    const auto closed = rowFrames();
    EXPECT_EQ(closed.front().minY(), 0);
    EXPECT_EQ(closed.back().maxY(), size.height);
    harness().tap("main.menuTableView.row.1.0");
    harness().advance(1);
    EXPECT_EQ(rowFrames(), closed);
    harness().tap("main.menuTableView.row.2.0");
    harness().advance(1);
    EXPECT_EQ(rowFrames(), closed);
    harness().tap("main.menuTableView.row.2.0");
    harness().advance(1);

    // The grid's cells lie inside the grid, and each page of the home, the copies of the pages beside
    // the shown one included, shows at the pages' width only.
    const auto grid = harness().view("home.FAVORITES.grid");
    const double gridWidth = grid->bounds().size.width;
    for (int item = 0; item < 6; ++item) {
        const auto cell = harness().view("home.FAVORITES.grid.item." + std::to_string(item));
        EXPECT_GE(cell->frame().minX(), 0) << item;
        EXPECT_LE(cell->frame().maxX(), gridWidth) << item;
    }
    const auto pages = harness().view("tabPager.pages");
    const double pageWidth = pages->bounds().size.width;
    EXPECT_EQ(pageWidth, size.width - Main::kMenuWidth - Main::kPlayerWidth);
    for (const auto& page : pages->subviews()) {
        EXPECT_EQ(page->frame().size.width, pageWidth);
        if (const auto copy = std::dynamic_pointer_cast<ui::ImageView>(page)) {
            EXPECT_EQ(copy->image().size().width, pageWidth);
            EXPECT_TRUE(copy->clipsToBounds());
        }
    }
}

TEST(TabletFullPlayer, ItsControlsStandApartWithinTheMarginsAtEveryWidth) {
    for (const auto& screen : {ui::Size{768, 1024}, ui::Size{1024, 768}, ui::Size{1280, 800}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(screen.width)) + " points wide");
        app::test::ShellEnvironment env(ui::Device::tablet(screen.width, screen.height));
        env.launchApplication(app::mainStoryboardName());
        env.harness().settle();
        const auto onScreen = [&](const char* outlet) {
            const auto view = env.harness().view(std::string("expandedPlayer.") + outlet);
            return view->convert(view->bounds(), nullptr);
        };
        const ui::Rect player = onScreen("controlView");
        EXPECT_EQ(player.maxX(), screen.width) << "the player's column ends at the window's edge";
        // From the leading edge: previous, play, next or scan, the equaliser.
        const ui::Rect row[] = {onScreen("prevView"), onScreen("playButton"), onScreen("scanView"),
                                onScreen("equalizerButton")};
        EXPECT_GE(row[0].minX() - player.minX(), 16);
        for (std::size_t i = 1; i < std::size(row); ++i) EXPECT_GE(row[i].minX() - row[i - 1].maxX(), 8) << i;
        EXPECT_GE(player.maxX() - row[3].maxX(), 16);
        // The play button stays in the middle, under the artwork.
        EXPECT_EQ(row[1].midX(), player.midX());
    }
}

TEST_P(TabletMainScreenTest, TheTitleFlightAndTheFavouritesTipUseTheFullPlayersTitleAndHeart) {
    launch();
    const auto title = harness().viewAs<ui::Label>("expandedPlayer.radioTitleLabel");
    EXPECT_EQ(player_->getTitleLabel(), title);
    EXPECT_EQ(main_->viewForAnchor(ZKITutorialDelegate::kTipFavoriteButton),
              harness().view("expandedPlayer.radioFavButton"));
    EXPECT_EQ(main_->playerTitleLabelOrigin(),
              title->superview()->convert(title->frame().origin, main_->view().get()));
    EXPECT_GE(main_->playerTitleLabelOrigin().x, mainSize().width - Main::kPlayerWidth);
    player_->hideTitleLabel();
    EXPECT_EQ(title->alpha(), 0);
    player_->showTitleLabel();
    EXPECT_EQ(title->alpha(), 1);
    EXPECT_EQ(ui::Point{}, player_->playerTitleLabelOriginFromView(nullptr));
}

TEST_P(TabletMainScreenTest, ShareShowsTheSheetInAPopoverBelowThePlayersMiddleAndANewShareReplacesIt) {
    launch();
    player_->updatePlayerWithObject(apptest::station(905, "Jazz FM"));
    harness().settle();
    harness().tap("expandedPlayer.radioShareButton");
    harness().advance(1);
    const auto sheet = std::dynamic_pointer_cast<ui::ActivitySheet>(player_->popOver());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(player_->presentedViewController(), sheet);
    // It points down at (half the width + 50, half the height + 200) of the player's view.
    const auto root = player_->view();
    const ui::Point spot =
        root->convertToScreen({root->bounds().size.width / 2 + 50, root->bounds().size.height / 2 + 200});
    const auto box = harness().view("popover")->frame();
    EXPECT_EQ(box.maxY(), spot.y - ui::Popover::kArrowLength);
    EXPECT_LE(box.minX(), spot.x);
    EXPECT_GE(box.maxX(), spot.x);
    EXPECT_TRUE(harness().view("activity.image.0"));

    // A new share while it shows: the first goes at once, the new one shows alone.
    const auto next = std::make_shared<ui::ActivitySheet>(std::vector<ui::ActivitySheet::Item>{"again"});
    player_->presentShareViewController(next);
    EXPECT_EQ(player_->popOver(), next);
    EXPECT_EQ(player_->presentedViewController(), next);
    EXPECT_FALSE(sheet->presentingViewController());
    harness().advance(1);
    EXPECT_EQ(harness().viewAs<ui::Label>("activity.text.0")->text(), "again");

    // Its "Done" closes it.
    harness().tap("activity.done");
    harness().advance(1);
    EXPECT_FALSE(player_->presentedViewController());
    EXPECT_FALSE(player_->popOver());
    EXPECT_THROW(harness().view("popover"), std::out_of_range);
}

}  // namespace
