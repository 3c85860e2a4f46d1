/*
 * Checks how ENTRadio fills its city-and-frequency label and the other values it derives. Each
 * test installs its own lookup through a scoped object that lives to the end of the test, then
 * compares what the station returns with what the lookup supplied. The last test shares one
 * station between threads to check the same caching when the first reads overlap.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ZKXDataProvider/entities/ENTRadio.h"

namespace {

TEST(ENTRadio, LabelIsLookedUpOnceAndCachedOnlyWithAValue) {
    std::vector<std::optional<std::int64_t>> asked;
    std::optional<std::string> answer;
    // The lambda holds asked and answer by reference, so assigning answer later changes what the
    // next lookup returns.
    ENTRadio::ScopedCityAndFrequencyLookupForTesting lookup([&](std::optional<std::int64_t> id) {
        asked.push_back(id);
        return answer;
    });
    ENTRadio radio;
    radio.setObjectID(42);
    EXPECT_EQ(radio.cityAndFrequency(), std::nullopt);
    EXPECT_EQ(radio.cityAndFrequency(), std::nullopt);
    EXPECT_EQ(asked.size(), 2u);  // no answer, not cached: asked again

    answer = "Madrid - 100.1";
    EXPECT_EQ(radio.cityAndFrequency(), "Madrid - 100.1");
    answer = "changed";
    EXPECT_EQ(radio.cityAndFrequency(), "Madrid - 100.1");
    // Two reads without an answer and the first one with an answer make three lookups; the read
    // after "changed" must come from the cache and adds none.
    EXPECT_EQ(asked, (std::vector<std::optional<std::int64_t>>{42, 42, 42}));
    EXPECT_EQ(radio.createDictionaryFromRadio()["city_and_frequency"], "Madrid - 100.1");

    ZKXDatabaseRow row{{"id", std::int64_t{7}}, {"city_and_frequency", std::string("Lisboa")}};
    EXPECT_EQ(ENTRadio::createRadioFromDB(&row)->cityAndFrequency(), "Lisboa");
    EXPECT_EQ(asked.size(), 3u);  // a row with the label never asks
}

TEST(ENTRadio, DerivedFieldsIgnoreTheirSetters) {
    ENTRadio::ScopedCityAndFrequencyLookupForTesting lookup([](auto) { return std::string("Madrid"); });
    ENTRadio radio;
    // The TV address is derived from this one: "radios/1.png" becomes "tvos_radios/1.png" on the
    // same host, whatever setTvImageURL was given.
    radio.setImageURL("https://img.example/radios/1.png");
    radio.setTvImageURL("https://elsewhere.example/tv.png");
    radio.setCityAndFrequency("Elsewhere");
    EXPECT_EQ(radio.tvImageURL(), "https://img.example/tvos_radios/1.png");
    EXPECT_EQ(radio.cityAndFrequency(), "Madrid");
}

TEST(ENTRadio, WidgetDictionary) {
    ENTRadio::ScopedCityAndFrequencyLookupForTesting lookup([](auto) { return std::nullopt; });
    ENTRadio radio;
    radio.setObjectID(42);
    radio.setTitle("Cadena");
    radio.setOrd(3);
    radio.setHidden(true);
    // Without a label the city_and_frequency key is left out altogether, not stored as null.
    EXPECT_EQ(radio.createDictionaryFromRadio(), nlohmann::json({{"id", 42},
                                                                 {"name", "Cadena"},
                                                                 {"ignore_metadata", false},
                                                                 {"hidden", true},
                                                                 {"has_metadata", false},
                                                                 {"ord", 3}}));
}

// Run under ThreadSanitizer: many threads read the label of one shared
// station while it is first looked up.
TEST(ENTRadio, LabelIsSafeToReadFromSeveralThreads) {
    std::atomic<int> lookups{0};
    ENTRadio::ScopedCityAndFrequencyLookupForTesting lookup([&](std::optional<std::int64_t> id) {
        ++lookups;
        return std::optional<std::string>("City " + std::to_string(id.value_or(0)));
    });
    auto radio = std::make_shared<ENTRadio>();
    radio->setObjectID(5);
    // Readers spin until this is set, which makes it likely that their first lookups overlap.
    std::atomic<bool> go{false};
    std::vector<std::thread> readers;
    std::atomic<int> right{0};
    for (int i = 0; i < 8; ++i) {
        readers.emplace_back([&] {
            while (!go) std::this_thread::yield();
            for (int k = 0; k < 200; ++k) {
                if (radio->cityAndFrequency() == "City 5") ++right;
            }
        });
    }
    go = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(right, 8 * 200);
    EXPECT_GE(lookups, 1);
    // Threads may race to the first lookup, but after its own first read a thread must find the
    // label cached: at most 8 lookups for 1600 reads.
    EXPECT_LE(lookups, 8);
}

}  // namespace
