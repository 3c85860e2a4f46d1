#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "platform/storage/SettingsStore.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUFavoritesManager.h"
#include "tests/services/AccountTestSupport.h"

namespace {

using accounttest::json;
using Synchronise = ZKUFavoritesManager::Synchronise;

class ZKUFavoritesManagerTest : public accounttest::AccountTest {
protected:
    json widgetList() {
        return platform::SettingsStore::suite("group.calderwood.vezizarered")
            .objectForKey("recents_to_widget")
            .value_or(json());
    }
    std::vector<std::int64_t> widgetIds() {
        std::vector<std::int64_t> ids;
        for (const auto& entry : widgetList()) ids.push_back(entry.at("id").get<std::int64_t>());
        return ids;
    }
    std::int64_t podcastRows(std::int64_t id) {
        return static_cast<std::int64_t>(
            zkxtest::query(home_.workingFile(), "SELECT id FROM podcasts WHERE id = ?", {id}).size());
    }

    servicestest::PostCounter favoritePosts_{ZKUFavoritesManager::kFavoriteNotification};
    servicestest::PostCounter recentPosts_{ZKUFavoritesManager::kRecentNotification};
};

TEST_F(ZKUFavoritesManagerTest, AddingTwiceSendsAndPostsNothingTheSecondTime) {
    signIn();
    favorites_->addToFavorite(station(3), Synchronise::Yes);
    settle();
    EXPECT_EQ(favoriteStationIds(), std::vector<std::int64_t>{3});
    EXPECT_EQ(favoritePosts_.count(), 1);
    EXPECT_EQ(controller_->calls, (std::vector<std::string>{"task", "added 3", "tasks:"}));
    ASSERT_EQ(server_.requestsTo(accounttest::kBulkPath).size(), 1u);

    controller_->calls.clear();
    favorites_->addToFavorite(station(3), Synchronise::Yes);
    settle();
    EXPECT_EQ(favoritePosts_.count(), 1);
    EXPECT_TRUE(controller_->calls.empty());
    EXPECT_EQ(server_.requestsTo(accounttest::kBulkPath).size(), 1u);

    // Removing what is no favourite does nothing either.
    favorites_->removeFromFavorites(station(4), Synchronise::Yes);
    settle();
    EXPECT_EQ(favoritePosts_.count(), 1);
    EXPECT_EQ(server_.requestsTo(accounttest::kBulkPath).size(), 1u);
}

TEST_F(ZKUFavoritesManagerTest, EachKindIsKeptAsItsOwnKind) {
    // A chart song is kept as a saved copy; the membership test wants id and title.
    auto song = accounttest::AccountTest::chartSong(500, "Song A");
    favorites_->addToFavorite(song, Synchronise::No);
    ASSERT_EQ(favorites_->favoriteMusics().size(), 1u);
    EXPECT_EQ(favorites_->favoriteMusics()[0]->className(), "ENTMusic");
    EXPECT_EQ(favorites_->favoriteMusics()[0]->title(), "Song A");
    EXPECT_TRUE(favorites_->isFavorite(song));
    EXPECT_FALSE(favorites_->isFavorite(chartSong(500, "Song B")));
    EXPECT_FALSE(favorites_->isFavorite(chartSong(501, "Song A")));

    // An episode favours its podcast, and with it every episode of that podcast; removing an
    // episode removes the podcast.
    auto show = podcast(700);
    favorites_->addToFavorite(episode(show, 9001), Synchronise::No);
    EXPECT_EQ(favoritePodcastIds(), std::vector<std::int64_t>{700});
    EXPECT_TRUE(favorites_->isFavorite(podcast(700)));
    EXPECT_TRUE(favorites_->isFavorite(episode(show, 9002)));
    favorites_->removeFromFavorites(episode(show, 9003), Synchronise::No);
    EXPECT_TRUE(favoritePodcastIds().empty());
    EXPECT_EQ(podcastRows(700), 0);

    // A podcast's row stays while it is a recent, and the recents still show it.
    favorites_->addToRecents(podcast(701));
    favorites_->addToFavorite(podcast(701), Synchronise::No);
    favorites_->removeFromFavorites(podcast(701), Synchronise::No);
    EXPECT_TRUE(favoritePodcastIds().empty());
    EXPECT_EQ(podcastRows(701), 1);
    ASSERT_EQ(recentIds(), std::vector<std::int64_t>{701});
    EXPECT_EQ(favorites_->recentPodcastsAndRadios()[0]->title(), "Podcast 701");
    favorites_->removeFromRecents(podcast(701));
    EXPECT_EQ(podcastRows(701), 0);

    // An item of any other kind completes the task and posts, but nothing is kept.
    controller_->calls.clear();
    const int posts = favoritePosts_.count();
    auto other = std::make_shared<ENTStreamableObject>();
    other->setObjectID(1);
    favorites_->addToFavorite(other, Synchronise::No);
    EXPECT_EQ(controller_->calls, std::vector<std::string>{"task"});
    EXPECT_EQ(favoritePosts_.count(), posts + 1);
    EXPECT_TRUE(favorites_->allFavorites().size() == 1u);  // the song only
    EXPECT_FALSE(favorites_->isFavorite(other));

    // Stations, then podcasts, then songs; the merged list holds stations and podcasts.
    favorites_->addToFavorite(station(2), Synchronise::No);
    favorites_->addToFavorite(podcast(702), Synchronise::No);
    EXPECT_EQ(zkxtest::idsOf(favorites_->allFavorites()), (std::vector<std::int64_t>{2, 702, 500}));
    auto merged = zkxtest::idsOf(favorites_->getFavoritesPodcastsAndRadios());
    std::sort(merged.begin(), merged.end());
    EXPECT_EQ(merged, (std::vector<std::int64_t>{2, 702}));
    // Without the synchronise flag the delegate hears no add and nothing is sent.
    EXPECT_EQ(controller_->without("task"), std::vector<std::string>{});
    settle();
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(ZKUFavoritesManagerTest, RecentsMoveToTheFrontAndKeepAtMost31) {
    std::vector<std::int64_t> ids;
    for (std::int64_t id = 1; id <= 33; ++id) {
        if (id != 31) ids.push_back(id);  // 31 is hidden in the catalogue
    }
    for (std::size_t i = 0; i < 31; ++i) favorites_->addToRecents(station(ids[i]));
    ASSERT_EQ(recentIds().size(), 31u);
    EXPECT_EQ(recentIds().front(), ids[30]);
    EXPECT_EQ(recentIds().back(), ids[0]);

    // The 32nd drops the oldest; the removal posts too.
    int posts = recentPosts_.count();
    favorites_->addToRecents(station(ids[31]));
    ASSERT_EQ(recentIds().size(), 31u);
    EXPECT_EQ(recentIds().front(), ids[31]);
    EXPECT_EQ(recentIds().back(), ids[1]);
    EXPECT_EQ(recentPosts_.count(), posts + 2);

    // Playing a station already there moves it to the front.
    posts = recentPosts_.count();
    favorites_->addToRecents(station(ids[5]));
    ASSERT_EQ(recentIds().size(), 31u);
    EXPECT_EQ(recentIds().front(), ids[5]);
    EXPECT_EQ(recentPosts_.count(), posts + 2);

    // An episode enters as its podcast; a chart song never enters.
    favorites_->addToRecents(episode(podcast(800), 1));
    EXPECT_EQ(recentIds().front(), 800);
    EXPECT_TRUE(favorites_->isRecent(episode(podcast(800), 2)));
    favorites_->addToRecents(chartSong(900, "Song"));
    EXPECT_EQ(recentIds().front(), 800);
    EXPECT_FALSE(favorites_->isRecent(chartSong(900, "Song")));

    // With the setting off nothing enters, but removing still works.
    ZKUDefaults::setShowRecents(false);
    favorites_->addToRecents(station(ids[10]));
    EXPECT_EQ(recentIds().front(), 800);
    favorites_->removeFromRecents(podcast(800));
    EXPECT_EQ(recentIds().front(), ids[5]);
    EXPECT_EQ(recentIds().size(), 30u);
}

TEST_F(ZKUFavoritesManagerTest, TheWidgetListHoldsAtMostSixStationsAndNoPodcast) {
    // The main screen writes the list once at start-up.
    favorites_->initUpdateWidgetRecentInfo();
    EXPECT_EQ(widgetList(), json::array());

    // Recents holding only podcasts give an empty list.
    favorites_->addToRecents(podcast(801));
    EXPECT_EQ(widgetList(), json::array());

    for (std::int64_t id = 1; id <= 8; ++id) {
        favorites_->addToRecents(station(id));
        favorites_->addToRecents(podcast(810 + id));
    }
    EXPECT_EQ(widgetIds(), (std::vector<std::int64_t>{8, 7, 6, 5, 4, 3}));
    EXPECT_EQ(widgetList()[0].at("name"), station(8)->title().value());

    // A list already there is left alone at start-up.
    platform::SettingsStore::suite("group.calderwood.vezizarered")
        .setObject("recents_to_widget", json::array());
    favorites_->initUpdateWidgetRecentInfo();
    EXPECT_EQ(widgetList(), json::array());

    // Without a delegate the list is not written.
    favorites_->setDelegate({});
    favorites_->addToRecents(station(9));
    EXPECT_EQ(widgetList(), json::array());
}

TEST_F(ZKUFavoritesManagerTest, DefaultListsTakeTheFirstTenStations) {
    EXPECT_EQ(favorites_->defaultYouMayLike().size(), 10u);
    auto all = ZKXDataProvider::allRadios();
    all.resize(10);
    EXPECT_EQ(zkxtest::idsOf(favorites_->defaultYouMayLike()), zkxtest::idsOf(all));
    auto country = ZKXDataProvider::allRadiosForCountryCode(ZKUDefaults::currentCountry()->countryCode);
    auto recommended = favorites_->defaultRecommendedRadios();
    EXPECT_EQ(recommended.size(), std::min<std::size_t>(country.size(), 10));
}

TEST_F(ZKUFavoritesManagerTest, ClearingRemovesEveryFavouriteInOnePass) {
    auto untitled = std::make_shared<ENTMusic>();
    untitled->setObjectID(601);
    ZKXDataProvider::addFavoriteMusic(untitled);
    favorites_->addToFavorite(chartSong(602, "Titled"), Synchronise::No);
    favorites_->addToFavorite(station(1), Synchronise::No);
    favorites_->addToFavorite(podcast(703), Synchronise::No);
    ASSERT_EQ(favoriteSongIds().size(), 2u);
    ZKUDefaults::setFavoritesTimestampService(77);
    ZKUDefaults::setFavoritesTimestampLocal(1577836800);

    const int posts = favoritePosts_.count();
    favorites_->cleanFavorites();
    EXPECT_TRUE(favoriteSongIds().empty());
    EXPECT_TRUE(favoriteStationIds().empty());
    EXPECT_TRUE(favoritePodcastIds().empty());
    EXPECT_EQ(favoritePosts_.count(), posts + 4);
    EXPECT_EQ(ZKUDefaults::favoritesTimestampService(), 0);
    EXPECT_EQ(ZKUDefaults::favoritesTimestampLocal(), 0);
}

}  // namespace
