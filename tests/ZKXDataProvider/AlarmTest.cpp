/*
 * Checks how an alarm and the station it plays turn into JSON dictionaries and back, and how the
 * alarm works out its date and its label of repeat days. ENTAlarm nests the station's own
 * dictionary under "playerObject", so the alarm round trip rests on the station's, which is tested
 * first. Reading is lenient: missing or badly typed keys give defaults instead of an error.
 */
#include <gtest/gtest.h>

#include "ZKXDataProvider/entities/ENTAlarm.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "tests/support/ScopedTimeZone.h"

namespace {

using nlohmann::json;

// Builds a new but equal station at each call, so a test can compare with a second one. Both flags
// it sets are true, the opposite of their defaults, so a key lost in the conversion shows up.
std::shared_ptr<ENTRadio> makeStation() {
    auto radio = std::make_shared<ENTRadio>();
    radio->setObjectID(42);
    radio->setTitle("Cadena");
    radio->setImageURL("http://cdn/radios/42.png");
    radio->setGenres(json::array({{{"id", 1}, {"name", "News"}}}));
    radio->setFrequencies(json::array({{{"frequency", "100.1"}, {"city", 3}}}));
    radio->setCountryID(34);
    radio->setHidden(true);
    radio->setIgnoreMetadata(true);
    radio->setGeolocationCodes("ES");
    return radio;
}

TEST(AlarmDictionary, StationRoundTrip) {
    auto radio = makeStation();
    json map = radio->toDictionary();
    EXPECT_EQ(map, json({{"id", 42},
                         {"imageURL", "http://cdn/radios/42.png"},
                         {"title", "Cadena"},
                         {"genres", radio->genres().value()},
                         {"frequencies", radio->frequencies().value()},
                         {"countryID", 34},
                         {"hidden", true},
                         {"has_metadata", false},
                         {"geolocation_codes", "ES"},
                         {"ignore_metadata", true}}));
    // Converting the rebuilt station again compares all the stored values in one step.
    auto back = ENTRadio::createFromDictionary(map);
    EXPECT_EQ(back->toDictionary(), map);

    // Absent keys: no values, NO flags and the empty geolocation text.
    auto bare = ENTRadio::createFromDictionary(json::object());
    // A station read from an empty dictionary has "" as its geolocation text, while one built
    // directly, as below, leaves that key out. The three flags are written as false even when
    // nobody set them.
    EXPECT_EQ(bare->objectID(), std::nullopt);
    EXPECT_FALSE(bare->hidden());
    EXPECT_EQ(bare->geolocationCodes(), "");
    EXPECT_EQ(ENTRadio().toDictionary(),
              json({{"hidden", false}, {"has_metadata", false}, {"ignore_metadata", false}}));
}

TEST(AlarmDictionary, AlarmRoundTripKeepsOnlyStations) {
    ENTAlarm alarm;
    alarm.active = true;
    alarm.hour = 7;
    alarm.minute = 30;
    alarm.repeatDays = "0111110";
    alarm.radioOrPodcastToBePlayed = makeStation();
    json stored = alarm.toDictionary();
    EXPECT_EQ(stored["mHour"], 7);
    EXPECT_EQ(stored["mMinute"], 30);
    EXPECT_EQ(stored["mActive"], true);
    EXPECT_EQ(stored["mRepeat"], "0111110");
    EXPECT_EQ(stored["playerObject"], makeStation()->toDictionary());

    // The detour through text makes sure the dictionary survives being saved as JSON, not merely
    // being copied in memory.
    auto back = ENTAlarm::createFromDictionary(json::parse(stored.dump()));
    EXPECT_TRUE(back->isActive());
    EXPECT_EQ(back->hour, 7);
    EXPECT_EQ(back->minute, 30);
    EXPECT_EQ(back->repeatDays, "0111110");
    auto station = std::dynamic_pointer_cast<ENTRadio>(back->radioOrPodcastToBePlayed);
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(station->toDictionary(), stored["playerObject"]);

    // A podcast is left out without an error, so the alarm read back has its time but nothing to
    // play.
    alarm.radioOrPodcastToBePlayed = std::make_shared<ENTPodcast>();
    json podcastAlarm = alarm.toDictionary();
    EXPECT_FALSE(podcastAlarm.contains("playerObject"));
    EXPECT_EQ(ENTAlarm::createFromDictionary(podcastAlarm)->radioOrPodcastToBePlayed, nullptr);
}

TEST(AlarmDictionary, MissingOrWrongTypedKeysReadAsDefaults) {
    // Nothing is converted between types: the text "7" is not an hour and the number 1111111 is
    // not a repeat string. 1e12 is a number but far too large for a minute, and reads as 0. The
    // last entry is an array where a map is expected.
    const json files[] = {
        json::object(),
        {{"mHour", "7"},
         {"mMinute", 1e12},
         {"mActive", "yes"},
         {"mRepeat", 1111111},
         {"playerObject", "radio"}},
        json::array(),
    };
    for (const auto& file : files) {
        auto alarm = ENTAlarm::createFromDictionary(file);
        EXPECT_EQ(alarm->hour, 0) << file.dump();
        EXPECT_EQ(alarm->minute, 0) << file.dump();
        EXPECT_FALSE(alarm->active) << file.dump();
        EXPECT_EQ(alarm->repeatDays, std::nullopt) << file.dump();
        EXPECT_EQ(alarm->radioOrPodcastToBePlayed, nullptr) << file.dump();
    }
    // A number does count for the active flag: 1 reads as true, although the text "yes" above does
    // not.
    EXPECT_TRUE(ENTAlarm::createFromDictionary({{"mActive", 1}})->active);
}

TEST(ENTAlarm, DateIsTodayAtTheAlarmTimeEvenWhenPast) {
    // The alarm's hour and minute are local time, so the zone has to be fixed before the date is
    // computed.
    zkxtest::ScopedTimeZone zone("Europe/Madrid");
    ENTAlarm alarm;
    alarm.hour = 7;
    alarm.minute = 0;
    alarm.repeatDays = "1000001";
    // 2017-05-04 23:59:30 in Madrid (UTC+2).
    const ZKXDate lateEvening = ZKXDate(std::chrono::seconds(1493935170));
    // The result lies almost 17 hours before the given moment. It moves neither to tomorrow nor to
    // a repeat day, although this Thursday is not among the Sunday and Saturday of "1000001".
    EXPECT_EQ(ZKXDateFormatter::sharedInstance().stringFromDate(alarm.date(lateEvening)),
              "2017-05-04T07:00:00+0200");
    // The description gives the same instant in UTC: 07:00 at +0200 is 05:00 at +0000.
    EXPECT_EQ(alarm.debugDescription(lateEvening),
              "Alarm for date: 2017-05-04 05:00:00 +0000 with repeat [1000001]");
}

TEST(ENTAlarm, RepeatDaysLabel) {
    const std::vector<std::string> names = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    // The first digit is Sunday. Three or more days in a row become a range and shorter runs are
    // listed: "0111011" has the run Mon, Tue, Wed, giving "Mon-Wed", then Fri and Sat, giving
    // "Fri,Sat". The week does not wrap, so "1000001" is "Sun,Sat".
    const std::pair<const char*, const char*> cases[] = {
        {"0111110", "Mon-Fri"}, {"1000001", "Sun,Sat"}, {"0110100", "Mon,Tue,Thu"},
        {"1111111", "Sun-Sat"}, {"0000000", ""},        {"0111011", "Mon-Wed,Fri,Sat"},
    };
    for (const auto& [days, label] : cases) {
        ENTAlarm alarm;
        alarm.repeatDays = days;
        EXPECT_EQ(alarm.getRepeatDaysLableWithDaysName(names), label) << days;
    }
    // Names are cut to three characters, not three bytes: "é" takes two bytes in UTF-8 and "mié"
    // keeps it whole. Digit 3 is the one set, so four names are enough here.
    ENTAlarm spanish;
    spanish.repeatDays = "0001000";
    EXPECT_EQ(spanish.getRepeatDaysLableWithDaysName({"domingo", "lunes", "martes", "miércoles"}), "mié");
}

}  // namespace
