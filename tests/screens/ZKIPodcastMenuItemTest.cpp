// The podcast row: made only for a podcast with an identifier, and listing the podcast's episodes as
// the service answers them (a loopback server), its failures passed on as they came.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runloop/RunLoop.h"
#include "screens/menu/ZKIPodcastEpisodeMenuItem.h"
#include "screens/menu/ZKIPodcastMenuItem.h"
#include "services/ZKUPodcastsDataProvider.h"
#include "tests/screens/ScreensTestData.h"
#include "tests/support/TestServer.h"
#include "tests/support/WebServiceTestSupport.h"
#include "tests/support/app/AppEnvironment.h"

namespace {

using namespace std::chrono_literals;

using screenstest::kEpisodesPath;

class ZKIPodcastMenuItemTest : public ::testing::Test, protected app::test::AppEnvironment {
protected:
    // Fills in the one podcast the tests share. The identifier is what lets a row be made from it,
    // and 501 is the value expected later in the request.
    ZKIPodcastMenuItemTest() {
        podcast_->setObjectID(501);
        podcast_->setTitle("The Show");
        podcast_->setSubTitle("The Host");
        podcast_->setImageURL("https://img.example/show.png");
    }

    // What one load gave. Both callbacks add to calls, and the two optionals tell which of them
    // ran, so an empty list of children stays distinct from no answer at all.
    struct Load {
        int calls = 0;
        std::optional<ZKIMenuItem::SubMenus> children;
        std::optional<platform::Error> error;
    };
    // Loads the item's children and waits for the answer, and for anything after it.
    Load load(ZKIMenuItem& item) {
        // The callbacks write into this local by reference, so the waiting has to be done here,
        // before it is returned.
        Load load;
        item.subMenusWithCompletionBlock(
            [&load](const ZKIMenuItem::SubMenus& children) {
                ++load.calls;
                load.children = children;
            },
            [&load](const platform::Error& error) {
                ++load.calls;
                load.error = error;
            });
        EXPECT_TRUE(platform::RunLoop::runUntil([&] { return load.calls > 0; },
                                                platform::RunLoop::scaledTimeout(20s)));
        // Runs on after the first answer, so that a second callback would raise calls to 2 and
        // fail the tests that expect 1.
        EXPECT_TRUE(platform::RunLoop::runUntilIdle(platform::RunLoop::scaledTimeout(20s)));
        return load;
    }

    zkxtest::TestServer server_{zkxtest::TestServer::Scheme::Https};
    zkxtest::ScopedWebService service_{server_};
    std::shared_ptr<ENTPodcast> podcast_ = std::make_shared<ENTPodcast>();
};

TEST_F(ZKIPodcastMenuItemTest, APodcastWithAnIdentifierMakesARowNamedByItsTitle) {
    // Null and a podcast with no identifier both give no row, rather than a row that cannot load.
    EXPECT_FALSE(ZKIPodcastMenuItem::podcastMenuItemWithPodcastInfo(nullptr));
    EXPECT_FALSE(ZKIPodcastMenuItem::podcastMenuItemWithPodcastInfo(std::make_shared<ENTPodcast>()));

    const auto item = ZKIPodcastMenuItem::podcastMenuItemWithPodcastInfo(podcast_);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->menuItemName(), "The Show");
    EXPECT_EQ(item->menuItemSubTitle(), "The Host");
    EXPECT_EQ(item->menuItemImageResourceURL(), "https://img.example/show.png");
    EXPECT_EQ(item->podcast(), podcast_);
    // The row's own podcastID stays 0 although the podcast's identifier is 501; the identifier is
    // reached through podcast().
    EXPECT_EQ(item->podcastID(), 0);
    EXPECT_EQ(item->accessoryKind(), ZKIMenuItem::kFavoriteToggle);
    EXPECT_EQ(item->contentDescription(), "Episodes for The Show");
    EXPECT_FALSE(item->hasSearch());
}

TEST_F(ZKIPodcastMenuItemTest, ItsChildrenAreTheEpisodesInTheAnswersOrder) {
    server_.on("GET", kEpisodesPath, zkxtest::Answer::json(R"({"episodes":[
        {"id":11,"title":"Pilot","media_url":"https://cdn.test/1.mp3"},
        {"id":12,"title":"Second","media_url":"https://cdn.test/2.mp3"}]})"));
    const auto item = ZKIPodcastMenuItem::podcastMenuItemWithPodcastInfo(podcast_);
    const auto loaded = load(*item);
    EXPECT_EQ(loaded.calls, 1);
    ASSERT_TRUE(loaded.children);
    std::vector<std::string> names;
    for (const auto& child : *loaded.children) {
        // A child is a variant. std::get throws if it holds something other than a menu item, and
        // the cast gives null for a menu item of another kind, which the ASSERT stops on.
        const auto episode = std::dynamic_pointer_cast<ZKIPodcastEpisodeMenuItem>(
            std::get<std::shared_ptr<ZKIMenuItem>>(child));
        ASSERT_TRUE(episode);
        // The answer carries no show title, so the subtitle has to come from the podcast the row
        // was made with.
        EXPECT_EQ(episode->menuItemSubTitle(), "The Show");
        names.push_back(episode->menuItemName());
    }
    // Compared as a vector, so the order counts as well as the names.
    EXPECT_EQ(names, (std::vector<std::string>{"Pilot", "Second"}));
    const auto requests = server_.requestsTo(kEpisodesPath);
    ASSERT_EQ(requests.size(), 1U);
    // The whole parameter map is compared, so an extra parameter fails the test just as a missing
    // or wrong podcast_id would.
    EXPECT_EQ(requests[0].params, (std::multimap<std::string, std::string>{{"podcast_id", "501"}}));
}

TEST_F(ZKIPodcastMenuItemTest, AFailureReachesTheErrorCallbackAsItCame) {
    const auto item = ZKIPodcastMenuItem::podcastMenuItemWithPodcastInfo(podcast_);
    // A successful answer with an empty list is reported as an error, not as zero children.
    server_.on("GET", kEpisodesPath, zkxtest::Answer::json(R"({"episodes":[]})"));
    auto loaded = load(*item);
    EXPECT_EQ(loaded.calls, 1);
    // If the error callback had not run, the optional would be empty and compare unequal, so this
    // also checks which callback was used.
    EXPECT_EQ(loaded.error, ZKUPodcastsDataProvider::noEpisodesError());

    // Answers the same path anew for the second half, a server failure this time.
    server_.on("GET", kEpisodesPath, zkxtest::Answer::text("failed", 500));
    // The same item is loaded again, so an earlier failure must not keep it from asking once more.
    // load() starts from a fresh Load, which is why calls is 1 again and not 2.
    loaded = load(*item);
    EXPECT_EQ(loaded.calls, 1);
    ASSERT_TRUE(loaded.error);
    // Only the code is compared: a failed request must stay distinguishable from a podcast that
    // has no episodes.
    EXPECT_NE(loaded.error->code, ZKUPodcastsDataProvider::kNoEpisodesCode);
}

}  // namespace
