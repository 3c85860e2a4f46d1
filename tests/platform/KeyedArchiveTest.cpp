/*
 * Checks KeyedArchive in both directions: objects it writes must read back equal, and an archive
 * in the phone's form must decode to plain values. PropertyListCodec serves as the second view of
 * the same bytes: it opens the written archive with its UIDs kept, and it builds the damaged
 * archives that decodeArray must refuse. In each archive an object is named by its index in
 * $objects, so the order of entries in the tables below carries meaning.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/storage/KeyedArchive.h"
#include "platform/storage/PropertyListCodec.h"
#include "tests/support/TempDir.h"

namespace {

using nlohmann::json;
using platform::KeyedArchive;
using platform::PropertyListCodec;

// Covers null, booleans, a negative number, a fraction, nested lists and an object without fields.
// A null inside a dictionary, such as attributes.i, has to survive the trip.
TEST(KeyedArchive, ObjectsComeBackWithTheirValues) {
    const std::vector<KeyedArchive::Object> objects = {
        {"CWCrossSelling2Ping",
         {{"identifier", "pi"},
          {"attributes",
           {{"a", 42}, {"i", nullptr}, {"ou", true}, {"to", -14400}, {"lc", "pt_BR"}, {"r", 0.5}}}}},
        {"Message",
         {{"settings", {{"list", {1, "two", json::array(), {{"deep", {nullptr}}}}}}}, {"count", 3}}},
        {"Empty", json::object()},
    };
    zkxtest::TempDir folder;
    const auto file = folder / "archive.plist";
    // The result is false when the write succeeded, so this stops the test before it reads a file
    // that was not written.
    ASSERT_FALSE(KeyedArchive::writeArray(file, objects));
    EXPECT_EQ(KeyedArchive::readArray(file), objects);
    // No objects must decode to an empty vector, which is a different answer from the empty
    // optional that stands for a refused archive.
    EXPECT_EQ(KeyedArchive::decodeArray(KeyedArchive::encodeArray({})), std::vector<KeyedArchive::Object>{});

    // The file is an archive as the platform's archiver writes it: a root array of objects naming
    // their classes, referring to each other by UID.
    auto archive =
        PropertyListCodec::decode(KeyedArchive::encodeArray(objects), PropertyListCodec::Uids::Keep);
    // Keeping the UIDs matters here: without that option the codec leaves them out, and neither
    // $top nor $class could be followed.
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->at("$archiver"), "NSKeyedArchiver");
    EXPECT_EQ(archive->at("$version"), 100000);
    const json& all = archive->at("$objects");
    EXPECT_EQ(all.at(0), "$null");
    // Follows two references: $top.root gives the index of the root array, and the $class of that
    // entry gives the index of its class description.
    const auto root = PropertyListCodec::asUid(archive->at("$top").at("root"));
    ASSERT_TRUE(root);
    const auto rootClass = PropertyListCodec::asUid(all.at(*root).at("$class"));
    EXPECT_EQ(all.at(*rootClass).at("$classname"), "NSArray");
}

// An archive of one ping as the phone's archiver writes it: mutable containers, nil values and
// NSString objects.
constexpr const char* kPhoneArchive = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>$archiver</key><string>NSKeyedArchiver</string>
<key>$version</key><integer>100000</integer>
<key>$top</key><dict><key>root</key><dict><key>CF$UID</key><integer>1</integer></dict></dict>
<key>$objects</key><array>
 <string>$null</string>
 <dict><key>NS.objects</key><array><dict><key>CF$UID</key><integer>2</integer></dict></array>
   <key>$class</key><dict><key>CF$UID</key><integer>9</integer></dict></dict>
 <dict><key>identifier</key><dict><key>CF$UID</key><integer>3</integer></dict>
   <key>attributes</key><dict><key>CF$UID</key><integer>4</integer></dict>
   <key>cookies</key><dict><key>CF$UID</key><integer>0</integer></dict>
   <key>$class</key><dict><key>CF$UID</key><integer>8</integer></dict></dict>
 <string>pg</string>
 <dict><key>NS.keys</key><array><dict><key>CF$UID</key><integer>5</integer></dict></array>
   <key>NS.objects</key><array><dict><key>CF$UID</key><integer>6</integer></dict></array>
   <key>$class</key><dict><key>CF$UID</key><integer>10</integer></dict></dict>
 <string>gi</string>
 <dict><key>NS.string</key><string>7</string><key>$class</key><dict><key>CF$UID</key><integer>11</integer></dict></dict>
 <string>unused</string>
 <dict><key>$classname</key><string>CWCrossSelling2Ping</string><key>$classes</key><array><string>CWCrossSelling2Ping</string><string>NSObject</string></array></dict>
 <dict><key>$classname</key><string>NSMutableArray</string><key>$classes</key><array><string>NSMutableArray</string><string>NSArray</string><string>NSObject</string></array></dict>
 <dict><key>$classname</key><string>NSMutableDictionary</string><key>$classes</key><array><string>NSMutableDictionary</string><string>NSDictionary</string><string>NSObject</string></array></dict>
 <dict><key>$classname</key><string>NSMutableString</string><key>$classes</key><array><string>NSMutableString</string><string>NSString</string><string>NSObject</string></array></dict>
</array></dict></plist>)";

// Traced through the table: root 1 lists object 2, whose class is entry 8. Its identifier is entry
// 3, "pg"; its attributes are entry 4, which pairs key 5, "gi", with entry 6, a string object
// holding "7". The cookies field points at entry 0, $null, and is absent from the result instead
// of being null. Entry 7 is named by nobody and changes nothing.
TEST(KeyedArchive, ReadsThePhoneArchiversForm) {
    auto objects = KeyedArchive::decodeArray(kPhoneArchive);
    ASSERT_TRUE(objects);
    EXPECT_EQ(*objects, (std::vector<KeyedArchive::Object>{
                            {"CWCrossSelling2Ping", {{"identifier", "pg"}, {"attributes", {{"gi", "7"}}}}}}));
}

TEST(KeyedArchive, RefusesWhatIsNotAnArchiveOfObjects) {
    auto uid = PropertyListCodec::uidValue;
    // Wraps an object table in the outer archive dictionary and encodes it. The root defaults to 1
    // because entry 0 is taken by $null in each table.
    auto archive = [&](json objects, std::uint64_t root = 1) {
        return PropertyListCodec::encode({{"$archiver", "NSKeyedArchiver"},
                                          {"$top", {{"root", uid(root)}}},
                                          {"$objects", std::move(objects)}});
    };
    // The class entries are shared by the tables below, but their index differs from table to
    // table, so each $class UID has to match the position used there.
    const json arrayClass = {{"$classname", "NSArray"}, {"$classes", {"NSArray", "NSObject"}}};
    const json pingClass = {{"$classname", "Ping"}, {"$classes", {"Ping", "NSObject"}}};
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Each table is broken in one place of the walk from root to elements. In the loop case root 1
    // lists object 2, whose field v names entry 5, an array that lists entry 5 again. When adding
    // an entry to a table, renumber the UIDs after it, or the case is refused for another reason
    // than its name says.
    const Case cases[] = {
        {"not a property list", "nonsense"},
        {"another archiver",
         PropertyListCodec::encode({{"$archiver", "Other"}, {"$objects", json::array()}})},
        {"root out of range", archive({"$null"}, 5)},
        {"root is $null", archive({"$null"}, 0)},
        {"root is not an array", archive({"$null", {{"$class", uid(2)}}, pingClass})},
        {"element is a text",
         archive({"$null", {{"NS.objects", {uid(2)}}, {"$class", uid(3)}}, "text", arrayClass})},
        {"reference loop", archive({"$null",
                                    {{"NS.objects", {uid(2)}}, {"$class", uid(3)}},
                                    {{"$class", uid(4)}, {"v", uid(5)}},
                                    arrayClass,
                                    pingClass,
                                    {{"NS.objects", {uid(5)}}, {"$class", uid(3)}}})},
    };
    for (const auto& c : cases) EXPECT_FALSE(KeyedArchive::decodeArray(c.bytes)) << c.name;

    // Forty arrays each naming the next one twice: a small file that would decode to 2^40 values.
    json doubling = {"$null",
                     {{"NS.objects", {uid(2)}}, {"$class", uid(3)}},
                     {{"$class", uid(4)}, {"v", uid(5)}},
                     arrayClass,
                     pingClass};
    for (std::uint64_t level = 0; level < 40; ++level) {
        // The entry about to be added gets index size(), so size() + 1 is the one after it. The
        // first round adds entry 5 naming 6 twice, and the last adds entry 44 naming 45 twice.
        const std::uint64_t next = doubling.size() + 1;
        doubling.push_back({{"NS.objects", {uid(next), uid(next)}}, {"$class", uid(3)}});
    }
    // Lands at index 45, the one the last array names, so no reference is out of range and only
    // the doubling is left to refuse.
    doubling.push_back("leaf");
    EXPECT_FALSE(KeyedArchive::decodeArray(archive(doubling)));
}

}  // namespace
