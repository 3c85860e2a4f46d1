// The entity types' converters from native records and in-memory statistics records.

#include <gtest/gtest.h>

#include <chrono>

#include "ZKXDataProvider/entities/ENTAppPlaybackEvent.h"
#include "ZKXDataProvider/entities/ENTAppSongEvent.h"
#include "ZKXDataProvider/entities/ENTAppUsageEvent.h"
#include "ZKXDataProvider/entities/ENTMusic.h"
#include "ZKXDataProvider/entities/ENTNativeRecords.h"
#include "ZKXDataProvider/entities/ENTOperation.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ZKXDataProvider/entities/ENTStream.h"

namespace {

// Fields left out of a designated initializer keep their defaults, so the records below name only
// what the checks read. The names must follow the order in which the record declares them.
TEST(NativeRecords, CatalogueRecordsBecomeEntities) {
    auto radio = ENTRadio::createFromRadio({.identifier = 7,
                                            .name = "Cadena Ñ",
                                            .imageUrl = "https://img/radios/7.png",
                                            .countryId = 3,
                                            .geolocationCodes = "ES,PT",
                                            .hidden = true,
                                            .hasMetadata = true,
                                            .ord = 12});
    EXPECT_EQ(radio->objectID(), 7);
    EXPECT_EQ(radio->title(), "Cadena Ñ");
    // The television address is derived from imageUrl: the folder "radios" becomes "tvos_radios"
    // and the file name stays.
    EXPECT_EQ(radio->tvImageURL(), "https://img/tvos_radios/7.png");
    EXPECT_EQ(radio->countryID(), 3);
    EXPECT_EQ(radio->geolocationCodes(), "ES,PT");
    EXPECT_TRUE(radio->hidden());
    EXPECT_TRUE(radio->has_metadata());
    // Answers the opposite of hasMetadata for this record.
    EXPECT_FALSE(radio->ignoreMetadata());
    EXPECT_EQ(radio->ord(), 12);

    // Texts that are not UTF-8 are none; stream addresses are taken unchanged.
    EXPECT_EQ(ENTRadio::createFromRadio({.name = "\xff\xfe"})->title(), std::nullopt);
    EXPECT_EQ(ENTStream::createFromStream({.identifier = 2, .rank = 1, .url = "http://s/a b"})->streamURL,
              "http://s/a b");

    // A music record nests the song and adds the country code beside it; the entity flattens both,
    // with the artist as subtitle and the preview address as stream address.
    auto music = ENTMusic::createFromMusic(
        {.song = {.identifier = 5, .title = "Song", .artist = "Artist", .previewUrl = "https://p/5.m4a"},
         .countryCode = "fr"});
    EXPECT_EQ(music->subTitle(), "Artist");
    EXPECT_EQ(music->streamURL(), "https://p/5.m4a");
    EXPECT_EQ(music->countryCode(), "fr");

    auto operation = ENTOperation::createFromOperation({.objectId = 1, .element = R"({"id":4})"});
    // The element text is parsed, so this compares JSON values and not spelling: spaces or key
    // order would make no difference.
    EXPECT_EQ(operation->element, nlohmann::json({{"id", 4}}));
    // Text that does not parse leaves the element without a value, and the conversion still
    // returns an operation.
    EXPECT_EQ(ENTOperation::createFromOperation({.element = "{not json"})->element, std::nullopt);
}

TEST(NativeRecords, StatisticsRecordsBecomeEvents) {
    auto usage = ENTAppUsageEvent::createFromAppUsageEvent(
        {.sessionId = "S", .date = "2024-06-01T00:00:00+0000", .startUp = true});
    EXPECT_EQ(usage->sessionId, "S");
    EXPECT_TRUE(usage->startUp);

    auto playback = ENTAppPlaybackEvent::createFromAppPlaybackEvent({.radio = 3,
                                                                     .stream = 9,
                                                                     .endDate = "e",
                                                                     .success = false,
                                                                     .errorCode = 14,
                                                                     .errorDomain = "Playlists"});
    // jsonData() uses its own key names: errorCode goes out as "error_code" and stream as
    // "stream_id".
    EXPECT_EQ(playback->jsonData()["error_code"], 14);
    EXPECT_EQ(playback->jsonData()["stream_id"], 9);
    EXPECT_EQ(playback->errorDomain, "Playlists");

    auto song =
        ENTAppSongEvent::createFromAppSongEvent({.radio = 3, .startDate = 1717200000, .metadata = "T"});
    // The record counts seconds since the epoch, while the event holds a time point. from_time_t
    // gives the same instant for comparison.
    EXPECT_EQ(song->startDate, std::chrono::system_clock::from_time_t(1717200000));
    EXPECT_EQ(song->endDate, std::nullopt);  // 0: no date
    // A missing date leaves its key out of the JSON altogether, where a null value would still
    // count as contained.
    EXPECT_FALSE(song->jsonData().contains("end_date"));
}

}  // namespace
