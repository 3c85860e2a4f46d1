// The candidate streams of a play request: the list from the catalogue or the
// stream cache, the taking order, playlist resolution with its group numbers
// and fallbacks, the attempt record and the cache rows.

#include <gtest/gtest.h>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXPlayer/Playlists/ParserLifecycle.h"
#include "ZKXPlayer/ZKXENTPlayerStreamMaster.h"
#include "platform/Utils.h"
#include "platform/runloop/RunLoop.h"
#include "platform/runloop/ScopedClock.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/ZKXPlayer/StreamPlayerTestSupport.h"
#include "tests/support/StationCatalogue.h"
#include "tests/support/TestServer.h"

namespace {

using namespace std::chrono_literals;
using Master = ZKXENTPlayerStreamMaster;
using List = ZKXENTPlayerStreamMasterList;
using zkxtest::address;

std::vector<std::string> urls(const Master::Streams& streams) {
    std::vector<std::string> out;
    for (const auto& stream : streams) out.push_back(stream->URL().absoluteString());
    return out;
}

// Shows a missing group number as -1, which cannot be mistaken for a real group since those count
// from 1.
std::vector<std::int64_t> groups(const Master::Streams& streams) {
    std::vector<std::int64_t> out;
    for (const auto& stream : streams) out.push_back(stream->replacedStreamID().value_or(-1));
    return out;
}

// Resolves `master` on the main queue; false when the completion never came.
bool resolve(Master& master) {
    bool done = false;
    master.resolve([&] { done = true; });
    // The main loop must run for the completion to arrive; the wait ends after 30 seconds at the
    // latest.
    return platform::RunLoop::runUntil([&] { return done; }, 30s);
}

// Follows one station through three situations: a cached row, the cache switched off, and the
// cache asked for but without a row. Two more stations cover a catalogue entry with no usable
// address and a station that is not in the catalogue.
TEST(PlayerStreamMasterList, ComesFromTheCacheOrTheCatalogueInRankOrder) {
    zkxtest::StationCatalogue catalogue(
        {{9001, {"http://a.invalid/1", "not an address", "http://a.invalid/3"}},
         {9002, {"no address", "nor this"}}});
    // Uses a stream ID and an address that the catalogue does not have, so the source of a result
    // can be told from its values.
    ZKXDataProvider::addLastOpenURLWithRadio(9001, 900199, "http://cached.invalid/live");

    bool fromCache = false;
    auto cached = List::createWithRadioID(9001, true, &fromCache);
    ASSERT_NE(cached, nullptr);
    EXPECT_TRUE(fromCache);
    ASSERT_EQ(cached->streamsCount(), 1u);
    auto master = cached->nextStreamMaster();
    // A cached address was already the final one, so its master comes resolved, with itself as the
    // single stream and no group number.
    EXPECT_TRUE(master->isResolved());
    EXPECT_EQ(master->streamId(), 900199);
    EXPECT_EQ(master->contextData(), 0);
    ASSERT_EQ(master->resolvedStreams()->size(), 1u);
    const auto& stream = master->resolvedStreams()->front();
    EXPECT_EQ(stream->URLMaster().absoluteString(), "http://cached.invalid/live");
    EXPECT_EQ(stream->URL().absoluteString(), "http://cached.invalid/live");
    EXPECT_FALSE(stream->isMaster());
    EXPECT_FALSE(stream->replacedStreamID().has_value());
    EXPECT_FALSE(cached->hasStreamsToConsume());

    // Without the cache, or without a row: the catalogue's streams.
    for (const bool useCache : {false, true}) {
        // The first pass ignores a row that still exists; the second asks for the cache after the
        // row is gone. Both must end at the catalogue.
        if (useCache) ZKXDataProvider::removeLastOpenURLForRadio(9001);
        // Preset to the wrong value, so the check below proves that the call writes it.
        fromCache = true;
        auto list = List::createWithRadioID(9001, useCache, &fromCache);
        ASSERT_NE(list, nullptr);
        EXPECT_FALSE(fromCache);
        std::vector<std::string> taken;
        std::vector<std::int64_t> positions;
        while (list->hasStreamsToConsume()) {
            auto next = list->nextStreamMaster();
            // Unlike the cached master, one from the catalogue may still turn out to be a playlist
            // and has to be resolved first.
            EXPECT_FALSE(next->isResolved());
            taken.push_back(next->streamUrl().absoluteString());
            positions.push_back(next->contextData().value_or(-1));
        }
        // The address that does not parse is skipped, its position used up.
        EXPECT_EQ(taken, (std::vector<std::string>{"http://a.invalid/1", "http://a.invalid/3"}));
        EXPECT_EQ(positions, (std::vector<std::int64_t>{0, 2}));
        EXPECT_EQ(list->nextStreamMaster(), nullptr);
    }

    // A known station without a usable address gives an empty list, while an unknown station gives
    // null. Callers have to handle both.
    auto unparsed = List::createWithRadioID(9002, false);
    ASSERT_NE(unparsed, nullptr);
    EXPECT_FALSE(unparsed->hasStreamsToConsume());
    EXPECT_EQ(List::createWithRadioID(9999, true), nullptr);
}

// Group numbers from the parser need not start at 1 or be consecutive. They are renumbered from 1
// in order of first appearance, so 5, 5, 7 becomes 1, 1, 2.
TEST(PlayerStreamMaster, GroupsAreNumberedInOrderOfAppearance) {
    struct Case {
        std::vector<std::int64_t> parserNumbers;
        std::vector<std::int64_t> groups;
    };
    const Case cases[] = {
        {{1, 1, 2, 2, 3}, {1, 1, 2, 2, 3}},
        {{5, 5, 7}, {1, 1, 2}},
        {{4, 4, 4}, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        auto master = Master::playerStreamWithID(1, 2, address("http://list.invalid/a.pls"), 0, true);
        Master::Links links;
        for (size_t i = 0; i < c.parserNumbers.size(); ++i)
            links.push_back({address("http://s.invalid/" + std::to_string(i)), "", c.parserNumbers[i]});
        master->resolveWithLinksForTesting(links);
        EXPECT_EQ(groups(*master->resolvedStreams()), c.groups);
        // The last entry is also the highest, because the numbers never fall in these rows.
        EXPECT_EQ(master->maxReplacedStreamID(), c.groups.back());
    }

    // Dropping a group keeps the others in order; nothing happens before resolution.
    auto master = Master::playerStreamWithID(1, 2, address("http://list.invalid/a.pls"), 0, true);
    EXPECT_EQ(master->maxReplacedStreamID(), 0);
    // Has no effect before resolution; in particular it must not mark the master as resolved.
    master->removeReplacedStreamsByID(1);
    EXPECT_FALSE(master->isResolved());
    master->resolveWithLinksForTesting({{address("http://s.invalid/a"), "", 1},
                                        {address("mmsh://s.invalid/a"), "", 1},
                                        {address("http://s.invalid/b"), "", 2}});
    // Removes both variants of the first link at once, so a single stream is left to consume.
    master->removeReplacedStreamsByID(1);
    EXPECT_EQ(urls(*master->resolvedStreams()), (std::vector<std::string>{"http://s.invalid/b"}));
    EXPECT_EQ(master->consumeNextStream()->URL().absoluteString(), "http://s.invalid/b");
    EXPECT_EQ(master->consumeNextStream(), nullptr);
    // Removing a group whose only stream has already been consumed must do no harm.
    master->removeReplacedStreamsByID(2);
}

// Covers both outcomes of a resolution: a playlist turns into its links, each with variants for
// other protocols, and anything else falls back to the address itself and its variants. In both
// cases the completion is called.
TEST(PlayerStreamMaster, APlaylistIsResolvedIntoItsLinksAndAFailureIntoFallbacks) {
    // The parsers have to be registered before a playlist can be resolved.
    ZKX::Player::Playlists::InitializeParsers();
    zkxtest::TestServer server;
    server.on("GET", "/list.m3u",
              zkxtest::Answer{.contentType = "audio/x-mpegurl",
                              .body = "#EXTM3U\nhttp://one.invalid/a\nmms://two.invalid/b\n"});
    server.on(
        "GET", "/bad.m3u",
        zkxtest::Answer{.contentType = "audio/x-mpegurl", .body = "#EXTM3U\nhttp://b\u00e4d.invalid/a\n"});
    server.on("GET", "/audio", zkxtest::Answer{.contentType = "audio/mpeg", .body = std::string(4096, '\0')});

    auto playlist = Master::playerStreamWithID(1, 2, address(server.url("/list.m3u")), 3, true);
    ASSERT_TRUE(resolve(*playlist));
    const auto& streams = *playlist->resolvedStreams();
    // An http link is tried as http, mmsh, mmst, but an mms link as mmsh, mmst, http. That order
    // differs from the fallback for an mms address in the table below, where http comes second.
    EXPECT_EQ(urls(streams), (std::vector<std::string>{"http://one.invalid/a", "mmsh://one.invalid/a",
                                                       "mmst://one.invalid/a", "mmsh://two.invalid/b",
                                                       "mmst://two.invalid/b", "http://two.invalid/b"}));
    // All variants of a link share its group, so they can be dropped together with
    // removeReplacedStreamsByID.
    EXPECT_EQ(groups(streams), (std::vector<std::int64_t>{1, 1, 1, 2, 2, 2}));
    for (const auto& stream : streams) {
        // Each stream keeps the address of the playlist it came from and the position given to the
        // master.
        EXPECT_EQ(stream->URLMaster().absoluteString(), server.url("/list.m3u"));
        EXPECT_EQ(stream->contextData(), 3);
    }

    const std::string plain = server.url("/audio");
    // substr(4) cuts off "http" and keeps the rest from "://" on, so only the scheme changes.
    const std::string mmsh = "mmsh" + plain.substr(4);
    const std::string mmst = "mmst" + plain.substr(4);
    struct Case {
        std::string address;
        std::vector<std::string> streams;
    };
    const Case cases[] = {
        // A stream that is no playlist: the address itself and its variants.
        {plain, {plain, mmsh, mmst}},
        // No link of the playlist is an address.
        {server.url("/bad.m3u"),
         {server.url("/bad.m3u"), "mmsh" + server.url("/bad.m3u").substr(4),
          "mmst" + server.url("/bad.m3u").substr(4)}},
        {"mms://127.0.0.1:1/live",
         {"mmsh://127.0.0.1:1/live", "http://127.0.0.1:1/live", "mmst://127.0.0.1:1/live"}},
        {"http://127.0.0.1:1/live",
         {"http://127.0.0.1:1/live", "mmsh://127.0.0.1:1/live", "mmst://127.0.0.1:1/live"}},
        {"https://127.0.0.1:1/live", {"https://127.0.0.1:1/live"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        auto master = Master::playerStreamWithID(1, 2, address(c.address), 0, true);
        // Success here means only that the completion came; it comes for an address that cannot be
        // played as well.
        ASSERT_TRUE(resolve(*master));
        EXPECT_EQ(urls(*master->resolvedStreams()), c.streams);
        // The fallbacks are variants of one address and so form a single group, numbered 1. An
        // https address has no variants and stands alone in it.
        EXPECT_EQ(groups(*master->resolvedStreams()), std::vector<std::int64_t>(c.streams.size(), 1));
    }
}

// The match ignores case and also looks into the query, as in "x?f=.M3u8". The shorter ".m3u" is
// an ordinary playlist and must not match.
TEST(PlayerStreamMaster, LiveStreamingAddressesAreKnownByTheirExtensionAnywhere) {
    for (const char* text :
         {"http://a.invalid/live.m3u8", "http://a.invalid/LIVE.M3U8", "http://a.invalid/x?f=.M3u8"})
        EXPECT_TRUE(Master::playerStreamWithID(1, 2, address(text), 0, true)->is_M3U8_Format()) << text;
    EXPECT_FALSE(
        Master::playerStreamWithID(1, 2, address("http://a.invalid/live.m3u"), 0, true)->is_M3U8_Format());
}

TEST(PlayerStreamMasterList, MastersComeOutInTheOrderTheyWereAdded) {
    auto list = List::create();
    for (const char* name : {"A", "B", "C"})
        list->addStreamMaster(
            Master::playerStreamWithID(1, 2, address(std::string("http://s.invalid/") + name), 0, true));
    // A null master is ignored: the list below holds just the three real ones, and the loop that
    // takes them relies on null as its end mark.
    list->addStreamMaster(nullptr);
    std::vector<std::string> taken;
    while (auto master = list->nextStreamMaster()) taken.push_back(master->streamUrl().absoluteString());
    EXPECT_EQ(taken,
              (std::vector<std::string>{"http://s.invalid/A", "http://s.invalid/B", "http://s.invalid/C"}));

    // A taken master is a copy that shares the resolved streams.
    auto resolved = Master::playerStreamWithID(1, 2, address("http://s.invalid/r"), 0, false);
    auto single = List::createWithStreamMaster(resolved);
    auto copy = single->nextStreamMaster();
    EXPECT_NE(copy, resolved);
    EXPECT_EQ(copy->resolvedStreams(), resolved->resolvedStreams());
}

// Follows one stream through a good attempt, a failed one and the writing of its cache row. The
// times come from a virtual clock, so they can be compared exactly and without waiting.
TEST(PlayerStream, TheAttemptRecordAndTheCacheRow) {
    zkxtest::StationCatalogue catalogue({{9003, {"http://a.invalid/1"}}});
    auto clock = std::make_shared<platform::VirtualClock>();
    // Installed before the stream records its first time, so all its dates come from the virtual
    // clock.
    platform::ScopedClock useClock(clock);
    auto stream = ZKXENTPlayerStream::streamWithMasterURL(
        address("http://list.invalid/a.pls"), address("http://s.invalid/live"), 900300, 9003, 1, "T", 0);
    stream->registerTheStartOfTest();
    // The virtual clock has not moved since the start was registered, so this is exactly the time
    // the stream recorded.
    const auto start = clock->wallNow();
    clock->advance(2s);
    stream->registerPlayingStart();
    clock->advance(2s);
    // The end falls 4 seconds after the start and playing began at 2, which keeps the two dates
    // apart in the checks.
    stream->registerTheEndOfTestWithError(std::nullopt);
    EXPECT_EQ(stream->startPlayingDate(), start + 2s);
    EXPECT_EQ(stream->endDateOfTest(), start + 4s);
    EXPECT_FALSE(stream->error().has_value());
    // A failure moves the play date back to the start.
    stream->registerTheEndOfTestWithError(Utils::errorWithDomain("Playback", -5, "I/O error"));
    EXPECT_EQ(stream->startPlayingDate(), start);
    EXPECT_EQ(stream->error()->code, -5);

    // The row is written although the last attempt ended with an error; addToCache does not depend
    // on the outcome.
    stream->addToCache();
    auto row = ZKXDataProvider::lastOpenURL(9003);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->streamUrl, "http://s.invalid/live");
    EXPECT_EQ(row->streamID, 900300);
    // An address with a query is never cached and clears the row.
    ZKXENTPlayerStream::streamWithMasterURL(address("http://s.invalid/live?sid=1"), 900300, 9003, 0)
        ->addToCache();
    EXPECT_EQ(ZKXDataProvider::lastOpenURL(9003), nullptr);
}

}  // namespace
