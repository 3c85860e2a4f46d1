/*
 * Exercises PropertyListCodec between JSON and property-list bytes: what survives a round trip,
 * what decoding leaves out or refuses, and what encoding throws on. JSON has no kinds for data,
 * dates or UIDs, so these travel as marked binary values made by dataValue, dateValue and uidValue
 * and told apart by asData, asDate and asUid. Damaged or oversized input makes decode return an
 * empty optional, while a value that cannot be stored makes encode and checkStorable throw. Files
 * the codec itself would not write are made with libplist, by hand as XML, or with
 * BinaryPlistBuilder.
 */
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "platform/storage/PropertyListCodec.h"
#include "tests/support/BinaryPlistBuilder.h"

namespace {

using nlohmann::json;
using platform::PropertyListCodec;
using Date = PropertyListCodec::Date;

// Converts to the tick length of Date itself, so the tests can state times as whole microseconds
// since 1970; negative counts lie before it.
Date unixMicros(std::int64_t micros) {
    return Date(std::chrono::duration_cast<Date::duration>(std::chrono::microseconds(micros)));
}

std::int64_t microsOf(Date when) {
    return std::chrono::duration_cast<std::chrono::microseconds>(when.time_since_epoch()).count();
}

// A failed decode becomes a text, which equals no dictionary, so a comparison fails with a
// readable message instead of reading an empty optional.
json roundTrip(const json& dictionary) {
    auto decoded = PropertyListCodec::decode(PropertyListCodec::encode(dictionary));
    return decoded ? *decoded : json("not decoded");
}

// JSON numbers compare by value, so 7u equals a 7 that comes back signed. The lists and
// dictionaries include empty ones and an empty key, and the data holds zero bytes, which must not
// cut it short.
TEST(PropertyListCodec, RoundTripsEveryKindOfValue) {
    json values = {
        {"text", "Zürich ☕"},
        {"empty text", ""},
        {"zero", 0},
        {"negative", -42},
        {"smallest", std::numeric_limits<std::int64_t>::min()},
        {"largest", std::numeric_limits<std::int64_t>::max()},
        {"unsigned", 7u},
        {"real", 0.1},
        {"negative real", -2.5e-300},
        {"yes", true},
        {"no", false},
        {"list", {1, "two", 3.5, false, json::array(), json::object()}},
        {"dictionary", {{"nested", {{"deeper", {1, 2}}}}, {"", "empty key"}}},
        {"data", PropertyListCodec::dataValue({0x00, 0xFF, 0x10, 0x00})},
        {"empty data", PropertyListCodec::dataValue({})},
        {"dated list", {PropertyListCodec::dateValue(unixMicros(1700000000250000))}},
    };
    EXPECT_EQ(roundTrip(values), values);
    EXPECT_EQ(roundTrip(json::object()), json::object());

    // NaN is unequal even to itself, so it cannot be in the table above, where one comparison
    // covers everything.
    auto nan = roundTrip({{"nan", std::nan("")}});
    EXPECT_TRUE(std::isnan(nan["nan"].get<double>()));
}

TEST(PropertyListCodec, KeepsDatesAsPropertyListsCan) {
    constexpr std::int64_t kReference = 978307200000000;  // 2001-01-01 in microseconds since 1970
    constexpr std::int64_t kSecond = 1000000;
    struct Case {
        const char* name;
        std::int64_t written;
        std::int64_t read;
        std::int64_t tolerance;
    };
    // After 2001 fractions are kept; before it they go, towards the earlier second: 99.25 s before
    // the reference reads back as 100 s before it. The earliest and latest rows are the ends of a
    // signed 32-bit count of seconds from 2001: 978307200 - 2147483648 = -1169176448 and 978307200
    // + 2147483647 = 3125790847.
    const Case cases[] = {
        {"the reference date", kReference, kReference, 0},
        {"a quarter second after it", kReference + kSecond / 4, kReference + kSecond / 4, 0},
        {"a time with microseconds", 1709296496789012, 1709296496789012, 0},
        {"the Unix epoch", 0, 0, 0},
        {"before 2001, whole", kReference - 100 * kSecond, kReference - 100 * kSecond, 0},
        {"before 2001, fraction dropped", kReference - 99 * kSecond - kSecond / 4, kReference - 100 * kSecond,
         0},
        {"the earliest", -1169176448000000, -1169176448000000, 0},
        {"the latest", 3125790847000000, 3125790847000000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto back = roundTrip({{"when", PropertyListCodec::dateValue(unixMicros(c.written))}});
        auto date = PropertyListCodec::asDate(back["when"]);
        ASSERT_TRUE(date.has_value());
        // These counts stay below 2^53, so turning them into doubles loses nothing and a tolerance
        // of 0 asks for the exact microsecond.
        EXPECT_NEAR(static_cast<double>(microsOf(*date)), static_cast<double>(c.read),
                    static_cast<double>(c.tolerance));
    }
}

TEST(PropertyListCodec, DatesKeepTheirMicrosecondsHoweverOftenTheFileIsRewritten) {
    // Every write of a settings file writes every value again: a date must not move.
    for (std::int64_t micros = 1704096520260000; micros < 1704096520270000; micros += 37) {
        json values = {{"when", PropertyListCodec::dateValue(unixMicros(micros))}};
        // Each pass starts from the result of the one before, so a rounding error that adds up
        // shows even if a single pass would hide it. The step of 37 tries 271 different fractions
        // within a hundredth of a second.
        for (int write = 0; write < 3; ++write) values = roundTrip(values);
        const auto date = PropertyListCodec::asDate(values["when"]);
        ASSERT_TRUE(date.has_value());
        // An assertion that ends the test, so one faulty conversion is reported once and not for
        // each remaining time.
        ASSERT_EQ(microsOf(*date), micros);
    }
}

TEST(PropertyListCodec, ReadsXmlPropertyLists) {
    const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>name</key><string>Radio</string>
	<key>count</key><integer>-3</integer>
	<key>volume</key><real>0.5</real>
	<key>on</key><true/>
	<key>bytes</key><data>AAEC</data>
	<key>since</key><date>2001-01-02T00:00:00Z</date>
	<key>codes</key><array><string>pt</string><string>gb</string></array>
</dict>
</plist>
)";
    auto decoded = PropertyListCodec::decode(xml);
    ASSERT_TRUE(decoded.has_value());
    // The date is one day after the start of 2001, 978307200 + 86400 seconds. The LL makes the
    // multiplication 64 bits wide; the product would not fit an int.
    json expected = {
        {"name", "Radio"},
        {"count", -3},
        {"volume", 0.5},
        {"on", true},
        {"bytes", PropertyListCodec::dataValue({0, 1, 2})},
        {"since", PropertyListCodec::dateValue(unixMicros((978307200 + 86400) * 1000000LL))},
        {"codes", {"pt", "gb"}},
    };
    EXPECT_EQ(*decoded, expected);
}

TEST(PropertyListCodec, LeavesOutWhatItCouldNotWriteBack) {
    // Property-list dates count 32-bit seconds from 2001, and texts hold no
    // NUL. A file may still hold half a second before the first of those
    // seconds, or a text with a NUL, which the next save would refuse: each is
    // left out, and the rest of the file is kept and can be written again.
    plist_t dictionary = plist_new_dict();
    // Built with libplist because encode throws on such a date. The dictionary takes over both
    // date nodes, so freeing it frees them as well.
    plist_dict_set_item(dictionary, "far", plist_new_date(std::numeric_limits<std::int32_t>::min(), -500000));
    plist_dict_set_item(dictionary, "since", plist_new_date(86400, 0));
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(dictionary, &bytes, &length);
    // The length is passed because binary property lists contain zero bytes. The copy must be made
    // before libplist's buffer is released.
    const std::string file(bytes, length);
    plist_to_bin_free(bytes);
    plist_free(dictionary);

    auto decoded = PropertyListCodec::decode(file);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded,
              (json{{"since", PropertyListCodec::dateValue(unixMicros((978307200 + 86400) * 1000000LL))}}));
    EXPECT_NO_THROW(PropertyListCodec::encode(*decoded));

    // The NUL is appended as a single character: inside the literal it would end the text when the
    // string is built from a pointer.
    const std::string xml = std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>code</key><string>g)") +
                            '\0' + R"(b</string><key>on</key><true/></dict></plist>)";
    decoded = PropertyListCodec::decode(xml);
    ASSERT_TRUE(decoded.has_value());
    // Only the entry with the NUL is gone; the one after it in the file is still read.
    EXPECT_EQ(*decoded, (json{{"on", true}}));
    EXPECT_NO_THROW(PropertyListCodec::encode(*decoded));
}

TEST(PropertyListCodec, RefusesWhatIsNotASettingsFile) {
    // The sample for the cases that cut or overwrite bytes; it holds the texts "key" and "a value"
    // that the next helper searches for.
    std::string binary = PropertyListCodec::encode({{"key", "a value long enough to cut"}});
    // A byte that is not UTF-8 in a text or a key: only a damaged file has one. NUL in either: the
    // same.
    auto damaged = [&binary](std::string_view text, char byte) {
        // Overwrites the second byte of the text in place, so the length and all offsets in the
        // binary file stay right and only the text is bad. 0xC4 opens a two-byte UTF-8 sequence,
        // but the byte after it, "v" or "y", cannot complete one.
        std::string bytes = binary;
        bytes[bytes.find(text) + 1] = byte;
        return bytes;
    };
    // Unlike the XML text with a NUL in the test before, which costs one entry, a NUL in these
    // binary files refuses the whole file. The rest are cut short, are no property list, or have a
    // root that is not a dictionary.
    const std::string cases[] = {
        damaged("a value", '\xC4'),
        damaged("key", '\xC4'),
        damaged("a value", '\0'),
        damaged("key", '\0'),
        "",
        "garbage that is no property list",
        binary.substr(0, binary.size() / 2),
        binary.substr(0, 8),
        R"(<?xml version="1.0"?><plist version="1.0"><array><string>x</string></array></plist>)",
        R"(<?xml version="1.0"?><plist version="1.0"><string>x</string></plist>)",
        R"(<?xml version="1.0"?><plist version="1.0"><dict><key>a</key><string>x</string>)",
    };
    for (const auto& bytes : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_FALSE(PropertyListCodec::decode(bytes).has_value());
    }
}

// {"key": V} where V names the level below twice, `levels` times over a one-letter text: a file of
// a few hundred bytes that reads as 2^levels texts.
std::string doublingEveryLevel(int levels) {
    zkxtest::BinaryPlistBuilder plist;
    auto level = plist.text("x");
    // One more object per level doubles the texts read: 8 levels give 256, 20 levels give
    // 1,048,576, from 23 objects in all.
    for (int i = 0; i < levels; ++i) level = plist.array({level, level});
    return plist.bytes(plist.dictionary({plist.text("key")}, {level}));
}

TEST(PropertyListCodec, RefusesABinaryFileThatWouldReadAsTooMuch) {
    // Takes any callable, since each shape is a lambda of its own type, and hands it a fresh
    // builder so that references never mix between files.
    const auto build = [](auto shape) {
        zkxtest::BinaryPlistBuilder plist;
        return plist.bytes(shape(plist));
    };
    using Plist = zkxtest::BinaryPlistBuilder;
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The rows reach different limits. The 64 KiB text repeated 600 times is few values but many
    // bytes, the number repeated 300,000 times is many values of little size, and the 300 nested
    // arrays are small in both and only deep.
    const Case cases[] = {
        {"each level naming the one below twice", doublingEveryLevel(20)},
        {"one 64 KiB text named 600 times (38 MiB)", build([](Plist& plist) {
             const auto big = plist.text(std::string(64 * 1024, 'a'));
             return plist.dictionary({plist.text("key")}, {plist.array(std::vector<Plist::Ref>(600, big))});
         })},
        {"one number named 300,000 times", build([](Plist& plist) {
             const auto one = plist.integer(1);
             return plist.dictionary({plist.text("key")},
                                     {plist.array(std::vector<Plist::Ref>(300000, one))});
         })},
        {"an array holding itself", build([](Plist& plist) {
             // A placeholder yields a reference before its content exists, which is what lets the
             // array name itself in the next line.
             const auto loop = plist.placeholder();
             plist.set(loop, {loop});
             return plist.dictionary({plist.text("key")}, {loop});
         })},
        {"nesting 300 deep", build([](Plist& plist) {
             auto level = plist.integer(1);
             for (int i = 0; i < 300; ++i) level = plist.array({level});
             return plist.dictionary({plist.text("key")}, {level});
         })},
        {"a reference past the last object",
         build([](Plist& plist) { return plist.dictionary({plist.text("key")}, {Plist::Ref{99}}); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Shows that the files are small, under 2 MiB, whatever they would expand to.
        EXPECT_LT(c.bytes.size(), 1u << 21);
        EXPECT_FALSE(PropertyListCodec::decode(c.bytes).has_value());
        // The limits must hold in both modes, as archives are read with their UIDs kept.
        EXPECT_FALSE(PropertyListCodec::decode(c.bytes, PropertyListCodec::Uids::Keep).has_value());
    }

    // Sharing within the limits reads as the copies it stands for.
    zkxtest::BinaryPlistBuilder plist;
    // This text serves as an element of the pair and as a key of the dictionary, and the pair is
    // the value of both keys.
    const auto shared = plist.text("same");
    const auto pair = plist.array({shared, shared});
    EXPECT_EQ(
        PropertyListCodec::decode(plist.bytes(plist.dictionary({plist.text("a"), shared}, {pair, pair}))),
        (json{{"a", {"same", "same"}}, {"same", {"same", "same"}}}));
    // Flattening gives one entry for each leaf, so the count is the number of texts read, 2^8.
    EXPECT_EQ(PropertyListCodec::decode(doublingEveryLevel(8)).value()["key"].flatten().size(), 256u);
}

TEST(PropertyListCodec, RejectsWhatAPropertyListCannotHold) {
    json deep = 1;
    for (int i = 0; i < 300; ++i) deep = json::array({deep});
    // Carries the date mark but not a date's length: the mark alone must not be enough.
    auto badDate = json::binary({1, 2, 3}, PropertyListCodec::kDateSubtype);
    struct Case {
        const char* name;
        json value;
    };
    // The two dates lie one second outside the range that the date test above accepts. The long
    // list has exactly kMaximumObjects elements and goes over the limit by the list itself. Texts
    // with a NUL are built with an explicit length, which would otherwise stop at the NUL.
    const Case rejected[] = {
        {"null", nullptr},
        {"null in a list", {1, nullptr}},
        {"null in a dictionary", {{"a", nullptr}}},
        {"an unsigned integer above INT64_MAX", std::numeric_limits<std::uint64_t>::max()},
        {"a string holding NUL", std::string("a\0b", 3)},
        {"a key holding NUL", {{std::string("a\0b", 3), 1}}},
        {"a date after 2069-01-19T03:14:07Z", PropertyListCodec::dateValue(unixMicros(3125790848000000))},
        {"a date before 1932-12-13T20:45:52Z", PropertyListCodec::dateValue(unixMicros(-1169176449000000))},
        {"a date of three bytes", badDate},
        {"nesting 300 deep", deep},
        {"more values than a reader takes", json::array_t(PropertyListCodec::kMaximumObjects, 1)},
        {"more bytes than a reader takes", std::string(PropertyListCodec::kMaximumBytes + 1, 'a')},
    };
    for (const auto& c : rejected) {
        SCOPED_TRACE(c.name);
        // Checked alone and as a dictionary entry, so a caller that asks checkStorable first gets
        // the same answer as from encode.
        EXPECT_THROW(PropertyListCodec::checkStorable(c.value), std::invalid_argument);
        EXPECT_THROW(PropertyListCodec::encode({{"key", c.value}}), std::invalid_argument);
    }
    // The root has to be a dictionary, even when the value is otherwise storable.
    EXPECT_THROW(PropertyListCodec::encode(json::array()), std::invalid_argument);
    // It is the value that counts, not the JSON number type: an unsigned number up to INT64_MAX is
    // accepted.
    EXPECT_NO_THROW(
        PropertyListCodec::checkStorable(std::uint64_t{std::numeric_limits<std::int64_t>::max()}));
}

// Data and dates are both binary JSON values, and neither may be read as the other. A plain text
// is not data and the plain number 0 is not a date, although the date at 0 microseconds is one.
TEST(PropertyListCodec, TellsDataFromDates) {
    auto data = PropertyListCodec::dataValue({1, 2});
    auto date = PropertyListCodec::dateValue(unixMicros(0));
    EXPECT_EQ(PropertyListCodec::asData(data), PropertyListCodec::Data({1, 2}));
    EXPECT_FALSE(PropertyListCodec::asDate(data).has_value());
    EXPECT_EQ(PropertyListCodec::asDate(date), unixMicros(0));
    EXPECT_FALSE(PropertyListCodec::asData(date).has_value());
    EXPECT_FALSE(PropertyListCodec::asData("AQI=").has_value());
    EXPECT_FALSE(PropertyListCodec::asDate(0).has_value());
}

TEST(PropertyListCodec, KeepsUidsOnlyWhenAsked) {
    const json archive = {{"root", PropertyListCodec::uidValue(3)}, {"text", "x"}};
    const auto bytes = PropertyListCodec::encode(archive);
    // By default the entry holding a UID is left out entirely, and its neighbour stays.
    EXPECT_EQ(PropertyListCodec::decode(bytes), json({{"text", "x"}}));
    auto kept = PropertyListCodec::decode(bytes, PropertyListCodec::Uids::Keep);
    ASSERT_TRUE(kept);
    EXPECT_EQ(PropertyListCodec::asUid(kept->at("root")), 3u);
    EXPECT_FALSE(PropertyListCodec::asData(kept->at("root")).has_value());
    // Eight bytes that end in 3 are still data: a UID is known by its mark, not by its content.
    EXPECT_FALSE(
        PropertyListCodec::asUid(PropertyListCodec::dataValue({0, 0, 0, 0, 0, 0, 0, 3})).has_value());
}

}  // namespace
