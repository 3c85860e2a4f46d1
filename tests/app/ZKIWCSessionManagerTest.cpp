// The watch link's manager over an in-memory session, with the real sound manager, fan-out, catalogue
// and favourites: the context each playback callback publishes (the error text's life and the song's
// included), the replies to the watch's requests, the player and favourite actions with the items
// taken from what the phone knows, and the messages it ignores.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/entities/ENTMusic.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "app/system/ZKIWCSessionManager.h"
#include "platform/runloop/RunLoop.h"
#include "platform/testing/InMemoryWatchSession.h"
#include "playback/ZKUSoundManager.h"
#include "playback/ZKUSoundManagerDelegateManager.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUFavoritesManager.h"
#include "tests/support/StationCatalogue.h"
#include "tests/support/TestServer.h"
#include "tests/support/app/ShellEnvironment.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr std::int64_t kStation = 900001;
constexpr std::int64_t kOtherStation = 900002;

class WatchLinkTest : public ::testing::Test, protected app::test::ShellEnvironment {
protected:
    WatchLinkTest() {
        // Two stations whose streams are on the loopback server.
        zkxtest::addStations(zkxtest::workingCatalogue(),
                             {{kStation, {server_.url("/one")}}, {kOtherStation, {server_.url("/two")}}});
        manager()->setupWCSession();
    }

    const std::shared_ptr<ZKIWCSessionManager>& manager() const { return manager_.manager; }
    std::shared_ptr<ZKUSoundManagerDelegate> engine() {
        return ZKUSoundManagerDelegateManager::sharedInstance();
    }
    static std::shared_ptr<ZKUSoundManager> sound() { return ZKUSoundManager::sharedInstance(); }
    static std::shared_ptr<ZKUFavoritesManager> favorites() { return ZKUFavoritesManager::sharedManager(); }
    static std::shared_ptr<ENTRadio> station(std::int64_t id) { return ZKXDataProvider::radioWithID(id); }
    static json tag(const char* kind, std::int64_t id) { return {{"class", kind}, {"id", id}}; }

    // Sends `message` as the watch does (waiting for a reply), runs the main queue until the answer
    // came and then what is ready on it: the reply, or none when it went unanswered.
    std::optional<json> send(const json& message) {
        bool answered = false;
        std::optional<json> reply;
        watch_->sendMessage(message, [&](std::optional<json> answer) {
            answered = true;
            reply = std::move(answer);
        });
        platform::RunLoop::runUntil([&] { return answered; }, platform::RunLoop::scaledTimeout(20s));
        // What the message handed to the main queue.
        harness().settle();
        EXPECT_TRUE(answered) << message.dump() << " still waits for its answer";
        return reply;
    }
    // The identifier of the item playing now, if any.
    static std::optional<std::int64_t> playingId() {
        const auto& object = sound()->currentPlayingObject();
        return object ? object->objectID() : std::nullopt;
    }
    static std::vector<std::int64_t> ids(const json& dictionaries) {
        std::vector<std::int64_t> list;
        for (const auto& dictionary : dictionaries) list.push_back(dictionary.at("id").get<std::int64_t>());
        return list;
    }

    zkxtest::TestServer server_;
    std::shared_ptr<platform::InMemoryWatchSession> watch_ =
        std::make_shared<platform::InMemoryWatchSession>();
    platform::WatchSession::ScopedDefaultForTesting useWatch_{watch_};
    ZKIWCSessionManager::ScopedSharedInstanceForTesting manager_;
};

TEST_F(WatchLinkTest, EachPlaybackCallbackPublishesOneContextThatFollowsTheLastEvent) {
    ASSERT_TRUE(watch_->activated());
    EXPECT_EQ(watch_->delegate().lock(), manager());
    const auto radio = station(kStation);
    favorites()->addToFavorite(radio, ZKUFavoritesManager::Synchronise::No);
    const json radioDictionary = ENTStreamableObject::createDictionaryFromObject(*radio);
    auto song = std::make_shared<ENTMusic>();
    song->setObjectID(4201);
    song->setTitle(std::string("Song One"));
    const json songDictionary = ENTStreamableObject::createDictionaryFromObject(*song);

    const json loading = {
        {"player_object", radioDictionary}, {"player_status_tag", 1}, {"player_object_is_favorite", true}};
    const auto with = [](json context, const json& changes) {
        context.update(changes);
        return context;
    };
    struct Step {
        const char* name;
        std::function<void()> event;
        json context;
    };
    const json failed =
        with(loading, {{"player_status_tag", 0}, {"player_error_message", "Error: Try other radio."}});
    const Step steps[] = {
        {"loading a favourite", [&] { engine()->playerDidStartLoadingObject(radio); }, loading},
        {"the song identified", [&] { manager()->updateMetadata(song); },
         with(loading, {{"player_metadata", songDictionary}})},
        // The song goes at every status change.
        {"buffering", [&] { engine()->playerIsBufferingWithPercentage(40); }, loading},
        {"playing", [&] { engine()->playerDidStartPlayingObject(radio); },
         with(loading, {{"player_status_tag", 2}})},
        {"failed", [&] { engine()->playerDidReceiveError("Error: Try other radio."); }, failed},
        // Loading again keeps the error text; the next status-only update removes it.
        {"loading again", [&] { engine()->playerDidStartLoadingObject(radio); },
         with(failed, {{"player_status_tag", 1}})},
        {"buffering again", [&] { engine()->playerIsBufferingWithPercentage(10); }, loading},
        {"no song found", [&] { manager()->updateMetadata(nullptr); }, loading},
        // The item stays after every kind of stop.
        {"stopped", [&] { engine()->playerDidStopWithResetMessage(true); },
         with(loading, {{"player_status_tag", 0}})},
        {"paused", [&] { engine()->playerDidPause(); }, with(loading, {{"player_status_tag", 0}})},
        {"completed", [&] { engine()->playerDidComplete(); }, with(loading, {{"player_status_tag", 0}})},
        {"reset", [&] { engine()->playerDidReset(); }, with(loading, {{"player_status_tag", 0}})},
        // Song titles from the stream reach the watch only through the song identified.
        {"a title heard", [&] { engine()->playerDidReceiveNewMetaInfo("Artist - Title", true); },
         with(loading, {{"player_status_tag", 0}})},
    };
    std::size_t published = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.event();
        const bool publishes = std::string(step.name) != "a title heard";
        EXPECT_EQ(watch_->contexts().size(), published += publishes ? 1 : 0);
        EXPECT_EQ(watch_->applicationContext(), step.context);
    }
    // A station that is no favourite, and an object the watch cannot tell apart, which changes nothing.
    engine()->playerDidStartLoadingObject(station(kOtherStation));
    EXPECT_EQ(watch_->applicationContext().at("player_object_is_favorite"), false);
    EXPECT_EQ(watch_->applicationContext().at("player_object").at("id"), kOtherStation);
    const auto count = watch_->contexts().size();
    engine()->playerDidStartLoadingObject(std::make_shared<ENTStreamableObject>());
    engine()->playerDidStartLoadingObject(nullptr);
    EXPECT_EQ(watch_->contexts().size(), count);
}

TEST_F(WatchLinkTest, WithoutWatchSupportThereIsNoSessionAndEveryUpdateDoesNothing) {
    const auto unsupported = std::make_shared<platform::InMemoryWatchSession>(false);
    platform::WatchSession::ScopedDefaultForTesting useUnsupported(unsupported);
    ZKIWCSessionManager::ScopedSharedInstanceForTesting other;
    other.manager->setupWCSession();
    EXPECT_EQ(other.manager->wcSession(), nullptr);
    EXPECT_FALSE(unsupported->activated());
    other.manager->updateApplicationContext(station(kStation), 1, false);
    other.manager->updateApplicationContext(0, std::string("Error"));
    other.manager->updateMetadata(nullptr);
    EXPECT_TRUE(unsupported->contexts().empty());
}

TEST_F(WatchLinkTest, RequestsAreAnsweredWithTheFavouritesTheCountryAndItsFirstStations) {
    ZKUDefaults::setDefaultCountryCode(std::string("us"));
    favorites()->addToFavorite(station(kStation), ZKUFavoritesManager::Synchronise::No);
    auto podcast = std::make_shared<ENTPodcast>();
    podcast->setObjectID(77);
    podcast->setTitle(std::string("Talk"));
    favorites()->addToFavorite(podcast, ZKUFavoritesManager::Synchronise::No);

    const auto favoriteReply = send({{"request", 3}});
    ASSERT_TRUE(favoriteReply);
    EXPECT_EQ(ids(favoriteReply->at("favorites_objects")), (std::vector<std::int64_t>{77, kStation}));
    EXPECT_EQ(favoriteReply->at("favorites_objects")[0].at("class"), "podcast");

    EXPECT_EQ(send({{"request", 5}}), (json{{"current_country_code", "us"}}));

    // The country's first 15 stations by rank; hidden ones among them are left out, not replaced.
    const auto country = ZKUDefaults::currentCountry()->countryID;
    ASSERT_TRUE(country);
    const auto file = zkxtest::workingCatalogue();
    std::vector<std::int64_t> first;
    for (const auto& row :
         zkxtest::query(file, "SELECT id FROM radio WHERE country = ? ORDER BY ord ASC LIMIT 15", {*country}))
        first.push_back(std::get<std::int64_t>(row.at("id")));
    ASSERT_EQ(first.size(), 15u) << "the packaged catalogue has more than 15 stations in the country";
    zkxtest::execute(file,
                     "UPDATE radio SET hidden = 0 WHERE id IN (SELECT id FROM radio WHERE country = ? ORDER "
                     "BY ord ASC LIMIT 15)",
                     {*country});
    const auto top = send({{"request", 4}});
    ASSERT_TRUE(top);
    EXPECT_EQ(ids(top->at("top_radios_objetcs")), first);

    zkxtest::execute(file, "UPDATE radio SET hidden = 1 WHERE id IN (?, ?)", {first[0], first[7]});
    const auto fewer = send({{"request", 4}});
    ASSERT_TRUE(fewer);
    auto visible = first;
    std::erase(visible, first[0]);
    std::erase(visible, first[7]);
    EXPECT_EQ(ids(fewer->at("top_radios_objetcs")), visible);

    // Request 1 publishes the context again, untouched; without one yet it is an empty one.
    EXPECT_EQ(send({{"request", 1}}), std::nullopt);
    ASSERT_EQ(watch_->contexts().size(), 1u);
    EXPECT_EQ(watch_->contexts().back(), json::object());
    engine()->playerIsBufferingWithPercentage(5);
    send({{"request", 1}});
    ASSERT_EQ(watch_->contexts().size(), 3u);
    EXPECT_EQ(watch_->contexts().back(), (json{{"player_status_tag", 1}}));
}

TEST_F(WatchLinkTest, PlayActionsPlayTheCatalogueItemNamedByItsIdOrStartByThemselves) {
    // The watch's title and stream address are not used: the station is the catalogue's.
    auto named = tag("radio", kStation);
    named["title"] = "Watch FM";
    named["stream_url"] = "http://attacker.invalid/stream";
    EXPECT_EQ(send({{"player_action", 1}, {"current_object_player", named}}), std::nullopt);
    EXPECT_EQ(playingId(), kStation);
    EXPECT_EQ(sound()->currentPlayingObject()->title(), "Test FM");
    EXPECT_TRUE(sound()->playing());

    send({{"player_action", 0}});
    EXPECT_FALSE(sound()->playing());

    // A list: the items the phone knows, in order; the others are left out.
    send({{"player_action", 1},
          {"current_objects_player",
           {tag("radio", 123456789), tag("radio", kOtherStation), tag("radio", kStation)}}});
    EXPECT_EQ(playingId(), kOtherStation);
    ASSERT_EQ(sound()->playingObjects().size(), 2u);
    EXPECT_EQ(sound()->playingObjects()[1]->objectID(), kStation);
    send({{"player_action", 7}});
    EXPECT_FALSE(sound()->playing());

    // An item of another kind is one the phone holds: here the favourite podcast; an episode it does
    // not know, with only the watch's address to go by, is never played.
    auto podcast = std::make_shared<ENTPodcast>();
    podcast->setObjectID(77);
    podcast->setTitle(std::string("Talk"));
    favorites()->addToFavorite(podcast, ZKUFavoritesManager::Synchronise::No);
    EXPECT_EQ(ZKIWCSessionManager::objectFromDictionary(tag("podcast", 77)),
              favorites()->favoritePodcasts().at(0));
    auto episode = tag("podcastEposide", 5);
    episode["stream_url"] = "http://attacker.invalid/episode.mp3";
    EXPECT_EQ(ZKIWCSessionManager::objectFromDictionary(episode), nullptr);
    EXPECT_EQ(ZKIWCSessionManager::objectFromDictionary(tag("radio", 123456789)), nullptr);
    EXPECT_EQ(ZKIWCSessionManager::objectFromDictionary({{"id", kStation}}), nullptr);
}

TEST_F(WatchLinkTest, APlayActionWithoutItemsStartsTheLastStationOrElseTheFirstRecommendedOne) {
    ZKUDefaults::setLastRadioPlayed(kOtherStation);
    send({{"player_action", 1}});
    EXPECT_EQ(playingId(), kOtherStation);
    // While something plays, it starts nothing else.
    ZKUDefaults::setLastRadioPlayed(kStation);
    send({{"player_action", 1}, {"current_object_player", tag("radio", 123456789)}});
    EXPECT_EQ(playingId(), kOtherStation);

    send({{"player_action", 0}});
    zkxtest::execute(zkxtest::workingCatalogue(), "UPDATE radio SET hidden = 1 WHERE id = ?", {kStation});
    const auto recommended = favorites()->defaultRecommendedRadios();
    ASSERT_FALSE(recommended.empty());
    send({{"player_action", 1}});
    EXPECT_EQ(playingId(), recommended.front()->objectID());
}

TEST_F(WatchLinkTest, FavouriteActionsChangeTheFavouritesOnTheMainQueueOnlyForItemsThePhoneKnows) {
    bool answered = false;
    watch_->sendMessage({{"favorite_action", 0}, {"object_tag", tag("radio", kStation)}},
                        [&](std::optional<json> reply) { answered = !reply; });
    EXPECT_TRUE(answered) << "no reply comes";
    EXPECT_FALSE(favorites()->isFavorite(station(kStation))) << "not before the main queue runs";
    platform::RunLoop::runUntilIdle(platform::RunLoop::scaledTimeout(20s));
    EXPECT_TRUE(favorites()->isFavorite(station(kStation)));

    send({{"favorite_action", 0}, {"object_tag", tag("radio", 123456789)}});
    send({{"favorite_action", 0}, {"object_tag", "radio"}});
    send({{"favorite_action", 0}});
    EXPECT_EQ(favorites()->favoriteRadios().size(), 1u);

    send({{"favorite_action", 1}, {"object_tag", tag("radio", kStation)}});
    EXPECT_FALSE(favorites()->isFavorite(station(kStation)));
}

TEST_F(WatchLinkTest, MessagesWithoutAKnownKeyOrAnIntegerValueOrAReplyHandlerAreIgnored) {
    ZKUDefaults::setLastRadioPlayed(kStation);
    const json ignored[] = {
        json::object(),
        {{"something", 1}},
        {{"player_action", "1"}},
        {{"player_action", 1.5}},
        {{"request", true}},
        {{"request", 2}},
        {{"request", 99}},
        // The first key present decides, even with a value it cannot use.
        {{"request", 5}, {"player_action", "play"}},
        json::array({1, 2}),
    };
    for (const auto& message : ignored) {
        SCOPED_TRACE(message.dump());
        EXPECT_EQ(send(message), std::nullopt);
    }
    // A message sent without waiting for a reply is not handled at all.
    watch_->sendMessageWithoutReply({{"player_action", 1}});
    platform::RunLoop::runUntilIdle(platform::RunLoop::scaledTimeout(20s));
    EXPECT_EQ(playingId(), std::nullopt);
    EXPECT_TRUE(watch_->contexts().empty());
}

}  // namespace
