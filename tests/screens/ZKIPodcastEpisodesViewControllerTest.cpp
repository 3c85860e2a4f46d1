// The podcast-episodes pop-up: its sheet's size on a phone and a tablet, its list of the podcast's
// episodes (from a loopback server) played through the main delegate, the completion run as the
// sheet starts to close after a play and never after the close button, and a podcast without an
// identifier, which loads nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/controllers/FormSheet.h"
#include "screens/lists/ZKIPodcastEpisodesViewController.h"
#include "tests/screens/ScreensTestData.h"
#include "tests/support/TestServer.h"
#include "tests/support/WebServiceTestSupport.h"
#include "tests/support/app/FakeMainViewController.h"
#include "tests/support/app/ScreensEnvironment.h"

namespace {

using namespace std::chrono_literals;
using app::test::FakeMainViewController;

using screenstest::kEpisodesPath;

// Builds the show for the tests. With nullopt the identifier is never set, while the title is set
// either way, so an empty pop-up title can only come from the missing identifier and not from a
// missing title.
std::shared_ptr<ENTPodcast> podcast(std::optional<std::int64_t> id) {
    auto show = std::make_shared<ENTPodcast>();
    if (id) show->setObjectID(*id);
    show->setTitle("The Show");
    return show;
}

class ZKIPodcastEpisodesViewControllerTest : public ::testing::Test, protected app::test::ScreensEnvironment {
protected:
    explicit ZKIPodcastEpisodesViewControllerTest(ui::Device device = ui::Device::phone(375, 667))
        : ScreensEnvironment(device) {
        // The window needs a root before open() runs: the phone test reads the root view's bounds
        // to work out the expected sheet size.
        harness().window()->setRootViewController(std::make_shared<ui::ViewController>());
        harness().settle();
        // Two episodes, so tests that wait for the list pass 2 to waitForRows(); the order here is
        // the row order, with "Second" at index 1.
        server_.on("GET", kEpisodesPath, zkxtest::Answer::json(R"({"episodes":[
            {"id":11,"title":"Pilot","media_url":"https://cdn.test/1.mp3"},
            {"id":12,"title":"Second","media_url":"https://cdn.test/2.mp3"}]})"));
    }
    // Presented sheets are kept in a static list that outlives one test, and some tests end with
    // theirs still open. This body runs before the members are destroyed, so completed_ and main_
    // still exist while the sheets are dismissed.
    ~ZKIPodcastEpisodesViewControllerTest() override { ui::FormSheet::dismissAll(); }

    // Opens the pop-up and returns its content, or null if the sheet holds another type of
    // controller. The completion captures the fixture and only counts its runs.
    std::shared_ptr<ZKIPodcastEpisodesViewController> open(std::optional<std::int64_t> id) {
        sheet_ = ZKIPodcastEpisodesViewController::openPopupWithPodcast(podcast(id), main_,
                                                                        [this] { ++completed_; });
        // Carries the sheet through its opening animation, so tests start from a fully shown
        // sheet.
        harness().advance(ui::FormSheet::kAnimationDuration);
        return std::dynamic_pointer_cast<ZKIPodcastEpisodesViewController>(sheet_->content());
    }
    // Lets the list's load start and waits for its rows.
    void waitForRows(int rows) {
        harness().advance(ui::TableView::kRowAnimationDuration);
        // Looks the table up again on each poll instead of holding on to one view.
        const auto list = [&] { return harness().viewAs<ui::TableView>("list.tableView"); };
        // An EXPECT, so a timeout is recorded as a failure but the test carries on to its own
        // checks.
        EXPECT_TRUE(platform::RunLoop::runUntil([&] { return list()->numberOfRows(0) == rows; },
                                                platform::RunLoop::scaledTimeout(20s)));
        harness().settle();
    }

    // The server is declared before the service that takes it, so it is built first and destroyed
    // last.
    zkxtest::TestServer server_{zkxtest::TestServer::Scheme::Https};
    zkxtest::ScopedWebService service_{server_};
    std::shared_ptr<FakeMainViewController> main_ = std::make_shared<FakeMainViewController>();
    std::shared_ptr<ui::FormSheet> sheet_;
    // A count rather than a flag, so that a second run of the completion would show up.
    int completed_ = 0;
};

class ZKIPodcastEpisodesViewControllerTabletTest : public ZKIPodcastEpisodesViewControllerTest {
protected:
    // The device has to go through the constructor chain, because ScreensEnvironment is built with
    // it before any fixture body runs.
    ZKIPodcastEpisodesViewControllerTabletTest()
        : ZKIPodcastEpisodesViewControllerTest(ui::Device::tablet()) {}
};

TEST_F(ZKIPodcastEpisodesViewControllerTest, OnAPhoneTheSheetIsTheRootsWidthAndNineTenthsOfItsHeight) {
    const auto popup = open(501);
    const auto root = harness().window()->rootViewController()->view()->bounds().size;
    // The expected size is taken from the live root view. If the root fills the 375 by 667 window,
    // that is 375 by 600.3.
    EXPECT_EQ(sheet_->presentedFormSheetSize, (ui::Size{root.width, root.height * 0.9}));
    EXPECT_TRUE(sheet_->isPresented());
    EXPECT_EQ(popup->titleLabel()->text(), "Episodes for The Show");
    const auto list = popup->listViewController();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->contentDelegate(), main_);
    EXPECT_FALSE(list->animateTitleLabel());
    EXPECT_TRUE(harness().view("list.topView")->isHidden());
    EXPECT_EQ(popup->podcastMenuItem()->podcast()->objectID(), 501);
    EXPECT_EQ(harness().view("podcastEpisodes.topView")->layer().shadow().opacity, 0.8);
    waitForRows(2);
    // Counted after the rows are in, so a second load started while the list was filling would be
    // caught.
    EXPECT_EQ(server_.requestsTo(kEpisodesPath).size(), 1U);
}

TEST_F(ZKIPodcastEpisodesViewControllerTabletTest, OnATabletTheSheetIs320By600) {
    open(501);
    EXPECT_EQ(sheet_->presentedFormSheetSize, (ui::Size{320, 600}));
    waitForRows(2);
}

TEST_F(ZKIPodcastEpisodesViewControllerTest, PlayingAnEpisodeClosesTheSheetAndRunsTheCompletionAtOnce) {
    open(501);
    waitForRows(2);
    // The name ends in section 0, row 1, which is the second episode.
    harness().tap("list.tableView.row.0.1");
    // An ASSERT, since the lines below index the first recorded call.
    ASSERT_EQ(main_->operations(), std::vector<std::string>{"playlistSelected"});
    // Just the tapped episode is handed over, not the whole list of two.
    EXPECT_EQ(main_->calls()[0].objects.size(), 1U);
    EXPECT_EQ(main_->calls()[0].objects[0]->title(), "Second");
    EXPECT_EQ(main_->calls()[0].label, nullptr);
    // Checked before the harness advances, which pins the completion to the start of the closing
    // animation and not its end.
    EXPECT_EQ(completed_, 1) << "as the sheet starts to close";
    EXPECT_FALSE(sheet_->isPresented());
    harness().advance(ui::FormSheet::kAnimationDuration);
    EXPECT_TRUE(ui::FormSheet::presentedSheets().empty());
    // Still 1 once the animation is over, so the end of closing doesn't run the completion again.
    EXPECT_EQ(completed_, 1);
}

TEST_F(ZKIPodcastEpisodesViewControllerTest, TheCloseButtonClosesWithoutTheCompletion) {
    open(501);
    // Tapped without waiting for rows: closing doesn't depend on the list having loaded.
    harness().tap("podcastEpisodes.closeButton");
    harness().advance(ui::FormSheet::kAnimationDuration);
    EXPECT_TRUE(ui::FormSheet::presentedSheets().empty());
    EXPECT_EQ(completed_, 0);
    EXPECT_TRUE(main_->calls().empty());
}

TEST_F(ZKIPodcastEpisodesViewControllerTest, APodcastWithoutAnIdentifierLoadsNothing) {
    // The pop-up still opens and still has its list controller; it just gets no menu item, and so
    // no title and no rows.
    const auto popup = open(std::nullopt);
    EXPECT_FALSE(popup->podcastMenuItem());
    EXPECT_EQ(popup->titleLabel()->text(), "");
    // Gives a load the chance to start and the run loop time to go idle. Checking for requests
    // straight after opening could pass merely because a load had not begun yet.
    harness().advance(1);
    EXPECT_TRUE(platform::RunLoop::runUntilIdle(platform::RunLoop::scaledTimeout(5s)));
    EXPECT_TRUE(server_.requestsTo(kEpisodesPath).empty());
    EXPECT_EQ(popup->listViewController()->tableView()->numberOfRows(0), 0);
}

}  // namespace
