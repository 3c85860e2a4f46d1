/*
 * Covers the exchange of favourites with the service: what each change sends, how a change that
 * could not be sent waits in a queue, and how the service's list is applied locally. If a change's
 * request fails, its operation is saved as a row, and the next change flushes the waiting rows in
 * one request before sending its own. Answers are set with answerBulk() ahead of the action, and
 * settle() lets the exchange finish before the checks. The queue, the stored timestamps and the
 * favourites carry over from step to step within a test, so the order of steps matters.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "platform/runloop/Clock.h"
#include "platform/runloop/RunLoop.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUFavoriteSynchroniseManager.h"
#include "services/ZKUFavoritesManager.h"
#include "services/ZKULoginManager.h"
#include "services/ZKUOperationManager.h"
#include "services/ZKUSynchronizeManager.h"
#include "tests/services/AccountTestSupport.h"

namespace {

using accounttest::json;
using accounttest::kBulkPath;
using Synchronise = ZKUFavoritesManager::Synchronise;
using zkxtest::Answer;

class FavoritesSynchronisationTest : public accounttest::AccountTest {
protected:
    // Changes are sent only while a user token is stored, so the fixture signs in for every test;
    // the signed-out test removes the token again.
    FavoritesSynchronisationTest() { signIn(); }

    // The operations of the last request, each element's "timestamp" checked to be a number and
    // taken out, so that the rest compares as written.
    json lastOperations() {
        // With no request recorded the result is a null json, which differs from every expected
        // array, so a missing request fails the comparison. Timestamps are removed only inside
        // "element"; an operation without one, such as a get, passes through unchanged.
        auto operations = bulkOperations();
        if (operations.empty()) return json();
        json last = operations.back();
        for (auto& item : last) {
            if (item.contains("element") && item["element"].contains("timestamp")) {
                EXPECT_TRUE(item["element"]["timestamp"].is_number()) << item.dump();
                item["element"].erase("timestamp");
            }
        }
        return last;
    }

    void failRequests() { answerBulk(Answer::json("{}", 503)); }

    std::shared_ptr<ENTOperation> queuedFor(std::int64_t id) {
        // Matches by id alone, whatever the object's type, so a test must not queue a station and
        // a podcast with the same number.
        for (const auto& operation : ZKXDataProvider::allOperation()) {
            if (operation->objectID == id) return operation;
        }
        return nullptr;
    }
};

TEST_F(FavoritesSynchronisationTest, EachRequestCarriesItsBody) {
    ZKUDefaults::setFavoritesTimestampService(42);
    auto saved = std::make_shared<ENTMusic>();
    saved->setObjectID(77);
    saved->setTitle("Saved");
    saved->setCountryCode("de");
    auto show = podcast(700, "gb");
    struct Case {
        const char* what;
        std::function<void()> run;
        json operations;
    };
    // Adding a podcast or song names its country, with us for a podcast that has none, while a
    // remove carries the id alone. The saved song keeps its own country, de, and an episode is
    // removed under its podcast's id, 700 rather than 9001. Station operations have no country at
    // all.
    const Case cases[] = {
        {"station", [&] { favorites_->addToFavorite(station(3), Synchronise::Yes); },
         json::parse(R"([{"action":"add","element":{"radio":3}}])")},
        {"podcast", [&] { favorites_->addToFavorite(show, Synchronise::Yes); },
         json::parse(R"([{"action":"add","element":{"podcast":700,"country_code":"gb"}}])")},
        {"podcast without country",
         [&] { favorites_->addToFavorite(podcast(701, std::nullopt), Synchronise::Yes); },
         json::parse(R"([{"action":"add","element":{"podcast":701,"country_code":"us"}}])")},
        {"saved song of another chart", [&] { favorites_->addToFavorite(saved, Synchronise::Yes); },
         json::parse(R"([{"action":"add","element":{"music":77,"country_code":"de"}}])")},
        {"chart song", [&] { favorites_->addToFavorite(chartSong(78, "Chart"), Synchronise::Yes); },
         json::parse(R"([{"action":"add","element":{"music":78,"country_code":"us"}}])")},
        {"episode removed as its podcast",
         [&] { favorites_->removeFromFavorites(episode(show, 9001), Synchronise::Yes); },
         json::parse(R"([{"action":"remove","element":{"podcast":700}}])")},
        {"station removed", [&] { favorites_->removeFromFavorites(station(3), Synchronise::Yes); },
         json::parse(R"([{"action":"remove","element":{"radio":3}}])")},
        {"get", [&] { favorites_->getFavoritesFromService(); }, json::parse(R"([{"action":"get"}])")},
        {"achievements",
         [&] {
             ZKUFavoriteSynchroniseManager::sendAchievements({"badge_favorites", "badge_share"}, nullptr,
                                                             nullptr);
         },
         json::parse(R"([{"action":"add","element":{"achievement":"badge_favorites"}},
                         {"action":"add","element":{"achievement":"badge_share"}}])")},
    };
    answerBulk(json{{"favorites_timestamp", 43}});
    std::size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
        settle();
        ASSERT_EQ(bulkBodies().size(), ++sent);
        EXPECT_EQ(lastOperations(), c.operations);
        auto body = bulkBodies().back();
        // Compared inside EXPECT_TRUE, so a failure prints the expression and not the token's
        // value.
        EXPECT_TRUE(body.at("user_token") == accounttest::kUserToken);
        EXPECT_EQ(body.at("app_codename"), "zirizorevu");
        // With sent at 1 this is 42, the value set at the start; the first answer brought 43, so
        // the second request sends 43 and receives 44. An answer whose timestamp was not stored
        // would break the next case.
        EXPECT_EQ(body.at("favorites_timestamp"), 42 + sent - 1);
        EXPECT_EQ(server_.requestsTo(kBulkPath).back().header("Authorization"),
                  std::string("Token ") + zkxtest::kTestToken);
        // Every answer (without "error_code": a success) moves the service's timestamp on.
        answerBulk(json{{"favorites_timestamp", 42 + sent + 1}});
    }
    // An add carries when the item became a favourite; an item that is none carries the time now.
    favorites_->addToFavorite(station(6), Synchronise::No);
    EXPECT_EQ(ZKUFavoriteSynchroniseManager::addElement("radio", station(6))->at("timestamp"),
              ZKXDataProvider::timestampFromFavorite(station(6)));
    EXPECT_EQ(ZKUFavoriteSynchroniseManager::addElement("radio", station(8))->at("timestamp"),
              platform::Clock::current()->wallSecondsSince1970());

    // No achievement sends nothing.
    ZKUFavoriteSynchroniseManager::sendAchievements({}, nullptr, nullptr);
    settle();
    EXPECT_EQ(bulkBodies().size(), sent);
}

TEST_F(FavoritesSynchronisationTest, AFailedChangeQueuesOneRowAndALaterChangeReplacesIt) {
    failRequests();
    favorites_->addToFavorite(station(3), Synchronise::Yes);
    settle();
    ASSERT_EQ(queuedIds(), std::vector<std::int64_t>{3});
    auto queued = queuedFor(3);
    EXPECT_EQ(queued->objectType, ZKUOperationManager::kTypeRadio);
    EXPECT_EQ(queued->operationType, ZKUOperationManager::kOperationAdd);
    // Indexes are request, then operation. The comparison includes the element's timestamp, so the
    // row keeps the very element that was sent.
    EXPECT_EQ(queued->element, (json{{"action", "add"}, {"element", bulkOperations()[0][0]["element"]}}));
    // The queue keeps the item, never the body with the user's token.
    auto rows = zkxtest::query(home_.workingFile(), "SELECT element FROM operations");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<std::string>(rows[0].at("element")).find(accounttest::kUserToken), std::string::npos);

    // The remove flushes the add first (it fails and comes back), then fails itself: only the
    // remove is left.
    favorites_->removeFromFavorites(station(3), Synchronise::Yes);
    settle();
    // Request 0 is the first add, 1 the flush of that add, 2 the remove. The flush repeats the
    // queued operation unchanged, timestamp included, so a delay does not make the favourite look
    // newer.
    ASSERT_EQ(bulkOperations().size(), 3u);
    EXPECT_EQ(bulkOperations()[1], json::array({bulkOperations()[0][0]}));
    ASSERT_EQ(queuedIds(), std::vector<std::int64_t>{3});
    EXPECT_EQ(queuedFor(3)->operationType, ZKUOperationManager::kOperationRemove);

    // A failed "get" or achievements report is not queued.
    ZKUOperationManager::sharedInstance()->cleanOperation();
    favorites_->getFavoritesFromService();
    ZKUFavoriteSynchroniseManager::sendAchievements({"badge_favorites"}, nullptr, nullptr);
    settle();
    EXPECT_TRUE(queuedIds().empty());
}

TEST_F(FavoritesSynchronisationTest, AFlushSendsTheQueueFirstAndPutsItBackOnFailure) {
    failRequests();
    favorites_->addToFavorite(station(3), Synchronise::Yes);
    settle();
    // This change first flushes station 3, which fails and returns to the queue, and then fails
    // itself, so the queue holds 3 and 700 in the order of the changes.
    favorites_->addToFavorite(podcast(700), Synchronise::Yes);
    settle();
    ASSERT_EQ(queuedIds(), (std::vector<std::int64_t>{3, 700}));
    server_.clearRequests();

    // The flush fails, the change after it is still sent and fails too: all three wait.
    favorites_->addToFavorite(station(4), Synchronise::Yes);
    settle();
    auto operations = bulkOperations();
    ASSERT_EQ(operations.size(), 2u);
    EXPECT_EQ(operations[0].size(), 2u);
    EXPECT_EQ(operations[0][0]["element"]["radio"], 3);
    EXPECT_EQ(operations[0][1]["element"]["podcast"], 700);
    EXPECT_EQ(operations[1][0]["element"]["radio"], 4);
    EXPECT_EQ(queuedIds(), (std::vector<std::int64_t>{3, 700, 4}));

    // With the service back, the next change flushes all three first and the queue empties.
    server_.clearRequests();
    // An error_code of 0 counts as success, as does an answer without that field.
    answerBulk(json{{"error_code", 0}, {"favorites_timestamp", 9}});
    favorites_->addToFavorite(station(5), Synchronise::Yes);
    settle();
    operations = bulkOperations();
    ASSERT_EQ(operations.size(), 2u);
    EXPECT_EQ(operations[0].size(), 3u);
    EXPECT_EQ(operations[1][0]["element"]["radio"], 5);
    EXPECT_TRUE(queuedIds().empty());
}

TEST_F(FavoritesSynchronisationTest, AFlushPutBackNeverReplacesAChangeQueuedMeanwhile) {
    failRequests();
    favorites_->addToFavorite(station(3), Synchronise::Yes);
    settle();
    ASSERT_EQ(queuedIds(), std::vector<std::int64_t>{3});

    // The add of 4 flushes "add 3"; while that flush is on its way the queue is empty, so the
    // removal of 3 goes out at once. The flush's failure is held back until the removal's failure
    // has queued it: the items the flush puts back must not replace that newer change.
    std::promise<void> gate;
    auto opened = gate.get_future().share();
    // Holds back just the flush, recognised by its first operation, an add with radio 3. value()
    // with a default of 0 copes with elements that have no radio. The removal of 3 and the add of
    // 4 fail at once, and the bounded wait lets the answer out even if the gate stays shut.
    answerBulk([opened](const zkxtest::RecordedRequest& request) {
        auto operations = json::parse(request.body).at("operations");
        if (operations[0]["action"] == "add" && operations[0]["element"].value("radio", 0) == 3)
            opened.wait_for(platform::RunLoop::scaledTimeout(std::chrono::seconds(20)));
        return Answer::json("{}", 503);
    });
    favorites_->addToFavorite(station(4), Synchronise::Yes);
    // Started without a settle() in between, so the flush is still unanswered when the removal
    // begins.
    favorites_->removeFromFavorites(station(3), Synchronise::Yes);
    loopback_.clock->advance(std::chrono::milliseconds(250));
    ASSERT_TRUE(platform::RunLoop::runUntil(
        [&] { return queuedFor(3) && queuedFor(3)->operationType == ZKUOperationManager::kOperationRemove; },
        std::chrono::seconds(20)));
    gate.set_value();
    settle();
    ASSERT_TRUE(queuedFor(3));
    // Had the old add replaced the removal, the next flush would make station 3 a favourite again
    // on the service.
    EXPECT_EQ(queuedFor(3)->operationType, ZKUOperationManager::kOperationRemove);
    ASSERT_TRUE(queuedFor(4));
    EXPECT_EQ(queuedIds().size(), 2u);
}

TEST_F(FavoritesSynchronisationTest, ARefusalEndsTheExchangeAndStoresNothing) {
    ZKUDefaults::setFavoritesTimestampService(5);
    // The answer carries a new timestamp and a list besides its error_code, so the checks below
    // show that a code other than 0 makes both be ignored. The local favourite stays all the same.
    answerBulk(
        json{{"error_code", 3}, {"favorites_timestamp", 99}, {"favorites", json::array({{{"radio", 9}}})}});
    favorites_->addToFavorite(station(3), Synchronise::Yes);
    settle();
    EXPECT_EQ(bulkBodies().size(), 1u);
    EXPECT_EQ(favoriteStationIds(), std::vector<std::int64_t>{3});
    EXPECT_TRUE(queuedIds().empty());
    EXPECT_EQ(ZKUDefaults::favoritesTimestampService(), 5);
    EXPECT_EQ(ZKUDefaults::favoritesTimestampLocal(), std::nullopt);
    EXPECT_EQ(controller_->without("task"), std::vector<std::string>{"added 3"});

    // A refused flush counts as ended: the change behind it still goes out, the refused items
    // are dropped.
    failRequests();
    favorites_->addToFavorite(station(4), Synchronise::Yes);
    settle();
    ASSERT_EQ(queuedIds(), std::vector<std::int64_t>{4});
    answerBulk(json{{"error_code", 3}});
    server_.clearRequests();
    favorites_->addToFavorite(station(5), Synchronise::Yes);
    settle();
    auto operations = bulkOperations();
    // Station 4 is flushed and refused, then 5 is sent and refused; neither returns to the queue,
    // unlike after a failed request.
    ASSERT_EQ(operations.size(), 2u);
    EXPECT_EQ(operations[0][0]["element"]["radio"], 4);
    EXPECT_EQ(operations[1][0]["element"]["radio"], 5);
    EXPECT_TRUE(queuedIds().empty());
}

TEST_F(FavoritesSynchronisationTest, TheServiceListReplacesLocalFavourites) {
    // Synchronise::No changes the local list alone, so these three send no request and the service
    // does not learn of them.
    favorites_->addToFavorite(station(1), Synchronise::No);
    favorites_->addToFavorite(podcast(700), Synchronise::No);
    favorites_->addToFavorite(chartSong(601, "Local song"), Synchronise::No);
    server_.on("GET", accounttest::kPodcastInfoPath,
               Answer::json(R"({"error_code":0,"podcast":{"podcast_id":720,
        "name":"Remote show","artist_name":"Host","artwork_url":"https://img.test/100x100/p.jpg"}})"));
    Answer track = Answer::json(R"({"resultCount":1,"results":[{"trackId":123,"trackName":"Remote song",
        "artistName":"Band","previewUrl":"https://preview.test/123.m4a"}]})");
    // The lookup is answered as text/javascript although it holds JSON, so the song arrives only
    // if the client does not insist on a JSON content type.
    track.contentType = "text/javascript; charset=utf-8";
    server_.on("GET", "/lookup", track);
    // Entries come out of time order and in mixed shapes: ids as numbers and as a string, a
    // station without a timestamp, and a bare 7 that is skipped. Badges are sorted by timestamp
    // too, so badge_favorites (1) comes before badge_share (2), and both are reported in one call.
    answerBulk(json::parse(R"({"favorites_timestamp":17,"favorites":[
        {"radio":5,"timestamp":30}, {"radio":2,"timestamp":10}, {"radio":31,"timestamp":1}, {"radio":9999},
        {"podcast":720,"country_code":"fr","timestamp":20}, {"music":"123","country_code":"de","timestamp":5},
        {"achievement":"badge_share","timestamp":2}, {"achievement":"badge_favorites","timestamp":1}, 7]})"));

    favorites_->getFavoritesFromService();
    settle();
    // Oldest first: 2 then 5, so 5 ends up newest; the hidden and unknown stations are left out.
    EXPECT_EQ(favoriteStationIds(), (std::vector<std::int64_t>{5, 2}));
    ASSERT_EQ(favoritePodcastIds(), std::vector<std::int64_t>{720});
    // Neither the podcast answer nor the lookup answer holds a country, so fr and de can come only
    // from the service's list. The lookup itself must ask for the country of its entry.
    EXPECT_EQ(favorites_->favoritePodcasts()[0]->country_code(), "fr");
    EXPECT_EQ(favorites_->favoritePodcasts()[0]->title(), "Remote show");
    ASSERT_EQ(favoriteSongIds(), std::vector<std::int64_t>{123});
    EXPECT_EQ(favorites_->favoriteMusics()[0]->countryCode(), "de");
    EXPECT_EQ(server_.requestsTo("/lookup").at(0).param("country"), "de");
    EXPECT_EQ(controller_->without("task"), std::vector<std::string>{"tasks: badge_favorites badge_share"});
    EXPECT_EQ(ZKUDefaults::favoritesTimestampService(), 17);
    // Nothing that the synchronisation applies is sent back.
    EXPECT_EQ(bulkBodies().size(), 1u);

    // An empty list, or one without stations and podcasts, keeps them; songs alike.
    controller_->calls.clear();
    answerBulk(json{{"favorites", json::array({{{"achievement", "badge_search"}}})}});
    favorites_->getFavoritesFromService();
    settle();
    EXPECT_EQ(favoriteStationIds(), (std::vector<std::int64_t>{5, 2}));
    EXPECT_EQ(favoritePodcastIds(), std::vector<std::int64_t>{720});
    EXPECT_EQ(favoriteSongIds(), std::vector<std::int64_t>{123});
    EXPECT_EQ(controller_->calls, std::vector<std::string>{"tasks: badge_search"});
    answerBulk(json::object());
    favorites_->getFavoritesFromService();
    settle();
    EXPECT_EQ(favoriteStationIds(), (std::vector<std::int64_t>{5, 2}));
    EXPECT_EQ(favoriteSongIds(), std::vector<std::int64_t>{123});

    // Stations only: the podcasts go with the stations, the songs stay.
    answerBulk(json{{"favorites", json::array({{{"radio", 7}}})}});
    favorites_->getFavoritesFromService();
    settle();
    EXPECT_EQ(favoriteStationIds(), std::vector<std::int64_t>{7});
    EXPECT_TRUE(favoritePodcastIds().empty());
    EXPECT_EQ(favoriteSongIds(), std::vector<std::int64_t>{123});
}

TEST_F(FavoritesSynchronisationTest, ASynchronisationIsDueAfter61SecondsNot60) {
    EXPECT_TRUE(ZKUFavoriteSynchroniseManager::shouldDoSynchronise());
    favorites_->getFavoritesFromService();
    settle();
    // The stored time is the clock at the answer, before settle() moved it on, which is why those
    // 2 seconds count towards the 60 below.
    ASSERT_EQ(ZKUDefaults::favoritesTimestampLocal(), servicestest::kWallStartSeconds);
    EXPECT_FALSE(ZKUFavoriteSynchroniseManager::shouldDoSynchronise());

    // settle() moved the clock 2 s; 58 more make 60 whole seconds since the answer.
    loopback_.advance(std::chrono::seconds(58));
    EXPECT_FALSE(ZKUFavoriteSynchroniseManager::shouldDoSynchronise());
    // This makes 61 seconds, the first whole second above the limit, so the comparison is strictly
    // greater than 60.
    loopback_.advance(std::chrono::seconds(1));
    EXPECT_TRUE(ZKUFavoriteSynchroniseManager::shouldDoSynchronise());

    ZKUFavoriteSynchroniseManager::cleanFavoriteTimestamps();
    EXPECT_EQ(ZKUDefaults::favoritesTimestampService(), 0);
    EXPECT_TRUE(ZKUFavoriteSynchroniseManager::shouldDoSynchronise());
}

TEST_F(FavoritesSynchronisationTest, SignedOutChangesAreNeitherSentNorQueued) {
    ZKUDefaults::setLoginUserToken(std::nullopt);
    // Gives the queue check its meaning: a change that did go out would fail and leave a row
    // behind.
    failRequests();
    favorites_->addToFavorite(station(3), Synchronise::Yes);
    favorites_->removeFromFavorites(station(3), Synchronise::Yes);
    favorites_->getFavoritesFromService();
    settle();
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_TRUE(queuedIds().empty());
    EXPECT_EQ(controller_->without("task"), (std::vector<std::string>{"added 3", "removed 3"}));
}

TEST_F(FavoritesSynchronisationTest, QueuedOperationsAreMadeFromTheItemsOfAFailedBody) {
    // Thirteen entries go in and five come out. An id may be an integer, a numeric string such as
    // "2" or a whole float such as 6.0, but it must fit a signed 64-bit integer, which
    // 18446744073709551615 and 1e300 do not. A null or non-numeric id drops the entry, and so does
    // a get or an achievement, which names no favourite item to queue.
    auto operations = ZKUOperationManager::createOperationsFromDictionary(json::parse(R"({
        "favorites_timestamp": 12,
        "operations": [
            {"action":"add","element":{"radio":1,"timestamp":5.5}},
            {"action":"remove","element":{"podcast":"2"}},
            {"action":"add","element":{"app_music":3,"music":30}},
            {"action":"remove","element":{"music":4}},
            {"action":"get"},
            {"action":"add","element":{"achievement":"badge_share"}},
            {"action":"add","element":{"radio":null}},
            {"action":"add","element":{"radio":"x"}},
            {"action":"add","element":{"radio":"99999999999999999999"}},
            {"action":"add","element":{"radio":18446744073709551615}},
            {"action":"add","element":{"radio":1e300}},
            {"action":"add","element":{"radio":6.0}},
            "junk"
        ]})"));
    ASSERT_EQ(operations.size(), 5u);
    // Expected values in input order: the entry with both app_music 3 and music 30 becomes type 4
    // with id 3, so app_music wins. An add is 2 and a remove 1; written as literals, the numbers
    // catch a renumbering of the constants.
    const std::int64_t types[] = {1, 2, 4, 3, 1};
    const std::int64_t ids[] = {1, 2, 3, 4, 6};
    const std::int64_t actions[] = {2, 1, 2, 1, 2};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(operations[i]->objectType, types[i]);
        EXPECT_EQ(operations[i]->objectID, ids[i]);
        EXPECT_EQ(operations[i]->operationType, actions[i]);
        // Comes from the body's favorites_timestamp, not from the element: the first one has 5.5
        // and still gets 12.
        EXPECT_EQ(operations[i]->timestamp, 12);
        EXPECT_TRUE(operations[i]->element->contains("action"));
    }
}

}  // namespace
