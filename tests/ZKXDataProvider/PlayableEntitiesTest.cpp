/*
 * Checks the playable entities without opening a database. Rows are written by hand as column
 * maps, turned into objects by the static create functions and read back through the getters,
 * while other cases fill objects through setters, or from JSON, and look at what is derived from
 * them. Those derived values are the clamped elapsed time, the clock texts, the rewritten artwork
 * address, equality, ordering and the description texts. The cases share only the row builder, so
 * they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ZKXDataProvider/entities/ENTAppMusic.h"
#include "ZKXDataProvider/entities/ENTMusic.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTPodcastEpisode.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ZKXDataProvider/entities/ENTTop.h"

namespace {

// The hidden flag comes in as a database value, not a bool, so that a case can pass NULL besides 0
// and 1. The city_and_frequency column is left out; a case that needs it adds it to the returned
// row.
ZKXDatabaseRow radioRow(std::int64_t id, ZKXDatabaseValue hidden) {
    return {{"id", id},
            {"name", "Radio " + std::to_string(id)},
            {"image_url", std::string("http://img/radios/") + std::to_string(id) + ".png"},
            {"country", std::int64_t{34}},
            {"geolocation_codes", std::string("ES,PT")},
            {"ignore_metadata", std::int64_t{0}},
            {"hidden", hidden},
            {"has_metadata", std::int64_t{1}},
            {"ord", std::int64_t{7}}};
}

TEST(ENTRadio, HiddenRowsAreLeftOutExceptWhereAskedFor) {
    const ZKXDatabaseRows rows = {radioRow(1, std::int64_t{0}), radioRow(2, std::int64_t{1}),
                                  radioRow(3, ZKXDatabaseNull{})};

    // A null result has two causes here, a missing row and a hidden one, so a caller that must
    // tell them apart needs the WithHidden form.
    EXPECT_EQ(ENTRadio::createRadioFromDB(&rows[1]), nullptr);
    ASSERT_NE(ENTRadio::createRadioFromDBWithHidden(&rows[1]), nullptr);
    EXPECT_TRUE(ENTRadio::createRadioFromDBWithHidden(&rows[1])->hidden());
    EXPECT_EQ(ENTRadio::createRadioFromDB(nullptr), nullptr);

    // Rows 1 and 3 survive and keep their row order; the hidden row 2 is dropped without leaving
    // an empty pointer in the list.
    auto visible = ENTRadio::createRadiosFromDB(rows);
    ASSERT_EQ(visible.size(), 2u);
    EXPECT_EQ(visible[0]->objectID(), 1);
    EXPECT_EQ(visible[1]->objectID(), 3);  // NULL in "hidden" reads NO

    auto all = ENTRadio::createAllRadiosDicFromDB(rows, ENTRadio::Hidden::Keep);
    EXPECT_EQ(all.size(), 3u);
    // Keys are the identifier as decimal text. The check is fatal because operator[] on a missing
    // key of a standard map inserts an empty pointer, which the next line would dereference.
    ASSERT_TRUE(all.count("2"));
    EXPECT_TRUE(all["2"]->hidden());
    auto shown = ENTRadio::createAllRadiosDicFromDB(rows, ENTRadio::Hidden::Skip);
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_FALSE(shown.count("2"));
}

// Three rows shrink to one entry: both rows with identifier 5 share the key "5" and the second
// overwrites the first, while the row whose identifier is NULL has no key to be stored under.
TEST(ENTRadio, AllRadiosMapSkipsRowsWithoutIdentifierAndKeepsTheLaterDuplicate) {
    ZKXDatabaseRow later = radioRow(5, std::int64_t{0});
    later["name"] = std::string("Later");
    ZKXDatabaseRow noId = radioRow(6, std::int64_t{0});
    noId["id"] = ZKXDatabaseNull{};
    auto all = ENTRadio::createAllRadiosDicFromDB({radioRow(5, std::int64_t{0}), later, noId},
                                                  ENTRadio::Hidden::Keep);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all["5"]->title(), "Later");
}

TEST(ENTRadio, ReadsEveryColumnAndLeavesMissingOrNullOnesAbsent) {
    auto row = radioRow(9, std::int64_t{0});
    // The row builder does not supply this column, so without this line cityAndFrequency() would
    // have nothing to read.
    row["city_and_frequency"] = std::string("Madrid - 101.3");
    auto radio = ENTRadio::createRadioFromDB(&row);
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->title(), "Radio 9");
    EXPECT_EQ(radio->imageURL(), "http://img/radios/9.png");
    EXPECT_EQ(radio->countryID(), 34);
    EXPECT_EQ(radio->geolocationCodes(), "ES,PT");
    EXPECT_FALSE(radio->ignoreMetadata());
    EXPECT_TRUE(radio->has_metadata());
    EXPECT_EQ(radio->ord(), 7);
    EXPECT_EQ(radio->cityAndFrequency(), "Madrid - 101.3");

    // Name and ord are present but NULL, while image_url, has_metadata and hidden are missing
    // altogether. Both forms read the same: optional fields become nullopt and flags become false.
    // An absent hidden flag therefore counts as visible, which is why the object is created at
    // all.
    ZKXDatabaseRow sparse{{"id", std::int64_t{4}}, {"name", ZKXDatabaseNull{}}, {"ord", ZKXDatabaseNull{}}};
    auto bare = ENTRadio::createRadioFromDB(&sparse);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->title(), std::nullopt);
    EXPECT_EQ(bare->ord(), std::nullopt);
    EXPECT_EQ(bare->imageURL(), std::nullopt);
    EXPECT_FALSE(bare->has_metadata());
}

TEST(ENTRadio, TelevisionArtworkRewritesEveryRadiosFolder) {
    // Only "/radios/" with both slashes is replaced, so "/radios" alone stays as it is. The scan
    // goes on behind each match: in "/radios/radios/1.png" the first match uses up the middle
    // slash, the rest starts with "radios/" and no longer matches. In "/radios/a/radios/1.png"
    // each folder has its own two slashes, so both change. A missing address stays missing and
    // does not turn into an empty text.
    const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
        {"http://cdn/radios/12.png", "http://cdn/tvos_radios/12.png"},
        {"http://cdn/radios/a/radios/1.png", "http://cdn/tvos_radios/a/tvos_radios/1.png"},
        {"http://cdn/radios/radios/1.png", "http://cdn/tvos_radios/radios/1.png"},  // no overlaps
        {"http://cdn/logos/12.png", "http://cdn/logos/12.png"},
        {"/radios", "/radios"},
        {"", ""},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [image, expected] : cases) {
        ENTRadio radio;
        radio.setImageURL(image);
        EXPECT_EQ(radio.tvImageURL(), expected) << image.value_or("(none)");
    }
}

// The setter clamps to the range from zero to the total: with a total of 100, -5 is stored as 0
// and 150 as 100. With a total of 0 there is no room at all, so 10 is stored as 0. NaN ends up as
// the total, which keeps the stored time an ordinary number.
TEST(ENTScrubbableObject, ElapsedTimeStaysWithinZeroAndTotal) {
    struct Case {
        double total, elapsed, stored;
    };
    const Case cases[] = {
        {100, -5, 0}, {100, 150, 100}, {100, 42.5, 42.5}, {0, 10, 0}, {0, -1, 0}, {100, std::nan(""), 100},
    };
    for (const auto& c : cases) {
        ENTPodcastEpisode episode;
        // The total has to be set before the elapsed time, because the clamp uses the total held
        // at that moment.
        episode.setTotalTime(c.total);
        episode.setElapsedTime(c.elapsed);
        EXPECT_EQ(episode.elapsedTime(), c.stored) << c.total << " " << c.elapsed;
    }
    ENTPodcastEpisode shrunk;
    shrunk.setTotalTime(100);
    shrunk.setElapsedTime(80);
    shrunk.setTotalTime(50);
    EXPECT_EQ(shrunk.elapsedTime(), 80);  // a new total does not limit the elapsed time again
}

// Hours appear only when they are not zero, minutes are not padded and seconds have two digits, so
// 3600 reads "1:0:00". Fractions are cut, not rounded: 59.9 reads "0:59". The remaining time
// carries its minus sign even at zero.
TEST(ENTScrubbableObject, TimeTexts) {
    struct Case {
        double total, elapsed;
        const char* elapsedText;
        const char* totalText;
        const char* remainingText;
    };
    // The remaining text comes from total minus elapsed: 7322 - 3725 = 3597 seconds, which is 59
    // minutes and 57 seconds, hence "-59:57". A negative total such as -30 is shown as zero.
    const Case cases[] = {
        {59.9, 59.9, "0:59", "0:59", "-0:00"},    {3600, 0, "0:00", "1:0:00", "-1:0:00"},
        {3725, 125, "2:05", "1:2:05", "-1:0:00"}, {7322, 3725, "1:2:05", "2:2:02", "-59:57"},
        {0, 0, "0:00", "0:00", "-0:00"},          {-30, 0, "0:00", "0:00", "-0:00"},
    };
    for (const auto& c : cases) {
        ENTTop top;
        top.setTotalTime(c.total);
        top.setElapsedTime(c.elapsed);
        EXPECT_EQ(top.stringForElapsedTime(), c.elapsedText) << c.total << " " << c.elapsed;
        EXPECT_EQ(top.stringForTotalTime(), c.totalText) << c.total;
        EXPECT_EQ(top.stringForRemainingTime(), c.remainingText) << c.total << " " << c.elapsed;
    }
    // Each component is the part left after the larger units are taken out: 3725.9 seconds is 1
    // hour, 2 minutes and 5 seconds, so the minutes are 2 and not 62. Negative values and NaN must
    // be caught before the conversion, since casting NaN or an out-of-range double to an integer
    // is undefined in C++.
    EXPECT_EQ(ENTScrubbableObject::hoursComponentForTimeInterval(-5), 0u);
    EXPECT_EQ(ENTScrubbableObject::minutesComponentForTimeInterval(3725.9), 2u);
    EXPECT_EQ(ENTScrubbableObject::secondsComponentForTimeInterval(3725.9), 5u);
    EXPECT_EQ(ENTScrubbableObject::hoursComponentForTimeInterval(std::nan("")), 0u);
}

// Titles differ on purpose, to show that only the stream address decides. Because a missing
// address never matches, this equality is not reflexive, and a search for an object without an
// address will not find that same object.
TEST(ENTScrubbableObject, EqualWhenStreamAddressesAreEqual) {
    ENTPodcastEpisode a, b, none;
    a.setStreamURL("http://cdn/ep1.mp3");
    a.setTitle("One");
    b.setStreamURL("http://cdn/ep1.mp3");
    b.setTitle("Another");
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_TRUE(b.isEqual(&a));
    EXPECT_FALSE(none.isEqual(&none));  // no address: not even equal to itself
    EXPECT_FALSE(a.isEqual(&none));
    EXPECT_FALSE(none.isEqual(&a));
    ENTTop other;
    other.setStreamURL("http://cdn/ep1.mp3");
    EXPECT_TRUE(a.isEqual(&other));  // the kind is not compared
    // The station has no stream address set either, yet it equals itself, which an episode in the
    // same state does not.
    ENTRadio radio;
    EXPECT_FALSE(radio.isEqual(&a));
    EXPECT_TRUE(radio.isEqual(&radio));  // stations keep identity
}

// The episode's own subtitle and image are set first to prove that the getters ignore them.
// Without a parent both read as absent, and once a parent is attached they return the show's title
// and image.
TEST(ENTPodcastEpisode, SecondLineAndArtworkComeFromTheShow) {
    ENTPodcastEpisode episode;
    episode.setSubTitle("own subtitle");
    episode.setImageURL("own image");
    EXPECT_EQ(episode.subTitle(), std::nullopt);
    EXPECT_EQ(episode.imageURL(), std::nullopt);
    auto show = std::make_shared<ENTPodcast>();
    show->setTitle("The Show");
    show->setImageURL("http://cdn/show.png");
    episode.setParentPodcast(show);
    EXPECT_EQ(episode.subTitle(), "The Show");
    EXPECT_EQ(episode.imageURL(), "http://cdn/show.png");
}

TEST(ENTPodcast, ReadsItsColumns) {
    ZKXDatabaseRow row{{"id", std::int64_t{77}},
                       {"name", std::string("Show")},
                       {"artist", std::string("Host")},
                       {"image_url", std::string("http://i")},
                       {"country_code", std::string("es")},
                       {"description", std::string("About")}};
    // The same row is passed twice to show that the list is not reduced by identifier: two rows
    // give two objects.
    auto shows = ENTPodcast::createPodcastsFromDB({row, row});
    ASSERT_EQ(shows.size(), 2u);
    EXPECT_EQ(shows[0]->objectID(), 77);
    EXPECT_EQ(shows[0]->title(), "Show");
    // The artist column is what becomes the second line of a show.
    EXPECT_EQ(shows[0]->subTitle(), "Host");
    EXPECT_EQ(shows[0]->imageURL(), "http://i");
    EXPECT_EQ(shows[0]->country_code(), "es");
    EXPECT_EQ(shows[0]->podcastDescription(), "About");
}

// The row has a single image column, and both the normal and the large image are filled from it,
// so callers can ask for either.
TEST(ENTTop, ReadsBothImagesFromOneColumnAndDescribesItself) {
    ZKXDatabaseRow row{{"id", std::int64_t{5}},
                       {"name", std::string("Song")},
                       {"artist", std::string("Singer")},
                       {"stream_url", std::string("http://preview")},
                       {"itunes_url", std::string("http://store")},
                       {"image_url", std::string("http://art")},
                       {"country_code", std::string("fr")}};
    auto top = ENTTop::createTopFromDB(&row);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->imageURL(), "http://art");
    EXPECT_EQ(top->imageLargeURL(), "http://art");
    EXPECT_EQ(top->description(),
              "<ENTTop name=Song, artist=Singer, streamUrl=http://preview, itunesUrl=http://store, "
              "imageUrl=http://art, identifier=5>");
    auto tops = ENTTop::createTopsFromDB({row});
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_EQ(tops[0]->className(), "ENTTop");

    // The chart row also serves ENTMusic, which reads country_code in addition.
    auto music = ENTMusic::createMusicFromDB(&row);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->countryCode(), "fr");
    // The first 20 characters reach exactly to the comma after the name, enough to show that the
    // text starts with the object's own class name and not with ENTTop.
    EXPECT_EQ(music->description().substr(0, 20), "<ENTMusic name=Song,");
}

// Country, nationality and release date are set on the source so that their absence in the copy
// proves they were dropped, not merely never filled.
TEST(ENTMusic, CopiesAChartSongButNotItsCountryOrDates) {
    ENTMusic source;
    source.setObjectID(8);
    source.setTitle("Song");
    source.setSubTitle("Singer");
    source.setStreamURL("http://preview");
    source.setItunesUrl("http://store");
    source.setImageURL("http://small");
    source.setCountryCode("us");
    source.setArtistNationality("GB");
    source.setReleaseDate(ZKXDate{});
    auto kept = ENTMusic::createFromTop(source);
    EXPECT_EQ(kept->objectID(), 8);
    EXPECT_EQ(kept->title(), "Song");
    EXPECT_EQ(kept->subTitle(), "Singer");
    EXPECT_EQ(kept->streamURL(), "http://preview");
    EXPECT_EQ(kept->itunesUrl(), "http://store");
    EXPECT_EQ(kept->imageURL(), "http://small");
    EXPECT_EQ(kept->imageLargeURL(), "http://small");  // no large image: the small one
    EXPECT_EQ(kept->countryCode(), std::nullopt);
    EXPECT_EQ(kept->artistNationality(), std::nullopt);
    EXPECT_EQ(kept->releaseDate(), std::nullopt);

    // The fallback to the small image applies only while the large one is missing; once it is set,
    // a new copy takes it unchanged.
    source.setImageLargeURL("http://large");
    EXPECT_EQ(ENTMusic::createFromTop(source)->imageLargeURL(), "http://large");
}

// ENTMusic answers "Top" just like ENTTop, so this word cannot tell the two apart; className() can
// be used for that. A show and the plain base object have no word at all.
TEST(ENTStreamableObject, KindWordsDescriptionsAndTitleOrder) {
    EXPECT_EQ(ENTRadio().classDescription(), "Radio");
    EXPECT_EQ(ENTPodcastEpisode().classDescription(), "Podcast");
    EXPECT_EQ(ENTTop().classDescription(), "Top");
    EXPECT_EQ(ENTMusic().classDescription(), "Top");
    EXPECT_EQ(ENTAppMusic().classDescription(), "AppMusic");
    EXPECT_EQ(ENTPodcast().classDescription(), std::nullopt);
    EXPECT_EQ(ENTStreamableObject().classDescription(), std::nullopt);

    EXPECT_TRUE(ENTRadio().isRegisterable());
    EXPECT_TRUE(ENTMusic().isRegisterable());
    EXPECT_FALSE(ENTPodcast().isRegisterable());

    ENTRadio radio;
    radio.setTitle("Cadena");
    // A missing value is printed as "(null)", so the text keeps its shape whatever is set.
    EXPECT_EQ(radio.description(), "<ENTRadio image_url=(null), name=Cadena>");

    ENTRadio other;
    other.setTitle("Onda");
    // Only titles are set here, and "Cadena" sorts before "Onda"; swapping the operands reverses
    // the result.
    EXPECT_EQ(radio.compare(other), ENTComparisonResult::OrderedAscending);
    EXPECT_EQ(other.compare(radio), ENTComparisonResult::OrderedDescending);
    EXPECT_EQ(radio.compare(radio), ENTComparisonResult::OrderedSame);
}

// The number under "filename" is not a text, so the field stays absent and no error is raised. The
// number 1 under "free" is accepted as true. The author becomes the second line and the
// "wikipedia" entry becomes info().
TEST(ENTAppMusic, BuildsFromItsJsonIgnoringWrongTypes) {
    auto music = ENTAppMusic::createFromJson({{"title", "Tune"},
                                              {"author", "Band"},
                                              {"image", "tune.png"},
                                              {"wikipedia", "http://wiki"},
                                              {"id", 12},
                                              {"filename", 3},
                                              {"free", 1}});
    EXPECT_EQ(music->title(), "Tune");
    EXPECT_EQ(music->subTitle(), "Band");
    EXPECT_EQ(music->image(), "tune.png");
    EXPECT_EQ(music->info(), "http://wiki");
    EXPECT_EQ(music->objectID(), 12);
    EXPECT_EQ(music->filename(), std::nullopt);
    EXPECT_TRUE(music->free());
    // The JSON has no such key, so this is the default: a song may be listened to unless something
    // says otherwise.
    EXPECT_TRUE(music->listen());
}

}  // namespace
