#include <gtest/gtest.h>

#include "ZKXDataProvider/Obfuscation.h"
#include "ZKXDataProvider/entities/ENTStream.h"
#include "platform/config/DeploymentSettings.h"
#include "tests/ZKXDataProvider/EntityTestSupport.h"

namespace {

// Built once and shared by reference. Dereferencing relies on the test settings being valid, which
// KeySettingsMustBeComplete also checks.
const ObfuscationKey& testKey() {
    static const ObfuscationKey key = *ObfuscationKey::fromSettings(zkxtest::testObfuscationSettings());
    return key;
}

TEST(Obfuscation, ScrambledAddressesComeBackForEveryIdentifierPair) {
    // Values around the 16-bit, 32-bit and 64-bit limits, negative ones included. With 13 radios,
    // 13 streams and 5 addresses this makes 845 round trips.
    const std::int64_t ids[] = {0,
                                1,
                                -1,
                                7,
                                1023,
                                1024,
                                65535,
                                INT32_MAX,
                                INT32_MIN,
                                4294967296LL + 5,
                                -4294967296LL * 3,
                                INT64_MAX,
                                INT64_MIN};
    const std::string addresses[] = {
        "http://stream.example.org:8000/live.mp3",
        "https://a.b/c?d=e&f=g#h",
        "mms://x",
        "",
        std::string(3000, 'a'),
    };
    for (auto radio : ids) {
        for (auto stream : ids) {
            for (const auto& address : addresses) {
                std::string stored = Obfuscation::obfuscate(address, radio, stream, testKey());
                ASSERT_EQ(Obfuscation::deObfuscate(stored, radio, stream, testKey()), address)
                    << radio << " " << stream << " " << address.substr(0, 40);
            }
        }
    }
}

TEST(Obfuscation, TheIdentifiersAndTheKeyMatter) {
    const std::string address = "http://stream.example.org/live";
    std::string stored = Obfuscation::obfuscate(address, 10, 20, testKey());
    // Without this check, a scrambler that merely applied Base64 twice would pass the round trips
    // above.
    EXPECT_NE(stored, Obfuscation::base64Encode(Obfuscation::base64Encode(address)));
    EXPECT_NE(Obfuscation::deObfuscate(stored, 10, 21, testKey()), address);
    EXPECT_NE(Obfuscation::deObfuscate(stored, 11, 20, testKey()), address);
    // Only the low 32 bits take part.
    EXPECT_EQ(Obfuscation::deObfuscate(stored, 10 + (1LL << 32), 20 - (5LL << 32), testKey()), address);

    // auto makes a copy, so changing the last multiplier leaves the shared test key as it was.
    auto other = testKey();
    other.multipliers[4] += 1;
    EXPECT_NE(Obfuscation::deObfuscate(stored, 10, 20, other), address);
}

TEST(Obfuscation, GarbageGivesTheEmptyText) {
    const char* stored[] = {
        "",
        "not base64!",
        "QUJD=",                             // wrong length
        "QU=D",                              // padding inside
        "QUJDRA==\n",                        // line break
        "////////",                          // Base64 whose inner text is not
        "aHR0cDovL2V4YW1wbGUub3JnL2xpdmU=",  // a plain (unscrambled) Base64 address
    };
    // The result alone does not tell garbage from a scrambled empty address, which also reads back
    // as empty text.
    for (const char* text : stored) {
        EXPECT_EQ(Obfuscation::deObfuscate(text, 1, 2, testKey()), "") << text;
    }
}

TEST(Obfuscation, Base64IsStandardAndStrict) {
    // Padding follows the length: one byte over a multiple of three gives "==", two give "=", none
    // gives nothing. The last pair is not valid UTF-8 and needs the '/' of the standard alphabet.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe", "//4="},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Obfuscation::base64Encode(plain), encoded);
        auto decoded = Obfuscation::base64Decode(encoded);
        // The optional separates failure from empty input, which decodes to a present but empty
        // result.
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
    }
    // In order: no padding, too little, too much, a trailing line break, the '-' of the URL
    // alphabet, and padding in front.
    for (const char* bad : {"Zg", "Zg=", "Z===", "Zm9v\n", "Zm-v", "=Zm9"}) {
        EXPECT_FALSE(Obfuscation::base64Decode(bad)) << bad;
    }
}

TEST(Obfuscation, KeySettingsMustBeComplete) {
    auto good = zkxtest::testObfuscationSettings();
    EXPECT_TRUE(ObfuscationKey::fromSettings(good));
    // After null and an empty object come five copies of the accepted settings, each spoiled in
    // one place, so a refusal can only come from that change.
    auto cases = std::vector<nlohmann::json>{nullptr, nlohmann::json::object(), good, good, good, good, good};
    cases[2]["key"] = "";
    cases[3]["key"] = "caf\xc3\xa9";
    cases[4]["multipliers"] = {1, 2, 3, 4};
    // 65536 is one more than 16 bits can hold.
    cases[5]["multipliers"] = {1, 2, 3, 4, 65536};
    cases[6]["multipliers"] = {1, 2, 3, 4, "5"};
    for (const auto& settings : cases) {
        EXPECT_FALSE(ObfuscationKey::fromSettings(settings)) << settings.dump().substr(0, 60);
    }
}

TEST(ENTStream, ReaderUnscramblesWithTheDeploymentKey) {
    // Must outlive the reads below, since createStreamFromDB is given no key and uses these
    // settings.
    platform::DeploymentSettings::ScopedReplacementForTesting settings(
        nlohmann::json{{"stream_obfuscation", zkxtest::testObfuscationSettings()}});
    const std::string address = "http://stream.example.org/live.aac";
    // The row does not hold the radio identifier, so the reader gets it as an argument. 5000000000
    // needs more than 32 bits and -77 is negative, so both awkward kinds go through the reader.
    ZKXDatabaseRow row{{"id", std::int64_t{-77}},
                       {"url", Obfuscation::obfuscate(address, 5000000000LL, -77, testKey())},
                       {"quality", std::int64_t{128}},
                       {"rank", std::int64_t{2}}};
    auto stream = ENTStream::createStreamFromDB(&row, 5000000000LL);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->streamURL, address);
    EXPECT_EQ(stream->identifier, -77);
    EXPECT_EQ(stream->quality, 128);
    EXPECT_EQ(stream->rank, 2);

    // Without "id" the stream identifier 0 takes part.
    ZKXDatabaseRow noId{{"url", Obfuscation::obfuscate(address, 9, 0, testKey())}};
    EXPECT_EQ(ENTStream::createStreamFromDB(&noId, 9)->streamURL, address);
}

TEST(ENTStream, MissingNullOrGarbageAddresses) {
    platform::DeploymentSettings::ScopedReplacementForTesting settings(
        nlohmann::json{{"stream_obfuscation", zkxtest::testObfuscationSettings()}});
    const ZKXDatabaseRows rows = {
        {{"id", std::int64_t{1}}},
        {{"id", std::int64_t{2}}, {"url", ZKXDatabaseNull{}}},
        {{"id", std::int64_t{3}}, {"url", std::string("%%%")}},
        {{"id", std::int64_t{4}}, {"url", std::string("")}},
    };
    auto streams = ENTStream::createStreamsFromDB(rows, 9);
    ASSERT_EQ(streams.size(), 4u);
    // An absent or null column gives no address, whereas text that cannot be unscrambled gives an
    // empty one. Callers can tell the two apart.
    EXPECT_EQ(streams[0]->streamURL, std::nullopt);
    EXPECT_EQ(streams[1]->streamURL, std::nullopt);
    EXPECT_EQ(streams[2]->streamURL, "");
    EXPECT_EQ(streams[3]->streamURL, "");
    EXPECT_EQ(ENTStream::createStreamFromDB(nullptr, 9), nullptr);
    EXPECT_TRUE(ENTStream::createStreamsFromDB({}, 9).empty());
}

TEST(Obfuscation, WithoutADeploymentKeyAddressesReadEmpty) {
    platform::DeploymentSettings::ScopedReplacementForTesting settings(nlohmann::json::object());
    // Writing uses an explicit key, so only the read below depends on the emptied settings.
    std::string stored = Obfuscation::obfuscate("http://x", 1, 2, testKey());
    EXPECT_EQ(Obfuscation::deObfuscate(stored, 1, 2), "");
}

TEST(Obfuscation, TheShippedDeploymentKeyWorks) {
    auto key = ObfuscationKey::deploymentKey();
    ASSERT_TRUE(key) << "deployment.json in the resource folder holds no valid key";
    EXPECT_EQ(key->key.size(), 1024u);
    // Written with the key passed in and read without one, which shows that the short form uses
    // this same deployment key.
    std::string stored = Obfuscation::obfuscate("http://stream.example.org/a", 123, 456, *key);
    EXPECT_EQ(Obfuscation::deObfuscate(stored, 123, 456), "http://stream.example.org/a");
}

}  // namespace
