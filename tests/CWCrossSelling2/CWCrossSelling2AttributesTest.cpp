/*
 * Checks how the facts about a device become the attributes of a ping. The user info object reads
 * them afresh from the environment and the app's files, the local storage keeps a set so that a
 * later run can compare against it, and the attributes matrix names the keys that go with a type
 * of ping. The last test runs the whole path: user and developer settings are merged, passed
 * through the state, and cut down to the matrix's keys when the ping is made. A new object on the
 * same home directory stands for a new run, since what is kept lives in files there.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CWCrossSelling2/CWCrossSelling2.h"
#include "CWCrossSelling2/CWCrossSelling2AttributesMatrixImp.h"
#include "CWCrossSelling2/CWCrossSelling2DeveloperInfoProviderImp.h"
#include "CWCrossSelling2/CWCrossSelling2LocalStorageImp.h"
#include "CWCrossSelling2/CWCrossSelling2Ping.h"
#include "CWCrossSelling2/CWCrossSelling2State.h"
#include "CWCrossSelling2/CWCrossSelling2UserInfoImp.h"
#include "platform/device/AppInfo.h"
#include "platform/device/DeviceFacts.h"
#include "platform/storage/PropertyListFile.h"
#include "tests/CWCrossSelling2/CrossSellingTestSupport.h"

namespace {

using nlohmann::json;
using zkxtest::ScopedEnv;

class CWCrossSelling2AttributesTest : public cwcstest::CrossSellingTest {
protected:
    // A matrix with one row: a "ps" ping carries the key "a", and no other type has a row. Only
    // the id varies, because the id decides whether a stored matrix is used.
    static json matrixFile(json id) {
        return {{"mx", {{"id", id}, {"data", json::array({{{"ps", {{"a", 1}}}}})}}}};
    }
    // Gives null when the file cannot be read, so a comparison with an expected matrix fails
    // instead of throwing.
    static json storedMatrix() {
        return platform::PropertyListFile::read(CWCrossSelling2AttributesMatrixImp::localMatrixPath())
            .value_or(json());
    }
};

TEST_F(CWCrossSelling2AttributesTest, DeviceAttributesComeFromTheDeviceFacts) {
    const json settings = CWCrossSelling2UserInfoImp().userSettings();
    EXPECT_EQ(settings.at("at"), platform::AppInfo::shortVersion());
    EXPECT_EQ(settings.at("ab"), platform::AppInfo::buildVersion());
    EXPECT_EQ(settings.at("dm"), platform::DeviceFacts::model());
    EXPECT_EQ(settings.at("dp"), ".667.375");
    EXPECT_EQ(settings.at("to"), 7200);
    EXPECT_EQ(settings.at("c"), "GB");
    EXPECT_EQ(settings.at("l"), "en");
    EXPECT_EQ(settings.at("lc"), "en_GB");
    EXPECT_EQ(settings.at("ot"), platform::DeviceFacts::osVersion());
    EXPECT_EQ(settings.at("ou"), true);
    EXPECT_EQ(settings.at("u"), CWCrossSelling2::sharedDeviceIdentifier());
    EXPECT_FALSE(settings.contains("q"));
    // The eleven keys checked above are the whole set, so an attribute added to the user settings
    // has to be added here too.
    EXPECT_EQ(settings.size(), 11u);
}

TEST_F(CWCrossSelling2AttributesTest, ScreenAndTimeZoneFollowTheDevice) {
    struct Case {
        const char* screen;
        const char* timeZone;
        const char* display;
        long offset;
    };
    // The longer side comes first whichever way the device is held, and fractions are cut, not
    // rounded: 1024.9 gives 1024. Offsets are seconds east of UTC, so Kolkata's 5.5 hours are
    // 19800. Paris at 7200 and New York at -14400 are summer time; on a winter date they would be
    // 3600 and -18000.
    const Case cases[] = {
        {"375x667", "Europe/Paris", ".667.375", 7200},
        {"667x375", "Europe/Paris", ".667.375", 7200},
        {"1024.9x768.2", "America/New_York", ".1024.768", -14400},
        {"768x1024", "Asia/Kolkata", ".1024.768", 19800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        ScopedEnv screen("ZKX_SCREEN_SIZE", c.screen);
        ScopedEnv timeZone("TZ", c.timeZone);
        const json settings = CWCrossSelling2UserInfoImp().userSettings();
        EXPECT_EQ(settings.at("dp"), c.display);
        EXPECT_EQ(settings.at("to"), c.offset);
    }
}

TEST_F(CWCrossSelling2AttributesTest, LanguageChangeBetweenRunsChangesTheAttributes) {
    CWCrossSelling2LocalStorageImp storage;
    EXPECT_EQ(storage.storedAttributes(), json::object());
    const json firstRun = CWCrossSelling2UserInfoImp().userSettings();
    storage.updateWithAttributes(firstRun);

    // The next run reads what was sent and finds it equal while nothing changed.
    CWCrossSelling2LocalStorageImp nextRun;
    EXPECT_EQ(nextRun.storedAttributes(), firstRun);
    EXPECT_EQ(CWCrossSelling2UserInfoImp().userSettings(), firstRun);

    ScopedEnv french("LC_ALL", "fr_GB.UTF-8");
    const json changed = CWCrossSelling2UserInfoImp().userSettings();
    EXPECT_NE(changed, nextRun.storedAttributes());
    EXPECT_EQ(changed.at("l"), "fr");
    EXPECT_EQ(changed.at("lc"), "fr_GB");
    EXPECT_EQ(changed.at("u"), firstRun.at("u"));
    // With the two language keys put back, the rest must equal the first run, which shows that the
    // change touched nothing else.
    json rest = changed;
    rest["l"] = firstRun.at("l");
    rest["lc"] = firstRun.at("lc");
    EXPECT_EQ(rest, firstRun);

    // Overrides the French setting still in force. Without a region the country key is left out,
    // while the locale key stays and carries the literal text "(null)" in the region's place.
    ScopedEnv noRegion("LC_ALL", "pt.UTF-8");
    const json portuguese = CWCrossSelling2UserInfoImp().userSettings();
    EXPECT_FALSE(portuguese.contains("c"));
    EXPECT_EQ(portuguese.at("lc"), "pt_(null)");
}

TEST_F(CWCrossSelling2AttributesTest, DeviceIdentifierIsMadeOnceAndKept) {
    const auto first = CWCrossSelling2::sharedDeviceIdentifier();
    ASSERT_TRUE(first);
    // 36 characters is the length of a UUID in text form: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(first->size(), 36u);
    EXPECT_TRUE(std::filesystem::exists(libraryFile(CWCrossSelling2Files::kDeviceIdentifier)));
    EXPECT_EQ(CWCrossSelling2UserInfoImp().userSettings().at("u"), *first);

    // Another installation (another home) gets another identifier.
    zkxtest::TempDir otherHome;
    // Declared after the directory, so the old home is restored before the directory object is
    // destroyed.
    ScopedEnv home("ZKX_HOME", otherHome.path().c_str());
    EXPECT_NE(CWCrossSelling2::sharedDeviceIdentifier(), first);
}

TEST_F(CWCrossSelling2AttributesTest, VersionTextsAreEscapedBeyondTheAddressRules) {
    // A space becomes %20, not a plus sign. Escaping works on UTF-8 bytes, so "é" turns into two
    // escapes, while the dot, tilde, underscore and hyphen stay as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"5.3.0", "5.3.0"},
        {"1.0 beta", "1.0%20beta"},
        {"a&b=c?d/e", "a%26b%3Dc%3Fd%2Fe"},
        {"!*'\"();:@+$,%#[]", "%21%2A%27%22%28%29%3B%3A%40%2B%24%2C%25%23%5B%5D"},
        {"é~_-", "%C3%A9~_-"},
    };
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(CWCrossSelling2UserInfoImp::urlEncodeString(text), escaped);
}

TEST_F(CWCrossSelling2AttributesTest, OlderStoredMatrixGivesWayToTheBuiltInOne) {
    const auto path = CWCrossSelling2AttributesMatrixImp::localMatrixPath();

    // Missing: the built-in matrix, nothing written.
    EXPECT_EQ(CWCrossSelling2AttributesMatrixImp().identifier(), 5);
    EXPECT_FALSE(std::filesystem::exists(path));

    // The write returns something that tests true on failure, hence ASSERT_FALSE: without the file
    // the checks below would say nothing about a stored matrix. Id 4 is below the built-in 5, so
    // the built-in matrix is used and also written over the file.
    ASSERT_FALSE(platform::PropertyListFile::write(path, matrixFile(4)));
    CWCrossSelling2AttributesMatrixImp replaced;
    EXPECT_EQ(replaced.identifier(), 5);
    EXPECT_EQ(storedMatrix(), CWCrossSelling2AttributesMatrixImp::builtInMatrix());

    // Id 6 is above the built-in 5, so the stored matrix wins and its file stays unchanged. Its
    // keys are used alone: "pi" has no row in it and gets none from the built-in matrix.
    ASSERT_FALSE(platform::PropertyListFile::write(path, matrixFile(6)));
    CWCrossSelling2AttributesMatrixImp newer;
    EXPECT_EQ(newer.identifier(), 6);
    EXPECT_EQ(newer.attributeKeysForPingType("ps", json::object()), std::vector<std::string>{"a"});
    EXPECT_TRUE(newer.attributeKeysForPingType("pi", json::object()).empty());
    EXPECT_EQ(storedMatrix(), matrixFile(6));

    // A file without "mx", or with text where the matrix object belongs, counts as no stored
    // matrix, and the built-in id 5 is used.
    for (const json& unusable : {json{{"other", 1}}, json{{"mx", "6"}}}) {
        ASSERT_FALSE(platform::PropertyListFile::write(path, unusable));
        EXPECT_EQ(CWCrossSelling2AttributesMatrixImp().identifier(), 5);
    }
}

TEST_F(CWCrossSelling2AttributesTest, FirstInitialPingCarriesWhatTheMatrixLists) {
    auto matrix = std::make_shared<CWCrossSelling2AttributesMatrixImp>();
    CWCrossSelling2State state;
    state.setAttributesMatrix(matrix);
    json base = CWCrossSelling2UserInfoImp().userSettings();
    base.update(CWCrossSelling2DeveloperInfoProviderImp().developerSettings());
    // These three are in neither the user settings checked above nor taken from a stored file
    // here, so the test sets them by hand before the state adds its own.
    base["a"] = 42;
    base["s"] = 11;
    base["ts"] = 1720000000;
    base = state.attributesFromUserSettings(base);

    auto ping = CWCrossSelling2Ping::pingFromType(CWCrossSelling2Ping::kInitial, base, *matrix, ";c=1");
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->identifier, "pi");
    EXPECT_EQ(ping->cookies, ";c=1");
    EXPECT_EQ(ping->description(), "Ping pi");
    const json& attributes = ping->attributes;
    EXPECT_EQ(attributes.at("p"), "pi");
    EXPECT_EQ(attributes.at("k"), 1050300);
    EXPECT_EQ(attributes.at("pri"), true);
    EXPECT_EQ(attributes.at("a"), 42);
    EXPECT_EQ(attributes.at("dp"), ".667.375");
    // No id yet, and the keys nothing produces, go out empty; the token is not listed.
    for (const char* empty : {"i", "ai", "dt", "g", "oi", "q"})
        EXPECT_TRUE(attributes.at(empty).is_null()) << empty;
    EXPECT_FALSE(attributes.contains("tk"));
    EXPECT_FALSE(attributes.contains("mx"));
    EXPECT_EQ(attributes.size(), 23u);

    // A session ping carries fewer; an unknown kind makes no ping; "mx" follows the base.
    base["mx"] = 5;
    auto session = CWCrossSelling2Ping::pingFromType(CWCrossSelling2Ping::kSession, base, *matrix, "");
    EXPECT_FALSE(session->attributes.contains("dp"));
    EXPECT_FALSE(session->attributes.contains("u"));
    EXPECT_EQ(session->attributes.at("mx"), 5);
    EXPECT_FALSE(CWCrossSelling2Ping::pingFromType(7, base, *matrix, ""));
    EXPECT_FALSE(CWCrossSelling2Ping::pingFromType(0, base, *matrix, ""));
}

}  // namespace
