/*
 * Checks how database rows turn into a user's saved entries, queued operations, last opened
 * stream, recordings and generic entities. Each test builds its rows in memory as maps from column
 * name to value, passes them to a static factory and compares the fields of what comes back. The
 * factories come in two forms: one takes a pointer to a single row and can answer null, the other
 * takes a list and returns a vector. For saved entries and operations, a row that yields no usable
 * object is left out of that vector, so positions in the result need not match positions in the
 * input.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ZKXDataProvider/entities/ENTEntity.h"
#include "ZKXDataProvider/entities/ENTLastOpenURL.h"
#include "ZKXDataProvider/entities/ENTMusic.h"
#include "ZKXDataProvider/entities/ENTOperation.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ZKXDataProvider/entities/ENTRecord.h"
#include "ZKXDataProvider/entities/ENTUserSelectedMusic.h"
#include "ZKXDataProvider/entities/ENTUserSelectedPodcast.h"
#include "ZKXDataProvider/entities/ENTUserSelectedRadios.h"

namespace {

// The timestamp is passed as a database value rather than an integer so that a test can also store
// a null in that column. The name follows from the id, so id 3 gives "Item 3".
ZKXDatabaseRow entryRow(std::int64_t id, ZKXDatabaseValue timestamp) {
    return {{"id", id}, {"name", "Item " + std::to_string(id)}, {"timestamp", std::move(timestamp)}};
}

TEST(ENTUserSelectedEntity, EntriesSortNewestFirst) {
    auto radios = ENTUserSelectedRadios::createUserSelectedEntitiesFromDB(
        {entryRow(1, std::int64_t{100}), entryRow(2, std::int64_t{300})});
    auto podcasts = ENTUserSelectedPodcast::createUserSelectedEntitiesFromDB(
        {entryRow(3, std::int64_t{200}), entryRow(4, ZKXDatabaseNull{}), entryRow(5, std::int64_t{-1})});
    // Copying into a vector of the base type lets radios and podcasts be merged and sorted in one
    // list.
    std::vector<std::shared_ptr<ENTUserSelectedEntity>> entries = radios;
    entries.insert(entries.end(), podcasts.begin(), podcasts.end());
    // OrderedAscending means that the left entry goes first, and compare gives that to the larger
    // timestamp, so 300 precedes 200. The sort is stable, so entries with equal timestamps would
    // keep their insertion order.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a->compare(*b) == ENTComparisonResult::OrderedAscending;
    });
    // Entry 4 has a null timestamp and entry 5 has -1. Reading null as 0 puts 4 ahead of 5, which
    // would not happen if null meant "older than everything".
    std::vector<std::int64_t> order;
    for (const auto& entry : entries) order.push_back(entry->object->objectID().value_or(0));
    EXPECT_EQ(order, (std::vector<std::int64_t>{2, 3, 1, 4, 5}));  // absent timestamp counts as 0
    // After the merge each entry still holds an item of its own kind: id 2 came from the radio
    // rows and id 3 from the podcast rows.
    EXPECT_NE(std::dynamic_pointer_cast<ENTRadio>(entries[0]->object), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ENTPodcast>(entries[1]->object), nullptr);

    ENTUserSelectedEntity a, b;
    a.timestamp = 5;
    b.timestamp = 5;
    EXPECT_EQ(a.compare(b), ENTComparisonResult::OrderedSame);
    // The lowest 64-bit value rules out comparing by subtraction, since 5 minus INT64_MIN
    // overflows. Both directions are checked so that the result stays antisymmetric.
    b.timestamp = INT64_MIN;
    EXPECT_EQ(a.compare(b), ENTComparisonResult::OrderedAscending);
    EXPECT_EQ(b.compare(a), ENTComparisonResult::OrderedDescending);
}

TEST(ENTUserSelectedEntity, EntriesWithoutItemAreSkipped) {
    // A non-zero "hidden" column means the row gives no item, and an entry without an item is not
    // created. An explicit 0 behaves like a missing column.
    auto hidden = entryRow(1, std::int64_t{10});
    hidden["hidden"] = std::int64_t{1};
    auto visible = entryRow(2, std::int64_t{20});
    visible["hidden"] = std::int64_t{0};
    auto radios = ENTUserSelectedRadios::createUserSelectedEntitiesFromDB(
        {hidden, visible, entryRow(3, std::int64_t{30})});
    // ASSERT stops the test here on a wrong size, so the indexing below never runs past the end.
    // Row 1 is gone, which moves row 2 to index 0.
    ASSERT_EQ(radios.size(), 2u);
    EXPECT_EQ(radios[0]->object->objectID(), 2);
    EXPECT_EQ(radios[0]->timestamp, 20);
    EXPECT_EQ(radios[1]->object->objectID(), 3);  // a favourites row without "hidden" keeps its station
    // The single-row factory reports the same hidden row as null instead of skipping it, so its
    // callers have to check the result. A null row pointer gets the same answer.
    EXPECT_EQ(ENTUserSelectedRadios::createUserSelectedEntityFromDB(&hidden), nullptr);
    EXPECT_EQ(ENTUserSelectedRadios::createUserSelectedEntityFromDB(nullptr), nullptr);

    ZKXDatabaseRow song = entryRow(4, std::int64_t{40});
    song["country_code"] = std::string("us");
    auto music = ENTUserSelectedMusic::createUserSelectedEntityFromDB(&song);
    ASSERT_NE(music, nullptr);
    // The static cast does no run-time check; it relies on this factory filling the entry with an
    // ENTMusic. The country code is read from the same row as the entry.
    EXPECT_EQ(std::static_pointer_cast<ENTMusic>(music->object)->countryCode(), "us");
}

TEST(ENTOperation, InvalidElementDropsTheRowAndAMissingOneIsNoElement) {
    // An empty optional leaves the "element" column out of the row altogether, while a
    // ZKXDatabaseNull stores the column with a null in it. The test needs both cases.
    auto operationRow = [](std::int64_t id, std::optional<ZKXDatabaseValue> element) {
        ZKXDatabaseRow row{{"object_id", id},
                           {"operation_type", std::int64_t{2}},
                           {"object_type", std::int64_t{1}},
                           {"timestamp", std::int64_t{1493899331000}}};
        if (element) row["element"] = *element;
        return row;
    };
    auto operations = ENTOperation::createOperationsFromDB({
        operationRow(1, std::string(R"({"action": "add", "element": {"type": "radio", "id": 1}})")),
        operationRow(2, std::string("{not json")),
        operationRow(3, std::nullopt),
        operationRow(4, std::string("[1, 2]")),
        operationRow(5, std::string("")),
        operationRow(6, ZKXDatabaseNull{}),
    });
    // Rows 1, 3 and 6 survive. Row 2 is not JSON and row 4 is valid JSON but an array instead of
    // an object, so both are dropped whole, whereas a missing or null element only leaves the
    // operation without one.
    ASSERT_EQ(operations.size(), 3u);
    EXPECT_EQ(operations[0]->objectID, 1);
    EXPECT_EQ(operations[0]->operationType, 2);
    EXPECT_EQ(operations[0]->objectType, 1);
    EXPECT_EQ(operations[0]->timestamp, 1493899331000);
    ASSERT_TRUE(operations[0]->element);
    EXPECT_EQ((*operations[0]->element)["element"]["type"], "radio");
    EXPECT_EQ(operations[1]->objectID, 3);
    EXPECT_EQ(operations[1]->element, std::nullopt);
    EXPECT_EQ(operations[2]->objectID, 6);
    EXPECT_EQ(operations[2]->element, std::nullopt);
}

TEST(UserEntries, ReadersOfLastStreamRecordAndEntry) {
    // Both numbers lie outside the 32-bit range, so an identifier narrowed to int anywhere on the
    // way would change its value and fail the checks.
    ZKXDatabaseRow last{{"radio", std::int64_t{5000000000}},
                        {"stream", std::int64_t{-6000000000}},
                        {"stream_url", std::string("http://s")}};
    auto url = ENTLastOpenURL::createLastOpenURLFromDB(&last);
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(url->radioID, 5000000000);
    EXPECT_EQ(url->streamID, -6000000000);
    // The row has no "id" column, which shows up as identifier=0 in the text.
    EXPECT_EQ(url->description(),
              "<ENTLastOpenURL identifier=0, radioID=5000000000, streamID=-6000000000, streamUrl=http://s>");
    // Identical rows are not merged: two in, two out.
    EXPECT_EQ(ENTLastOpenURL::createLastOpenURLsFromDB({last, last}).size(), 2u);

    ZKXDatabaseRow recordRow{{"id", std::int64_t{3}},
                             {"name", std::string("Morning show")},
                             {"file_name", std::string("a.mp3")},
                             {"image_url", std::string("http://i")},
                             {"record_date", std::string("2017-05-04")},
                             {"top_id", std::int64_t{12}},
                             {"stream_url", std::string("ignored")}};
    auto record = ENTRecord::createRecordFromDB(&recordRow);
    ASSERT_NE(record, nullptr);
    // A recording does not take its stream address from the row, even when that column is filled.
    // The "top_id" column is what becomes musicID.
    EXPECT_EQ(record->streamURL(), std::nullopt);
    EXPECT_EQ(record->recordDate(), "2017-05-04");
    EXPECT_EQ(record->musicID(), 12);
    EXPECT_EQ(record->description(),
              "<ENTRecord name=Morning show, fileName=a.mp3, imageUrl=http://i, identifier=3>");
    EXPECT_EQ(record->classDescription(), "Record");
    EXPECT_EQ(ENTRecord::createRecordsFromDB({recordRow}).size(), 1u);

    ZKXDatabaseRow entityRow{{"id", std::int64_t{7}},
                             {"type", std::int64_t{2}},
                             {"subtype", std::int64_t{1}},
                             {"timestamp", std::int64_t{99}}};
    auto entity = ENTEntity::createEntityFromDB(&entityRow);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->timestamp, 99);
    // The text is compared exactly, including the spaces around the first equals sign and their
    // absence around the second.
    EXPECT_EQ(entity->description(), "<ENTEntity type = 2, subtype=1>");
    EXPECT_EQ(ENTEntity::createEntitiesFromDB({entityRow, entityRow}).size(), 2u);
    EXPECT_EQ(ENTEntity::createEntityFromDB(nullptr), nullptr);
}

}  // namespace
