/*
 * Checks the application's settings end to end: what ZKUDefaults writes is looked for in the
 * settings file itself, and what it reads is compared with stored, registered and missing values.
 * The fixture opens a second store on the same file, so a test can tell a value that was saved
 * from one that is just registered as a default. Tests that depend on the region set LC_ALL first,
 * then open new settings, then register the defaults, because registration takes the country from
 * the locale. Country lookups run against an in-memory catalogue, except in the last test, which
 * reads the catalogue database.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include "platform/storage/SettingsStore.h"
#include "services/ZKUDefaults.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/ScopedEnv.h"

namespace {

using nlohmann::json;
using platform::SettingsStore;
using servicestest::PostCounter;
using servicestest::ServicesTest;
using zkxtest::ScopedEnv;

std::shared_ptr<ENTCountry> country(std::int64_t id, const char* code, const char* name) {
    auto made = std::make_shared<ENTCountry>();
    made->countryID = id;
    made->countryCode = code;
    made->name = name;
    return made;
}

// A catalogue of a few countries, looked up by code in lower case as the database does.
struct FakeCatalogue {
    // Keys must be in lower case, because the lookup lowers the code it is given before searching;
    // an entry under "PT" would not be found.
    std::map<std::string, std::shared_ptr<ENTCountry>> countries;
    int lookups = 0;

    // Builds the pair of lookups that ZKUDefaults takes: the first finds China without being given
    // a code, the second finds a country by its code. Both capture this object's address, so the
    // catalogue must outlive the returned value and must not be moved while it is in use.
    ZKUDefaults::CountryCatalogue lookupsOf() {
        return {
            [this] {
                // Gives null when the catalogue was built without China, which is how the tests
                // reach the path of a Chinese device whose country cannot be found.
                auto found = countries.find("cn");
                return found == countries.end() ? nullptr : found->second;
            },
            [this](const std::string& code) -> std::shared_ptr<ENTCountry> {
                ++lookups;
                std::string lower;
                // The cast to unsigned char comes first because tolower has undefined behaviour
                // for a negative char other than EOF. "PT" becomes "pt" here, so codes in either
                // case find the same entity.
                for (char c : code) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                auto found = countries.find(lower);
                return found == countries.end() ? nullptr : found->second;
            },
        };
    }
};

// Builds a catalogue with Portugal and France, and with China on request. Germany is left out, so
// a German locale gives a valid region that has no entity.
FakeCatalogue catalogueWith(bool china) {
    FakeCatalogue catalogue;
    catalogue.countries["pt"] = country(171, "pt", "Portugal");
    catalogue.countries["fr"] = country(74, "fr", "France");
    if (china) catalogue.countries["cn"] = country(45, "cn", "China");
    return catalogue;
}

class ZKUDefaultsTest : public ServicesTest {
protected:
    SettingsStore& store() { return SettingsStore::standard(); }
    std::filesystem::path file() { return store().file(); }
    // What the file holds once the writes waiting reached it, read by a second store on the same file.
    std::optional<json> onDisk(const std::string& key) {
        // Writes may still be waiting in the store, so they are flushed first; otherwise the
        // second store would read the file as it was before them.
        store().synchronize();
        // The new store has no registered defaults, so nullopt here means that the key is missing
        // from the file, even when the standard store still gives a value for it.
        return SettingsStore(file()).objectForKey(key);
    }
};

TEST_F(ZKUDefaultsTest, RegisteredDefaultsAreReadButNeverWritten) {
    struct Case {
        const char* locale;
        json country;
    };
    // The registered country is the region of the locale, kept in upper case: "pt_PT" gives "PT".
    // A locale with no region gives "all", and a numeric region such as 419 is taken as it stands.
    const Case cases[] = {{"pt_PT.UTF-8", "PT"}, {"pt.UTF-8", "all"}, {"es_419.UTF-8", "419"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        ScopedEnv locale("LC_ALL", c.locale);
        // Each case gets its own settings, so that the country registered for the previous locale
        // cannot be read in this one.
        platform::ScopedSettingsForTesting settings;
        ZKUDefaults::registerAppDefaults();
        // The whole map is compared below, so a default that is added, dropped or changed fails
        // this test until the list here follows.
        const std::map<std::string, json> expected = {
            {"kSessionNumber", 0},
            {"kZKXSecondsPlayed", 0.0},
            {"kSplitRecordsWhenPossible", true},
            {"kCurrentEQPresent", 0},
            {"kShouldShowYextAlert", true},
            {"kGeolocationCodes", json::array()},
            {"kSawTutorial", false},
            {"kAutoStartWithLastRadioNewKey2", false},
            {"kTabModelKey", "COUNTRY_TOP"},
            {"kShowRecentsKey", true},
            {"defaultCountryISO", c.country},
            {"kAppRaterEnabled", true},
            {"kAppRaterMinimumSession", 5},
            {"kAppRaterZappingCount", 2},
        };
        EXPECT_EQ(ZKUDefaults::appDefaults(), expected);
        for (const auto& [key, value] : expected) {
            SCOPED_TRACE(key);
            // The two checks belong together: the value can be read through the store, yet the
            // file does not hold it. If registration wrote its values, a later change of a default
            // would not reach users who already have the old one on disk.
            EXPECT_EQ(store().objectForKey(key), value);
            EXPECT_EQ(onDisk(key), std::nullopt);
        }
        EXPECT_EQ(ZKUDefaults::getTabModelKey(), "COUNTRY_TOP");
        EXPECT_TRUE(ZKUDefaults::getShowRecents());
        EXPECT_TRUE(ZKUDefaults::defaultShouldSplitRecords());
        EXPECT_TRUE(ZKUDefaults::shouldShowYextAlert());
        EXPECT_FALSE(ZKUDefaults::sawTutorial());
        EXPECT_EQ(ZKUDefaults::getSessionsNumber(), 0);
        EXPECT_EQ(ZKUDefaults::countryCode(), c.country.get<std::string>());
    }
}

TEST_F(ZKUDefaultsTest, WritesReachTheFileAndANullWriteRemoves) {
    ZKUDefaults::registerAppDefaults();
    ZKUDefaults::setUserDefaultWithObject("Token-1", "kUserToken");
    EXPECT_EQ(onDisk("kUserToken"), json("Token-1"));
    ZKUDefaults::setUserDefaultWithObject(nullptr, "kUserToken");
    // The key is gone from the file, not stored as an empty string; the reader's "" on the next
    // line could not show the difference.
    EXPECT_EQ(onDisk("kUserToken"), std::nullopt);
    EXPECT_EQ(ZKUDefaults::loginUserToken(), "");

    // A null write of a key with a registered value leaves the registered value to read.
    ZKUDefaults::setTabModelKey("RECENTS");
    EXPECT_EQ(ZKUDefaults::getTabModelKey(), "RECENTS");
    ZKUDefaults::setTabModelKey(std::nullopt);
    EXPECT_EQ(ZKUDefaults::getTabModelKey(), "COUNTRY_TOP");
    EXPECT_EQ(onDisk("kTabModelKey"), std::nullopt);

    // A value a settings file cannot hold is logged and stores nothing; the old value stays.
    ZKUDefaults::setUserDefaultWithObject("Token-2", "kUserToken");
    // The null sits inside an array, so this is not the null write that removes a key. The whole
    // value is refused, without an exception, and "Token-2" from the line before must survive.
    EXPECT_NO_THROW(ZKUDefaults::setUserDefaultWithObject(json::array({nullptr}), "kUserToken"));
    EXPECT_EQ(onDisk("kUserToken"), json("Token-2"));
}

TEST_F(ZKUDefaultsTest, CredentialsLiveInTheOwnerOnlyStandardFile) {
    ZKUDefaults::setLoginUserToken("secret-user-token");
    // The file has to exist before stat can look at it, so the waiting write is flushed first.
    store().synchronize();
    EXPECT_EQ(file().parent_path(), settings_.folder());
    EXPECT_EQ(file().filename(), "standard.plist");
    struct stat info {};
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions. 0600 lets the
    // owner read and write and gives group and others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600);
    // Goes through the whole folder, so a temporary file or a copy left behind by the write, which
    // could also hold the token, fails the test.
    for (const auto& entry : std::filesystem::directory_iterator(settings_.folder())) {
        EXPECT_EQ(entry.path(), file()) << "a second settings file appeared";
    }
}

TEST_F(ZKUDefaultsTest, EachWriterStoresWhatItsReaderReadsBack) {
    // One row for each setting. The file's content is compared as well as the reader's answer,
    // because a writer and reader that both moved to a new key would still agree with each other
    // while values saved earlier were lost.
    struct Case {
        const char* key;
        std::function<void()> write;
        std::function<json()> read;
        // Differs from readBack just for sleepTime, which is stored with 2 added: writing 3 puts 5
        // in the file, and the reader takes the 2 off again.
        json stored;  // what the file holds afterwards
        json readBack;
    };
    // Turns an empty optional into JSON null, so readers that return an optional and readers that
    // return a plain value can be compared in the same way. A reader that finds nothing then fails
    // against the expected value.
    auto optionalJson = [](const auto& value) { return value ? json(*value) : json(nullptr); };
    // Where a key has a registered default, the row writes a different value, for example false
    // for kShowRecentsKey, whose default is true. A writer that did nothing would otherwise pass
    // on the default alone. The service timestamp 1700000000123 does not fit in 32 bits, so a
    // narrower type on its way to the file or back would show.
    const Case cases[] = {
        {"kCurrentStateId", [] { ZKUDefaults::setCurrentStateId(12); },
         [&] { return optionalJson(ZKUDefaults::currentStateId()); }, 12, 12},
        {"kAutoStartWithLastRadioNewKey2", [] { ZKUDefaults::setAutoStartWithLastRadio(true); },
         [] { return json(ZKUDefaults::autoStartWithLastRadio()); }, true, true},
        {"kUserToken", [] { ZKUDefaults::setLoginUserToken("tok"); },
         [] { return json(ZKUDefaults::loginUserToken()); }, "tok", "tok"},
        {"kUserName", [] { ZKUDefaults::setLoginUserName("Ana"); },
         [&] { return optionalJson(ZKUDefaults::loginUserName()); }, "Ana", "Ana"},
        {"kUserEmail", [] { ZKUDefaults::setLoginUserEmail("a@b.pt"); },
         [&] { return optionalJson(ZKUDefaults::loginUserEmail()); }, "a@b.pt", "a@b.pt"},
        {"kUserPicture", [] { ZKUDefaults::setLoginUserPicture("http://p/x.png"); },
         [&] { return optionalJson(ZKUDefaults::loginUserPicture()); }, "http://p/x.png", "http://p/x.png"},
        {"kFavoritesTimestampService", [] { ZKUDefaults::setFavoritesTimestampService(1700000000123); },
         [] { return json(ZKUDefaults::favoritesTimestampService()); }, 1700000000123, 1700000000123},
        {"kFavoritesTimestampLocal", [] { ZKUDefaults::setFavoritesTimestampLocal(1700000000); },
         [&] { return optionalJson(ZKUDefaults::favoritesTimestampLocal()); }, 1700000000, 1700000000},
        {"kZKXSecondsPlayed", [] { ZKUDefaults::setPlayTime(12.5); },
         [] { return json(ZKUDefaults::playTime()); }, 12.5, 12.5},
        {"kLastRadioPlay", [] { ZKUDefaults::setLastRadioPlayed(4242); },
         [&] { return optionalJson(ZKUDefaults::lastRadioPlayed()); }, 4242, 4242},
        {"sleepTime", [] { ZKUDefaults::setSleepTime(3); }, [] { return json(ZKUDefaults::sleepTime()); }, 5,
         3},
        {"kActions",
         [] {
             // nlohmann::json takes a list of pairs that start with a string as an object, so this
             // is {"tip": true}. The shape matters, as getActions gives nullopt for a stored
             // array.
             ZKUDefaults::setActions(json{{"tip", true}});
         },
         [&] { return optionalJson(ZKUDefaults::getActions()); }, json{{"tip", true}}, json{{"tip", true}}},
        {"kNumViewsForPage",
         [] {
             ZKUDefaults::setNumViewsForPage(json{{"home", 2}});
         },
         [&] { return optionalJson(ZKUDefaults::getNumViewsForPage()); }, json{{"home", 2}},
         json{{"home", 2}}},
        {"kTaskStates",
         [] {
             ZKUDefaults::setTaskStates(json{{"badge_share", true}});
         },
         [&] { return optionalJson(ZKUDefaults::getTaskStates()); }, json{{"badge_share", true}},
         json{{"badge_share", true}}},
        {"kCurrentEQPresent", [] { ZKUDefaults::setCurrentEQPresent(4); },
         [] { return json(ZKUDefaults::getCurrentEQPresent()); }, 4, 4},
        {"kLastAppSettingsRequestTimestamp",
         [] { ZKUDefaults::setLastAppSettingsRequestTimestamp(1600000000); },
         [] { return json(ZKUDefaults::lastAppSettingsRequestTimestamp()); }, 1600000000, 1600000000},
        {"kSawTutorial", [] { ZKUDefaults::setSawTutorial(true); },
         [] { return json(ZKUDefaults::sawTutorial()); }, true, true},
        {"kTabModelKey", [] { ZKUDefaults::setTabModelKey("RECENTS"); },
         [&] { return optionalJson(ZKUDefaults::getTabModelKey()); }, "RECENTS", "RECENTS"},
        {"kTabModelRequestTimestamp", [] { ZKUDefaults::setTabModelRequestTimestamp(1600000000.5); },
         [&] { return optionalJson(ZKUDefaults::getTabModelRequestTimestamp()); }, 1600000000.5,
         1600000000.5},
        {"kShowRecentsKey", [] { ZKUDefaults::setShowRecents(false); },
         [] { return json(ZKUDefaults::getShowRecents()); }, false, false},
        {"kUserDefaultsVolume", [] { ZKUDefaults::setDefaultVolume(0.25); },
         [] { return json(ZKUDefaults::defaultVolume()); }, 0.25, 0.25},
        {"kSplitRecordsWhenPossible", [] { ZKUDefaults::setDefaultShouldSplitRecords(false); },
         [] { return json(ZKUDefaults::defaultShouldSplitRecords()); }, false, false},
        {"kUserSelectedDefaultOutput", [] { ZKUDefaults::setUserSelectedDefaultOutput(true); },
         [] { return json(ZKUDefaults::userSelectedDefaultOutput()); }, true, true},
        {"kPlayFavoritesAtLogin", [] { ZKUDefaults::setDefaultPlayFavoritesAtLogin(true); },
         [] { return json(ZKUDefaults::defaultPlayFavoritesAtLogin()); }, true, true},
        {"kPlayFavoritesWhenOpened", [] { ZKUDefaults::setDefaultPlayFavoritesWhenOpened(true); },
         [] { return json(ZKUDefaults::defaultPlayFavoritesWhenOpened()); }, true, true},
        {"kkAutoRecordFavoriteSong", [] { ZKUDefaults::setDefaultShouldAutoRecord(true); },
         [] { return json(ZKUDefaults::defaultShouldAutoRecord()); }, true, true},
        {"kRecordPath", [] { ZKUDefaults::setDefaultRecordsPath("/rec"); }, [] { return json("/rec"); },
         "/rec", "/rec"},
        {"kNumberLeftToDisplayAppRating", [] { ZKUDefaults::setDefaultNumberOfTimesToDisplayAppRater(3); },
         [] { return json(ZKUDefaults::defaultNumberOfTimesToDisplayAppRater()); }, 3, 3},
        {"kSessionNumber", [] { ZKUDefaults::setSessionsNumber(7); },
         [] { return json(ZKUDefaults::getSessionsNumber()); }, 7, 7},
        {"kCurrentListID", [] { ZKUDefaults::setCurrentListID(9); },
         [&] { return optionalJson(ZKUDefaults::getCurrentListID()); }, 9, 9},
        {"kShouldShowYextAlert", [] { ZKUDefaults::setShouldShowYextAlert(false); },
         [] { return json(ZKUDefaults::shouldShowYextAlert()); }, false, false},
        {"kShowInterstitialEvery", [] { ZKUDefaults::setShowInterstitialEvery(4); },
         [] { return json(ZKUDefaults::showInterstitialEvery()); }, 4, 4},
        {"kCurrentTab", [] { ZKUDefaults::setCurrentTab(2); }, [] { return json(ZKUDefaults::currentTab()); },
         2, 2},
    };
    ZKUDefaults::registerAppDefaults();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        c.write();
        // Checked before the read, under the literal key, so the name and the stored form are both
        // fixed by this test.
        EXPECT_EQ(onDisk(c.key), c.stored);
        EXPECT_EQ(c.read(), c.readBack);
    }
}

TEST_F(ZKUDefaultsTest, ReadersOfAbsentOrWrongTypedValues) {
    // Nothing stored, defaults registered.
    ZKUDefaults::registerAppDefaults();
    // Readers differ in how they report a missing value: some return nullopt, others a plain value
    // such as 0 or "". Callers rely on that difference, so a reader changed from one to the other
    // breaks them.
    EXPECT_EQ(ZKUDefaults::currentStateId(), std::nullopt);
    EXPECT_EQ(ZKUDefaults::loginUserToken(), "");
    EXPECT_EQ(ZKUDefaults::loginUserName(), std::nullopt);
    EXPECT_EQ(ZKUDefaults::favoritesTimestampService(), 0);
    EXPECT_EQ(ZKUDefaults::favoritesTimestampLocal(), std::nullopt);
    EXPECT_EQ(ZKUDefaults::playTime(), 0.0);
    EXPECT_EQ(ZKUDefaults::lastRadioPlayed(), std::nullopt);
    // The stored number is the sleep time plus 2, so treating a missing key as 0 would give -2.
    // The reader gives -1 instead, the same as the "off" setting.
    EXPECT_EQ(ZKUDefaults::sleepTime(), -1);
    EXPECT_EQ(ZKUDefaults::playedMoreThan(), 0);
    EXPECT_EQ(ZKUDefaults::getActions(), std::nullopt);
    EXPECT_EQ(ZKUDefaults::lastAppSettingsRequestTimestamp(), 0);
    EXPECT_EQ(ZKUDefaults::getTabModelRequestTimestamp(), std::nullopt);
    EXPECT_EQ(ZKUDefaults::getSessionBegginDate(), std::nullopt);
    EXPECT_EQ(ZKUDefaults::getCurrentListID(), std::nullopt);
    EXPECT_FALSE(ZKUDefaults::autoStartWithLastRadio());

    // Values of the wrong type stored by someone else read as absent.
    store().setObject("kUserToken", 42);
    store().setObject("kUserName", json::array({"Ana"}));
    // Text that looks like a number is not converted: "12" reads as no state at all, and "3600"
    // below reads as 0.0 seconds.
    store().setObject("kCurrentStateId", "12");
    store().setObject("kZKXSecondsPlayed", "3600");
    store().setObject("kActions", json::array());
    store().setObject("kFavoritesTimestampService", json{{"t", 1}});
    EXPECT_EQ(ZKUDefaults::loginUserToken(), "");
    EXPECT_EQ(ZKUDefaults::loginUserName(), std::nullopt);
    EXPECT_EQ(ZKUDefaults::currentStateId(), std::nullopt);
    EXPECT_EQ(ZKUDefaults::playTime(), 0.0);
    EXPECT_EQ(ZKUDefaults::getActions(), std::nullopt);
    EXPECT_EQ(ZKUDefaults::favoritesTimestampService(), 0);
}

TEST_F(ZKUDefaultsTest, NullWritesOfTheLogoutClearTheUser) {
    // All four values are set first, so that the null writes have something to remove.
    ZKUDefaults::setLoginUserToken("tok");
    ZKUDefaults::setLoginUserName("Ana");
    ZKUDefaults::setLoginUserEmail("a@b.pt");
    ZKUDefaults::setLoginUserPicture("http://p");
    ZKUDefaults::setLoginUserToken(std::nullopt);
    ZKUDefaults::setLoginUserName(std::nullopt);
    ZKUDefaults::setLoginUserEmail(std::nullopt);
    ZKUDefaults::setLoginUserPicture(std::nullopt);
    EXPECT_EQ(ZKUDefaults::loginUserToken(), "");
    // Looks in the file instead of asking the readers, because loginUserToken gives "" for a
    // missing token and would hide an empty string left on disk.
    for (const char* key : {"kUserToken", "kUserName", "kUserEmail", "kUserPicture"}) {
        EXPECT_EQ(onDisk(key), std::nullopt) << key;
    }
    ZKUDefaults::setCurrentStateId(3);
    ZKUDefaults::setCurrentStateId(std::nullopt);
    EXPECT_EQ(onDisk("kCurrentStateId"), std::nullopt);
}

TEST_F(ZKUDefaultsTest, ListeningTimeAddsOnlyNumbers) {
    ZKUDefaults::registerAppDefaults();
    struct Case {
        double increment;
        double after;
    };
    // The rows run in order and add up: 35990 + 20 is 36010, and 0.5 more is 36010.5. The NaN row
    // must leave the total alone, since a NaN once added would turn every later sum into NaN as
    // well. Moving or adding a row changes the totals expected after it.
    const Case cases[] = {
        {35990, 35990}, {20, 36010},    {std::numeric_limits<double>::quiet_NaN(), 36010},
        {0, 36010},     {0.5, 36010.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.increment);
        ZKUDefaults::incrementPlayTime(c.increment);
        // Exact comparison of doubles works here because whole numbers of this size and halves
        // have exact binary forms; an increment such as 0.1 would need a tolerance.
        EXPECT_EQ(ZKUDefaults::playTime(), c.after);
        EXPECT_EQ(onDisk("kZKXSecondsPlayed"), json(c.after));
    }
}

TEST_F(ZKUDefaultsTest, CountersAndCompoundWriters) {
    ZKUDefaults::registerAppDefaults();
    // Takes no argument: each call adds one to the stored count. The key has no registered
    // default, so the first call starts from 0.
    ZKUDefaults::setPlayMoreThan();
    ZKUDefaults::setPlayMoreThan();
    EXPECT_EQ(ZKUDefaults::playedMoreThan(), 2);
    EXPECT_EQ(onDisk("kPlayingMoreThan"), json(2));

    ZKUDefaults::incrementSessionNumber();
    ZKUDefaults::incrementSessionNumber();
    EXPECT_EQ(ZKUDefaults::getSessionsNumber(), 2);

    ZKUDefaults::setSleepTime(-3);  // the settings screen's "off" is -1 and stores 1
    EXPECT_EQ(ZKUDefaults::sleepTime(), -3);
    ZKUDefaults::setSleepTime(-1);
    // The file is checked because the reader alone proves nothing for -1, which is also its answer
    // when no value is stored. The stored number is -1 + 2 = 1.
    EXPECT_EQ(onDisk("sleepTime"), json(1));
    EXPECT_EQ(ZKUDefaults::sleepTime(), -1);

    // Set to true first so that the next call has something to undo: choosing a device also ends
    // the use of the default output, and the file must then hold false.
    ZKUDefaults::setUserSelectedDefaultOutput(true);
    ZKUDefaults::setUserSelectedOutputDevice(3);
    EXPECT_EQ(ZKUDefaults::userSelectedOutputDevice(), 3);
    EXPECT_EQ(onDisk("kUserSelectedDefaultOutput"), json(false));

    auto begin = std::chrono::system_clock::time_point(std::chrono::seconds(1600000000));
    ZKUDefaults::setSessionBegginDate(begin);
    ZKUDefaults::setSessionEndDate(begin + std::chrono::seconds(90));
    EXPECT_EQ(ZKUDefaults::getSessionBegginDate(), begin);
    EXPECT_EQ(ZKUDefaults::getSessionEndDate(), begin + std::chrono::seconds(90));
    // An empty date removes the key, like the other null writes.
    ZKUDefaults::setSessionEndDate(std::nullopt);
    EXPECT_EQ(onDisk("kSessionEndDate"), std::nullopt);
}

TEST_F(ZKUDefaultsTest, WritersThatTellOthersPostTheirNotification) {
    struct Case {
        const char* name;
        std::function<void()> write;
    };
    // The country appears twice because clearing it must also be announced, not just setting it.
    // The order matters: "pt" is stored first, and the second row removes it again.
    const Case cases[] = {
        {"K_DEFAULT_COUNTRY_DID_CHANGED_NOTIFICATION", [] { ZKUDefaults::setDefaultCountryCode("pt"); }},
        {"K_DEFAULT_COUNTRY_DID_CHANGED_NOTIFICATION",
         [] { ZKUDefaults::setDefaultCountryCode(std::nullopt); }},
        {"SHOW_RECENTS_DID_CHANGE_NOTIFICATION", [] { ZKUDefaults::setShowRecents(false); }},
        {"K_CURRENT_RADIOLIST_DID_CHANGE_NOTIFICATION", [] { ZKUDefaults::setCurrentListID(5); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Created before the write, so that it is listening when the notification is posted, and
        // created anew for each row, so that posts from earlier rows are not counted. Exactly one
        // post is expected; a writer that posted twice would make its listeners do their work
        // twice.
        PostCounter posts(c.name);
        c.write();
        EXPECT_EQ(posts.count(), 1);
    }
    // No defaults are registered in this test, and the rows after the null write do not touch the
    // country, so the key must still be absent.
    EXPECT_EQ(onDisk("defaultCountryISO"), std::nullopt);
}

TEST_F(ZKUDefaultsTest, CurrentCountryFollowsStoredCodeLocaleAndCatalogue) {
    // One situation on a device and the country expected from it. The code and defaultCode fields
    // are separate because the country keeps the case of the code it was looked up with, while the
    // default code comes out in lower case: "PT" against "pt".
    struct Case {
        const char* name;
        const char* locale;
        // With nullopt nothing is written, and the default registered from the locale takes
        // effect.
        std::optional<std::string> stored;
        bool catalogueHasChina;
        std::int64_t id;
        std::optional<std::string> countryName;
        std::string code;
        std::string defaultCode;
    };
    // The order of choice is: China when the locale's region is CN and the catalogue has it, then
    // the stored code, then the locale's region when the stored code is "all". If the chosen code
    // has no entity, the answer is id 188 with code "us" and no name. For "de_DE" with "all", the
    // region DE is looked up, is not in the catalogue, and gives that fallback. With "zh_CN" and
    // stored "pt", China wins if present; without it, "pt" gives Portugal.
    const Case cases[] = {
        {"first launch in Portugal", "pt_PT.UTF-8", std::nullopt, true, 171, "Portugal", "PT", "pt"},
        {"stored code wins over locale", "pt_PT.UTF-8", "fr", true, 74, "France", "fr", "fr"},
        {"stored all means the locale", "fr_FR.UTF-8", "all", true, 74, "France", "FR", "fr"},
        {"stored code unknown", "pt_PT.UTF-8", "zz", true, 188, std::nullopt, "us", "us"},
        {"locale without region", "pt.UTF-8", std::nullopt, true, 188, std::nullopt, "us", "us"},
        {"locale region unknown", "de_DE.UTF-8", "all", true, 188, std::nullopt, "us", "us"},
        {"China device", "zh_CN.UTF-8", "pt", true, 45, "China", "cn", "cn"},
        {"China device, catalogue without China, stored code", "zh_CN.UTF-8", "pt", false, 171, "Portugal",
         "pt", "pt"},
        {"China device, catalogue without China, nothing stored", "zh_CN.UTF-8", std::nullopt, false, 188,
         std::nullopt, "us", "us"},
        {"Hong Kong is not China", "zh_HK.UTF-8", "fr", true, 74, "France", "fr", "fr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv locale("LC_ALL", c.locale);
        platform::ScopedSettingsForTesting settings;
        ZKUDefaults::registerAppDefaults();
        if (c.stored) ZKUDefaults::setDefaultCountryCode(c.stored);
        // Kept in a local variable for the rest of the case, since the lookups passed below point
        // back into it.
        auto catalogue = catalogueWith(c.catalogueHasChina);

        auto current = ZKUDefaults::currentCountry(catalogue.lookupsOf());
        // Stops the test on null, because the lines below go through the pointer.
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->countryID, c.id);
        EXPECT_EQ(current->name, c.countryName);
        EXPECT_EQ(current->countryCode, c.code);
        EXPECT_EQ(ZKUDefaults::defaultCountryCode(catalogue.lookupsOf()), c.defaultCode);
        // The catalogue's own entities are not changed.
        for (const auto& [code, entity] : catalogue.countries) EXPECT_EQ(entity->countryCode, code);
    }
}

}  // namespace

#include "tests/support/QueryTestSupport.h"

namespace {

// The no-argument forms read the working catalogue database.
TEST(ZKUDefaultsCatalogue, CurrentCountryComesFromTheWorkingCatalogue) {
    // This test does not use the fixture, so the home is set up here, before the first call to
    // ZKUDefaults.
    zkxtest::QueryHome home;
    ZKUDefaults::registerAppDefaults();
    // Stored in upper case on purpose: the database lookup must still find France, and the default
    // code must come back as "fr".
    ZKUDefaults::setDefaultCountryCode("FR");
    auto country = ZKUDefaults::currentCountry();
    ASSERT_TRUE(country);
    EXPECT_EQ(country->name, "France");
    EXPECT_EQ(ZKUDefaults::defaultCountryCode(), "fr");
}

}  // namespace
