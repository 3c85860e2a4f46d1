/*
 * Checks the JSON dictionaries that streamable objects are turned into and rebuilt from. Writing
 * starts from a base-class reference and records the concrete kind under "class"; reading uses
 * that tag to decide which type to build, and gives null when the tag is not recognised. The first
 * tests send a radio, a podcast, an episode, a chart song and a kept song through both directions.
 * The later ones feed in sparse or malformed dictionaries, where a bad tag costs the whole object
 * but a bad field costs only that field.
 */
#include <gtest/gtest.h>

#include "ZKXDataProvider/entities/ENTMusic.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTPodcastEpisode.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ZKXDataProvider/entities/ENTTop.h"
#include "tests/support/ScopedTimeZone.h"

namespace {

using nlohmann::json;

// Each text field has its own value, so when an episode shows a subtitle or image it was never
// given, the value can be traced back to this show.
std::shared_ptr<ENTPodcast> makeShow() {
    auto show = std::make_shared<ENTPodcast>();
    show->setObjectID(300);
    show->setTitle("Show");
    show->setSubTitle("Host");
    show->setImageURL("http://cdn/show.png");
    show->setCountry_code("es");
    return show;
}

TEST(WatchLinkDictionary, RadioRoundTrip) {
    ENTRadio radio;
    radio.setObjectID(42);
    radio.setTitle("Cadena");
    radio.setSubTitle("News");
    radio.setImageURL("http://cdn/radios/42.png");
    radio.setCountryID(34);
    radio.setGeolocationCodes("ES");
    radio.setHas_metadata(true);
    radio.setCityAndFrequency_aux("Madrid - 100.1");

    json map = ENTStreamableObject::createDictionaryFromObject(radio);
    // Comparing the whole object means that an extra key fails the test as well as a missing one.
    // The stream address was never set and is written as empty text instead of being left out.
    EXPECT_EQ(map, json({{"id", 42},
                         {"title", "Cadena"},
                         {"subtitle", "News"},
                         {"image_name", "42.png"},
                         {"image_url", "http://cdn/radios/42.png"},
                         {"stream_url", ""},
                         {"country_id", 34},
                         {"geolocation_codes", "ES"},
                         {"ignore_metadata", false},
                         {"hidden", false},
                         {"has_metadata", true},
                         {"city_and_frequency", "Madrid - 100.1"},
                         {"class", "radio"}}));
    // The image name is built as prefix, identifier and ".png", so "w_" and 42 give "w_42.png".
    // The dictionary above uses the same name without a prefix.
    EXPECT_EQ(radio.createDictionaryForCommunicationWithPrefix("w_")["image_name"], "w_42.png");

    // The cast doubles as a check of the tag: it gives null if "class" led to some other type, and
    // the ASSERT then ends the test before anything is dereferenced.
    auto back = std::dynamic_pointer_cast<ENTRadio>(ENTStreamableObject::createObjectFromDictionary(map));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->objectID(), 42);
    EXPECT_EQ(back->title(), "Cadena");
    EXPECT_EQ(back->subTitle(), "News");
    EXPECT_EQ(back->imageURL(), "http://cdn/radios/42.png");
    EXPECT_EQ(back->countryID(), 34);
    EXPECT_EQ(back->geolocationCodes(), "ES");
    EXPECT_TRUE(back->has_metadata());
    EXPECT_FALSE(back->hidden());
    EXPECT_EQ(back->cityAndFrequency_aux(), std::nullopt);  // looked up again when read
}

TEST(WatchLinkDictionary, PodcastAndEpisodeRoundTrip) {
    // The release date is written in local time with its offset, so the zone has to be fixed
    // before the episode is converted or the expected text would depend on the machine.
    zkxtest::ScopedTimeZone zone("Europe/Madrid");
    auto show = makeShow();
    json showMap = ENTStreamableObject::createDictionaryFromObject(*show);
    EXPECT_EQ(showMap["class"], "podcast");
    EXPECT_EQ(showMap["country_code"], "es");
    auto showBack =
        std::dynamic_pointer_cast<ENTPodcast>(ENTStreamableObject::createObjectFromDictionary(showMap));
    ASSERT_NE(showBack, nullptr);
    EXPECT_EQ(showBack->objectID(), 300);
    EXPECT_EQ(showBack->title(), "Show");
    EXPECT_EQ(showBack->subTitle(), "Host");
    EXPECT_EQ(showBack->imageURL(), "http://cdn/show.png");
    EXPECT_EQ(showBack->country_code(), "es");

    ENTPodcastEpisode episode;
    episode.setObjectID(301);
    episode.setTitle("Episode 1");
    episode.setStreamURL("http://cdn/ep1.mp3");
    episode.setParentPodcast(show);
    episode.setReleaseDate(ZKXDate(std::chrono::seconds(1493899331)));
    episode.setRanking(3);
    json map = ENTStreamableObject::createDictionaryFromObject(episode);
    // This exact spelling is the tag that the reader accepts; "podcastEpisode" is refused in
    // UnknownKindsGiveNothing. Writer and reader must keep using the same one.
    EXPECT_EQ(map["class"], "podcastEposide");
    // The episode has no subtitle or image of its own, so both are taken from its parent: the
    // show's title becomes the subtitle.
    EXPECT_EQ(map["subtitle"], "Show");
    EXPECT_EQ(map["image_url"], "http://cdn/show.png");
    // 1493899331 seconds is 12:02:11 UTC on 4 May 2017, and Madrid is two hours ahead in summer,
    // hence 14:02:11+0200.
    EXPECT_EQ(map["release_date"], "2017-05-04T14:02:11+0200");
    EXPECT_EQ(map["ranking"], 3);
    // The parent is nested as a complete dictionary, the same one the show gives by itself, and
    // that lets the reader rebuild it along with the episode.
    EXPECT_EQ(map["parent_podcast"], showMap);

    auto back =
        std::dynamic_pointer_cast<ENTPodcastEpisode>(ENTStreamableObject::createObjectFromDictionary(map));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->objectID(), 301);
    EXPECT_EQ(back->title(), "Episode 1");
    EXPECT_EQ(back->streamURL(), "http://cdn/ep1.mp3");
    // The offset in the text identifies the instant, and the date was set in whole seconds, so
    // nothing is lost by going through text.
    EXPECT_EQ(back->releaseDate(), episode.releaseDate());
    EXPECT_EQ(back->ranking(), 3);
    ASSERT_NE(back->parentPodcast(), nullptr);
    EXPECT_EQ(back->subTitle(), "Show");
    EXPECT_TRUE(back->isEqual(&episode));

    // An episode without parent, date or ranking leaves those keys out; an
    // empty date text gives no date.
    ENTPodcastEpisode bare;
    json bareMap = ENTStreamableObject::createDictionaryFromObject(bare);
    // contains is used because operator[] on a non-const json object inserts a null under a
    // missing key, which would alter the map that is read back below.
    EXPECT_FALSE(bareMap.contains("parent_podcast"));
    EXPECT_FALSE(bareMap.contains("release_date"));
    EXPECT_FALSE(bareMap.contains("ranking"));
    bareMap["release_date"] = "";
    auto bareBack = std::dynamic_pointer_cast<ENTPodcastEpisode>(
        ENTStreamableObject::createObjectFromDictionary(bareMap));
    ASSERT_NE(bareBack, nullptr);
    EXPECT_EQ(bareBack->releaseDate(), std::nullopt);
    EXPECT_EQ(bareBack->title(), "");
}

TEST(WatchLinkDictionary, ChartSongAndKeptSongRoundTrip) {
    ENTTop top;
    top.setObjectID(7);
    top.setTitle("Song");
    top.setSubTitle("Singer");
    top.setStreamURL("http://preview");
    top.setImageURL("http://art");
    json topMap = ENTStreamableObject::createDictionaryFromObject(top);
    // The image address has no file name in it, yet image_name is "7.png", so the name comes from
    // the identifier and not from the address.
    EXPECT_EQ(topMap, json({{"id", 7},
                            {"title", "Song"},
                            {"subtitle", "Singer"},
                            {"image_name", "7.png"},
                            {"image_url", "http://art"},
                            {"stream_url", "http://preview"},
                            {"class", "top"},
                            {"image_large_url", ""},
                            {"itunes_url", ""}}));
    auto topBack = ENTStreamableObject::createObjectFromDictionary(topMap);
    ASSERT_NE(std::dynamic_pointer_cast<ENTTop>(topBack), nullptr);
    // A chart song and a kept song are separate types, so the "top" tag must not produce an
    // ENTMusic.
    EXPECT_EQ(std::dynamic_pointer_cast<ENTMusic>(topBack), nullptr);
    EXPECT_EQ(topBack->objectID(), 7);
    EXPECT_EQ(topBack->subTitle(), "Singer");
    EXPECT_EQ(topBack->streamURL(), "http://preview");

    auto kept = ENTMusic::createFromTop(top);
    kept->setCountryCode("de");
    json keptMap = ENTStreamableObject::createDictionaryFromObject(*kept);
    EXPECT_EQ(keptMap["class"], "music");
    EXPECT_EQ(keptMap["country_code"], "de");
    // The chart song's own large image was empty in topMap; the kept song carries the chart song's
    // ordinary image address here instead.
    EXPECT_EQ(keptMap["image_large_url"], "http://art");
    auto keptBack =
        std::dynamic_pointer_cast<ENTMusic>(ENTStreamableObject::createObjectFromDictionary(keptMap));
    ASSERT_NE(keptBack, nullptr);
    EXPECT_EQ(keptBack->countryCode(), "de");
    EXPECT_EQ(keptBack->imageLargeURL(), "http://art");
    EXPECT_EQ(keptBack->itunesUrl(), "");
}

TEST(WatchLinkDictionary, IdentifierDefaultsDifferByKind) {
    ENTRadio radio;
    // An identifier that was never set is written as 0, so the dictionary cannot tell it apart
    // from a real 0.
    EXPECT_EQ(ENTStreamableObject::createDictionaryFromObject(radio)["id"], 0);

    // With only a tag present, each kind falls back to its own defaults. A chart song has no
    // identifier but an empty title, a kept song gets identifier 0, and a podcast has neither
    // identifier nor title. Code that tests for a missing identifier therefore cannot treat all
    // kinds alike.
    auto top = ENTStreamableObject::createObjectFromDictionary({{"class", "top"}});
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->objectID(), std::nullopt);
    EXPECT_EQ(top->title(), "");
    auto music = ENTStreamableObject::createObjectFromDictionary({{"class", "music"}});
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->objectID(), 0);
    EXPECT_EQ(std::static_pointer_cast<ENTMusic>(music)->countryCode(), "");
    auto show = ENTStreamableObject::createObjectFromDictionary({{"class", "podcast"}});
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->objectID(), std::nullopt);
    EXPECT_EQ(show->title(), std::nullopt);
}

TEST(WatchLinkDictionary, UnknownKindsGiveNothing) {
    // The tag must be a string that matches exactly, including case, so "Radio" fails where
    // "radio" works. A numeric tag, a missing tag and values that are not objects also end in null
    // rather than an exception.
    const json maps[] = {
        json::object(),
        {{"class", "podcastEpisode"}},
        {{"class", "PodcastEposide"}},
        {{"class", "Radio"}},
        {{"class", "station"}},
        {{"class", 1}},
        {{"id", 5}, {"title", "no class"}},
        json::array({"radio"}),
        json("radio"),
    };
    for (const auto& map : maps) {
        // The dumped map is added to the failure message because otherwise nothing would show
        // which entry of the loop failed.
        EXPECT_EQ(ENTStreamableObject::createObjectFromDictionary(map), nullptr) << map.dump();
    }
}

TEST(WatchLinkDictionary, WrongTypedValuesAreIgnored) {
    // Every value except the tag and ignore_metadata has a type other than the one written for it.
    // Text is not parsed into a number, so "42" gives no identifier, and 34.5 is not rounded to a
    // country.
    json radioMap = {{"class", "radio"},     {"id", "42"},         {"title", 5},
                     {"image_url", nullptr}, {"country_id", 34.5}, {"geolocation_codes", json::array()},
                     {"hidden", "yes"},      {"has_metadata", 1},  {"ignore_metadata", true}};
    auto radio =
        std::dynamic_pointer_cast<ENTRadio>(ENTStreamableObject::createObjectFromDictionary(radioMap));
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->objectID(), std::nullopt);
    EXPECT_EQ(radio->title(), std::nullopt);
    EXPECT_EQ(radio->imageURL(), std::nullopt);
    EXPECT_EQ(radio->countryID(), std::nullopt);
    EXPECT_EQ(radio->geolocationCodes(), std::nullopt);
    // The text "yes" is not a truth value, so the flag stays false, whereas the number 1 below
    // does count as true.
    EXPECT_FALSE(radio->hidden());
    EXPECT_TRUE(radio->has_metadata());  // truth values accept numbers
    EXPECT_TRUE(radio->ignoreMetadata());

    // The nested parent must be a dictionary and the date must be text, so a bare title and the
    // number 20170504 are both passed over without losing the episode.
    json episodeMap = {{"class", "podcastEposide"}, {"id", 9.0},
                       {"title", json::object()},   {"parent_podcast", "Show"},
                       {"release_date", 20170504},  {"ranking", "first"}};
    auto episode = std::dynamic_pointer_cast<ENTPodcastEpisode>(
        ENTStreamableObject::createObjectFromDictionary(episodeMap));
    ASSERT_NE(episode, nullptr);
    EXPECT_EQ(episode->objectID(), 9);  // a whole-valued double is an identifier
    EXPECT_EQ(episode->title(), "");
    EXPECT_EQ(episode->parentPodcast(), nullptr);
    EXPECT_EQ(episode->releaseDate(), std::nullopt);
    EXPECT_EQ(episode->ranking(), std::nullopt);

    auto music = ENTStreamableObject::createObjectFromDictionary({{"class", "music"}, {"id", false}});
    ASSERT_NE(music, nullptr);
    // A boolean is not taken as an identifier; the 0 is the same default a kept song gets when
    // "id" is missing.
    EXPECT_EQ(music->objectID(), 0);
}

}  // namespace
