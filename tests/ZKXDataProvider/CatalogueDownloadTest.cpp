// The catalogue update from the web service against the loopback test server: when it asks, what it
// asks, what it writes, how its transactions fail, and the geolocation and ad-settings requests.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXConstraintManager.h"
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/ZKXSettingsKeys.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "ZKXDataProvider/update/ZKXCatalogueDownload.h"
#include "platform/device/AppInfo.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/RunLoop.h"
#include "platform/runloop/ScopedClock.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/storage/Paths.h"
#include "platform/storage/SettingsStore.h"
#include "platform/testing/ScopedSettingsForTesting.h"
#include "tests/support/DatabaseTestSupport.h"
#include "tests/support/PlatformTestSupport.h"
#include "tests/support/WebServiceTestSupport.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using zkxtest::Answer;
using zkxtest::TestServer;
using Lines = std::vector<std::string>;

constexpr const char* kRadiosPath = "/api/v2/kestar/radios";
constexpr const char* kGeolocationPath = "/api/v2/kestar/geolocation";
constexpr const char* kAdSettingsPath = "/api/v2/kestar/adsettings";

// A home with the packaged catalogue, fresh user defaults, an en_GB device on a virtual clock, and
// the web service at a loopback HTTPS server; counts the new-data notifications.
class UpdateEnvironment {
public:
    // An update that asks for the catalogue asks for the geolocation as well, so that path has an
    // answer from the start. The catalogue path has none: a test registers its own before it
    // activates.
    UpdateEnvironment() {
        server_.on("GET", kGeolocationPath, Answer::json(R"({"error_code":0,"geolocation_codes":["GB"]})"));
    }
    // An update that a failed test left running ends here, against this server and catalogue:
    // never under the next test.
    ~UpdateEnvironment() {
        // Going on after a timeout would destroy the server and the database under an update that
        // still uses them, so the process is aborted instead.
        if (!platform::RunLoop::runUntil([] { return !ZKXCatalogueDownload::isRunning(); }, 120s)) {
            ADD_FAILURE() << "a catalogue update did not end";
            std::abort();
        }
        // Work still queued on the main loop runs here, while the members it may touch exist.
        EXPECT_TRUE(platform::RunLoop::runUntilIdle(20s));
    }

    TestServer& server() { return server_; }
    platform::VirtualClock& clock() { return *clock_; }
    int notifications() const { return notifications_; }

    std::int64_t now() const {
        return std::chrono::duration_cast<std::chrono::seconds>(clock_->wallNow().time_since_epoch()).count();
    }

    // Runs one activation and everything it sets off.
    void activate() {
        // This entry point obeys the time and locale rules, unlike update() below, which goes
        // round them.
        ZKXDataProvider::doNWRequestIfNeeded();
        // A failed ASSERT returns from this function only. The calling test records the failure
        // but carries on.
        ASSERT_TRUE(platform::RunLoop::runUntilIdle(60s));
    }
    // Runs one update whatever the throttles say, and answers what it did. The summary is shared
    // with the completion, which may come after a wait that gave up.
    ZKXCatalogueDownload::Summary update() {
        auto result = std::make_shared<std::optional<ZKXCatalogueDownload::Summary>>();
        EXPECT_TRUE(
            ZKXCatalogueDownload::start(ZKXCatalogueDownload::Throttle::Ignore,
                                        [result](const ZKXCatalogueDownload::Summary& s) { *result = s; }));
        // The completion fills the summary first, then the second wait lets the remaining
        // main-queue work run, so that a caller can count notifications straight afterwards. After
        // a timeout the caller gets a default Summary.
        EXPECT_TRUE(platform::RunLoop::runUntil([&] { return result->has_value(); }, 60s));
        EXPECT_TRUE(platform::RunLoop::runUntilIdle(20s));
        return result->value_or(ZKXCatalogueDownload::Summary{});
    }

    std::optional<std::string> setting(const char* key) { return ZKXDataProvider::settingWithKey(key); }
    void setSetting(const char* key, const std::optional<std::string>& value) {
        if (value) {
            ASSERT_TRUE(ZKXDataProvider::setSettingWithKey(key, value));
        } else {
            // The row is deleted through SQL because setSettingWithKey refuses a missing value.
            ASSERT_TRUE(
                database_.instance().executeUpdate("DELETE FROM settings WHERE key = ?", {std::string(key)}));
        }
    }
    void execute(const std::string& sql) { ASSERT_TRUE(database_.instance().executeUpdate(sql, {})) << sql; }
    // One text per row: the query's single column "line".
    Lines lines(const std::string& sql) {
        Lines result;
        for (const auto& row : database_.instance().executeQuery(sql)) {
            // The text is looked up by column name, so each query must alias its result as "line".
            // A null becomes the text "NULL" and still counts as a row.
            result.push_back(ZKXRowValue::text(row, "line").value_or("NULL"));
        }
        return result;
    }

private:
    // The order of these members matters, since they are built from the top down and destroyed
    // from the bottom up. The home, the settings, the locale and the clock are in place before the
    // database, and the service override follows the server whose address it takes. The observer
    // comes last, so it goes away before the counter it increments.
    zkxtest::CatalogueHome home_;
    platform::ScopedSettingsForTesting settings_;
    zkxtest::ScopedEnv localeAll_{"LC_ALL", "en_GB.UTF-8"};
    zkxtest::ScopedEnv languages_{"LANGUAGE", "en_GB"};
    std::shared_ptr<platform::VirtualClock> clock_ = std::make_shared<platform::VirtualClock>();
    platform::ScopedClock useClock_{clock_};
    ZKXDatabaseWrapper::ScopedSharedInstanceForTesting database_;
    TestServer server_{TestServer::Scheme::Https};
    zkxtest::ScopedWebService service_{server_};
    zkxtest::ScopedCodeName codeName_;
    std::atomic<int> notifications_{0};
    platform::NotificationCenter::Token observer_ = platform::NotificationCenter::defaultCenter().addObserver(
        ZKXCatalogueDownload::kNewDataNotification, [this](const platform::Notification& notification) {
            // These checks run for each notification posted in any test that uses this
            // environment: it must arrive on the main queue and carry no user info.
            EXPECT_TRUE(platform::Queue::main().isCurrent());
            EXPECT_TRUE(notification.userInfo.is_null());
            ++notifications_;
        });
};

// The form in which the time of the last request is stored: whole seconds without a decimal point.
// Tests compare the text, so the format has to match exactly.
std::string secondsText(std::int64_t seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64, seconds);
    return text;
}

// The form in which the time of the last answer is stored, with six decimals: 12.5 becomes
// "12.500000".
std::string fractionText(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", seconds);
    return text;
}

// A full answer with good entries and bad ones, against the packaged catalogue (stations 1 to 63).
json fullAnswer() {
    // The faults are spread so that each table gets good and bad entries. Countries 2 and 3 lack a
    // flag and have a text id, state 1 lacks its country, radio 1 has the id "x902", radio 2 lacks
    // its codes, and list detail 1 lacks its rank. Some oddities are accepted: show_in_list as the
    // number 1 and the city id "3102" as text made of digits. Station 1 is sent as not enabled,
    // which asks for its removal.
    return json::parse(R"({
      "error_code": 0, "is_full": true, "timestamp": 9000,
      "countries": [
        {"id": 31, "name": "Portugal", "country_code": "pt", "show_in_list": true, "use_states": false, "enabled": true},
        {"id": 32, "name": "Brazil", "country_code": "br", "show_in_list": 1, "use_states": true, "enabled": true},
        {"id": 33, "name": "No list flag", "country_code": "xx", "enabled": true},
        {"id": "abc", "name": "Text id", "country_code": "yy", "show_in_list": true, "enabled": true}
      ],
      "states": [
        {"id": 3201, "name": "São Paulo", "country_id": 32, "enabled": true},
        {"id": 3202, "name": "No country", "enabled": true}
      ],
      "cities": [
        {"id": 3101, "name": "Lisboa", "latitude": 38.72, "longitude": -9.14, "state_id": 0, "country_id": 31, "enabled": true},
        {"id": "3102", "name": "Porto", "latitude": null, "longitude": null, "state_id": 0, "country_id": 31, "enabled": true}
      ],
      "genres": [
        {"id": 41, "name": "Fado", "enabled": true},
        {"id": 42, "name": "No enabled flag"}
      ],
      "radios": [
        {"id": 901, "name": "Rádio Lisboa", "country_id": 31, "n_ord": 3, "image_url": "i901", "hidden": false,
         "has_metadata": true, "geolocation_codes": "PT", "enabled": true, "genres": [41, "x"],
         "cities": [{"city_id": 3101, "frequency": "90.4"}, {"city_id": 3102}],
         "streams": [{"id": 9011, "n_ord": 1, "quality": 128, "stream_url": "scrambled-1"}]},
        {"id": "x902", "name": "Text id", "country_id": 31, "n_ord": 4, "image_url": "i", "geolocation_codes": "", "enabled": true},
        {"id": 903, "name": "No codes", "country_id": 31, "n_ord": 5, "image_url": "i", "enabled": true},
        {"id": 1, "name": "Gone", "country_id": 1, "n_ord": 1, "image_url": "i", "geolocation_codes": "", "enabled": false}
      ],
      "global_ops": [
        {"id": 2, "n_ord": 40, "hidden": true},
        {"id": 3, "n_ord": 9},
        {"id": 99999, "n_ord": 1}
      ],
      "radio_app_list": [{"id": 7, "name": "Lusophone", "rank": 1}],
      "radio_app_list_detail": [
        {"radio_app_list_id": 7, "radio_id": 901, "rank": 1},
        {"radio_app_list_id": 7, "radio_id": 2}
      ]
    })");
}

// The full answer with `patch` applied (a null removes a key).
json fullAnswerPatched(const json& patch) {
    json answer = fullAnswer();
    answer.merge_patch(patch);
    return answer;
}

TEST(CatalogueDownload, ActivationRulesDecideWhetherAndWhatToAsk) {
    UpdateEnvironment env;
    // With status 500 no catalogue data is written, so one environment can serve all the cases and
    // each sets the three settings it depends on.
    env.server().on("GET", kRadiosPath, Answer::json("{}", 500));
    const std::int64_t now = env.now();
    struct Case {
        const char* name;
        // Times are given as ages in seconds. A negative age is a time in the future, as after the
        // device clock was set back.
        std::optional<std::int64_t> requestedAgo;
        std::optional<std::int64_t> receivedAgo;
        std::optional<std::string> catalogueLocale;
        bool asks;
        const char* full;
    };
    // Three rules, in order. A request within 120 seconds, in the past or ahead, blocks the next
    // one even when the locale changed. A catalogue whose locale differs from the device's,
    // ignoring case, or is missing, asks at once with full=1. Otherwise the last answer must be at
    // least 25920 seconds (7.2 hours) away: 25919 stays quiet, 25920 asks with full=0.
    const Case cases[] = {
        {"never asked", std::nullopt, std::nullopt, "en_GB", true, "0"},
        {"asked 119 s ago", 119, std::nullopt, "en_GB", false, ""},
        {"asked for 119 s ahead", -119, std::nullopt, "en_GB", false, ""},
        {"answer 25919 s old", 120, 25919, "en_GB", false, ""},
        {"answer 25920 s old", 120, 25920, "en_GB", true, "0"},
        {"answer 25919 s ahead", 120, -25919, "en_GB", false, ""},
        {"locale changed", 120, 10, "fr_FR", true, "1"},
        {"locale changed, asked 119 s ago", 119, 10, "fr_FR", false, ""},
        {"locale in other case", 120, 10, "EN_gb", false, ""},
        {"locale in lower case", 120, 10, "en_gb", false, ""},
        {"catalogue without locale", 120, 10, std::nullopt, true, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The server lives through the whole loop, so earlier requests must be forgotten before
        // this case's are counted.
        env.server().clearRequests();
        env.setSetting(ZKXSettingsKeys::kLastRequested,
                       c.requestedAgo ? std::optional(secondsText(now - *c.requestedAgo)) : std::nullopt);
        // The added half second shows that the fraction is not counted: in the 25920 case the
        // stored time lies 25919.5 seconds before now, and the update still asks.
        env.setSetting(
            ZKXSettingsKeys::kLastReceived,
            c.receivedAgo ? std::optional(fractionText(now - *c.receivedAgo + 0.5)) : std::nullopt);
        env.setSetting(ZKXSettingsKeys::kCurrentLocale, c.catalogueLocale);
        env.activate();
        const auto requests = env.server().requestsTo(kRadiosPath);
        // This must be an ASSERT, because requests[0] is read below. The geolocation request goes
        // out exactly when the catalogue request does.
        ASSERT_EQ(requests.size(), c.asks ? 1u : 0u);
        EXPECT_EQ(env.server().requestsTo(kGeolocationPath).size(), c.asks ? 1u : 0u);
        if (!c.asks) continue;
        EXPECT_EQ(requests[0].param("full"), c.full);
        // The time of the request is recorded although the server answered 500, and this is what
        // holds back quick retries after a failure.
        EXPECT_EQ(env.setting(ZKXSettingsKeys::kLastRequested), secondsText(now));
    }
}

TEST(CatalogueDownload, ActivationsLessThan120SecondsApartAskOnce) {
    struct Case {
        std::chrono::seconds gap;
        std::size_t requests;
    };
    // Each gap gets a fresh environment, because the first activation leaves a request time
    // behind. The limit itself is allowed: 119 seconds give one request, 120 seconds give two.
    for (const Case c : {Case{119s, 1}, Case{120s, 2}}) {
        SCOPED_TRACE(c.gap.count());
        UpdateEnvironment env;
        // A failed request writes no answer time, so only the 120-second rule holds back.
        env.server().on("GET", kRadiosPath, Answer::json("{}", 503));
        env.activate();
        env.clock().advance(c.gap);
        env.activate();
        EXPECT_EQ(env.server().requestsTo(kRadiosPath).size(), c.requests);
    }
}

TEST(CatalogueDownload, TheRequestCarriesTheCatalogueStateAndTheDevice) {
    UpdateEnvironment env;
    env.server().on("GET", kRadiosPath, Answer::json("{}", 500));
    // Read before the activation, because the request must carry the timestamp of the catalogue as
    // it stood then.
    const auto timestamp = ZKXDataProvider::currentTimestamp();
    ASSERT_TRUE(timestamp);
    env.activate();
    const auto requests = env.server().requestsTo(kRadiosPath);
    ASSERT_EQ(requests.size(), 1u);
    // The whole query is compared, so the order of the parameters is fixed too. full=0 follows
    // from the packaged catalogue having the device's locale, en_GB.
    EXPECT_EQ(requests[0].query, "app_codename=zirizorevu&app_version=" + platform::AppInfo::shortVersion() +
                                     "&full=0&language=en&locale=en_GB&timestamp=" + *timestamp);
    const auto geolocation = env.server().requestsTo(kGeolocationPath);
    ASSERT_EQ(geolocation.size(), 1u);
    EXPECT_EQ(geolocation[0].query, "app_codename=zirizorevu");
}

TEST(CatalogueDownload, AFullAnswerFillsTheTablesAndPostsOneNotification) {
    UpdateEnvironment env;
    env.server().on("GET", kRadiosPath, Answer::json(fullAnswer().dump()));
    // Capturing starts before the activation so that the messages about skipped entries are in the
    // text examined below.
    platformtest::CapturedLog log;
    env.activate();
    // Several transactions commit during one update, yet they lead to a single notification.
    EXPECT_EQ(env.notifications(), 1);

    // json_array packs a row into one text that still tells numbers, quoted text and null apart.
    // Just the two good countries remain: the packaged ones are replaced, not merged with the new.
    EXPECT_EQ(
        env.lines(
            "SELECT json_array(id, name, code, use_states, show_in_list) AS line FROM country ORDER BY id"),
        (Lines{R"([31,"Portugal","pt",0,1])", R"([32,"Brazil","br",1,1])"}));
    EXPECT_EQ(env.lines("SELECT json_array(id, name, country) AS line FROM state"),
              (Lines{R"([3201,"São Paulo",32])"}));
    // The text id "3102" is stored as a number, and coordinates sent as null stay null instead of
    // becoming 0.
    EXPECT_EQ(env.lines("SELECT json_array(id, name, latitude, longitude, state, country) AS line FROM city "
                        "ORDER BY id"),
              (Lines{R"([3101,"Lisboa",38.72,-9.14,0,31])", R"([3102,"Porto",null,null,0,31])"}));
    // Genre 42 has no enabled flag and is therefore not stored.
    EXPECT_EQ(env.lines("SELECT json_array(id, name) AS line FROM genre"), (Lines{R"([41,"Fado"])"}));
    // Stations are merged, unlike countries: 2 and 3 come from the packaged catalogue and are
    // changed just by global_ops. Station 2 gets order 40 and is hidden. Station 3 gets order 9
    // and stays visible, its entry having no "hidden". Station 1 is deleted, 901 is new, and
    // neither 902 nor 903 was inserted.
    EXPECT_EQ(
        env.lines("SELECT json_array(id, ord, country, name, image_url, hidden, has_metadata, "
                  "ignore_metadata, geolocation_codes) AS line FROM radio WHERE id IN (1, 2, 3, 901, 902, "
                  "903) ORDER BY id"),
        (Lines{R"([2,40,1,"BBC Radio 4","https://images.kestar.example/radios/2.png",1,1,0,""])",
               R"([3,9,1,"BBC Radio 3","https://images.kestar.example/radios/3.png",0,1,0,""])",
               R"([901,3,31,"Rádio Lisboa","i901",0,1,0,"PT"])"}));
    // Station 1 took its city rows with it when it was removed. For 901 the city without a
    // frequency is left out, and in the next check so is the genre "x", without costing the
    // station its good rows.
    EXPECT_EQ(env.lines("SELECT json_array(radio, city, frequency) AS line FROM radios_cities WHERE radio IN "
                        "(1, 901) ORDER BY radio"),
              (Lines{R"([901,3101,"90.4"])"}));
    EXPECT_EQ(env.lines("SELECT json_array(radio, genre) AS line FROM radios_genres WHERE radio IN (1, 901)"),
              (Lines{"[901,41]"}));
    EXPECT_EQ(
        env.lines("SELECT json_array(id, radio, quality, url, rank) AS line FROM stream WHERE radio IN (1, "
                  "901)"),
        (Lines{R"([9011,901,128,"scrambled-1",1])"}));
    // The packaged lists give way to the one in the answer, and the detail row without a rank is
    // missing below.
    EXPECT_EQ(env.lines("SELECT json_array(id, name, rank) AS line FROM radio_list"),
              (Lines{R"([7,"Lusophone",1])"}));
    EXPECT_EQ(env.lines("SELECT json_array(radio_list, radio, rank) AS line FROM radio_list_detail"),
              (Lines{"[7,901,1]"}));
    // The server's own timestamp is kept as text. It is what the next request sends back, unlike
    // the two times below, which come from the device's clock.
    EXPECT_EQ(env.setting(ZKXSettingsKeys::kServerTimestamp), "9000");
    EXPECT_EQ(env.setting(ZKXSettingsKeys::kCurrentLocale), "en_GB");
    EXPECT_EQ(env.setting(ZKXSettingsKeys::kLastRequested), secondsText(env.now()));
    EXPECT_EQ(env.setting(ZKXSettingsKeys::kLastReceived), fractionText(static_cast<double>(env.now())));

    // Bad entries were skipped by name, and no statement failed.
    const std::string text = log.text();
    // Entries are numbered from 0 within their array, so "entry 2 of countries" is the third one,
    // "No list flag".
    for (const char* skipped :
         {"entry 2 of countries", "entry 3 of countries", "entry 1 of states", "entry 1 of radios",
          "entry 2 of radios", "entry 1 of radio_app_list_detail"}) {
        EXPECT_NE(text.find(skipped), std::string::npos) << skipped;
    }
    // The word must not occur anywhere in the captured log, so the wording for skipped entries has
    // to do without it as well.
    EXPECT_EQ(text.find("failed"), std::string::npos) << text;
    EXPECT_NE(text.find("DataBaseUpdate - Finished"), std::string::npos);

    // The next activation, with the same locale and a fresh answer, asks nothing.
    env.clock().advance(200s);
    // 200 seconds are past the 120-second rule, so it is the age of the answer, far below 25920
    // seconds, that holds this activation back.
    env.activate();
    EXPECT_EQ(env.server().requestsTo(kRadiosPath).size(), 1u);
}

TEST(CatalogueDownload, AFailedTransactionRollsBackOnlyItself) {
    struct Case {
        const char* name;
        const char* trigger;
        bool reference;  // the reference-data transaction committed
        bool stations;
        bool lists;
    };
    // Each trigger makes one insert fail inside the named transaction. The fields after it say
    // which of the three transactions must still commit.
    const Case cases[] = {
        {"reference data", "BEFORE INSERT ON genre WHEN NEW.id = 41", false, true, true},
        {"stations", "BEFORE INSERT ON stream WHEN NEW.id = 9011", true, false, true},
        {"radio lists", "BEFORE INSERT ON radio_list_detail", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh environment drops the trigger along with the database and brings back the
        // packaged rows that the counts below rely on.
        UpdateEnvironment env;
        env.server().on("GET", kRadiosPath, Answer::json(fullAnswer().dump()));
        const auto timestamp = ZKXDataProvider::currentTimestamp();
        // RAISE(ABORT) undoes the failing statement and reports an error, but leaves the
        // transaction open. The rows written before it disappear just because the update rolls the
        // transaction back.
        env.execute(std::string("CREATE TRIGGER injected ") + c.trigger +
                    " BEGIN SELECT RAISE(ABORT, 'injected'); END");
        auto summary = env.update();
        EXPECT_EQ(summary.referenceCommitted, c.reference);
        EXPECT_EQ(summary.stationsCommitted, c.stations);
        // No trigger touches the global operations, so they commit in all three cases, also right
        // after a rolled-back station transaction.
        EXPECT_TRUE(summary.globalOpsCommitted);
        EXPECT_EQ(summary.radioListsCommitted, c.lists);

        // The failure is in the genre insert, yet the countries go back as well, since both belong
        // to the reference data. Country 31 is then absent and the ten packaged countries are
        // there again.
        EXPECT_EQ(env.lines("SELECT count(*) AS line FROM country WHERE id = 31"),
                  Lines{c.reference ? "1" : "0"});
        EXPECT_EQ(env.lines("SELECT count(*) AS line FROM country"), Lines{c.reference ? "2" : "10"});
        // A failing stream insert takes the new station 901 with it and also undoes the deletion
        // of station 1.
        EXPECT_EQ(env.lines("SELECT count(*) AS line FROM radio WHERE id = 901"),
                  Lines{c.stations ? "1" : "0"});
        EXPECT_EQ(env.lines("SELECT count(*) AS line FROM radio WHERE id = 1"),
                  Lines{c.stations ? "0" : "1"});
        // Order 40 comes from global_ops and holds in each case, because station 2 was already
        // stored and needs nothing from the station transaction.
        EXPECT_EQ(env.lines("SELECT ord AS line FROM radio WHERE id = 2"), Lines{"40"});
        EXPECT_EQ(env.lines("SELECT group_concat(id) AS line FROM radio_list"),
                  Lines{c.lists ? "7" : "1,2,3"});
        // The timestamp and the notification go with the radio lists. They move on after a failure
        // in the reference data or the stations, and stay as they were when the lists fail.
        EXPECT_EQ(ZKXDataProvider::currentTimestamp(),
                  c.lists ? std::optional<std::string>("9000") : timestamp);
        EXPECT_EQ(env.notifications(), c.lists ? 1 : 0);
    }
}

TEST(CatalogueDownload, OrderChangesAreComparedAndWrittenInBatchesOf5000) {
    UpdateEnvironment env;
    // 12000 stored stations of order 1, written directly: the answer brings only their new order.
    env.execute(
        "WITH RECURSIVE n(id) AS (SELECT 100001 UNION ALL SELECT id + 1 FROM n WHERE id < 112000) "
        "INSERT INTO radio (id, ord, country, name, image_url, geolocation_codes) "
        "SELECT id, 1, 1, 'Station ' || id, 'i', '' FROM n");
    // The answer has no is_full and no tables, so whatever changes in the radio table comes from
    // the operations.
    json answer = {{"error_code", 0}, {"timestamp", 9100}, {"global_ops", json::array()}};
    for (std::int64_t id = 100001; id <= 112000; ++id)
        answer["global_ops"].push_back({{"id", id}, {"n_ord", 2}});
    // Unchanged, or of stations not stored: no statement.
    answer["global_ops"].push_back({{"id", 3}, {"n_ord", 9}, {"hidden", false}});
    // With these two extra entries the answer holds 12002 operations, of which 12000 change a
    // stored station.
    answer["global_ops"].push_back({{"id", 5000000}, {"n_ord", 2}});
    env.server().on("GET", kRadiosPath, Answer::json(answer.dump()));
    // The first change of the second batch fails: that whole batch, and only it, is rolled back.
    env.execute(
        "CREATE TRIGGER injected BEFORE UPDATE OF ord ON radio WHEN NEW.id = 105001 "
        "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    auto summary = env.update();
    // The two entries without effect are removed before the split. Had they been counted, the last
    // batch would hold 2002.
    EXPECT_EQ(summary.globalOpsBatches, (std::vector<std::size_t>{5000, 5000, 2000}));
    // One failed batch is enough to make this false. The update still goes on to the third batch
    // and the radio lists, and it still notifies.
    EXPECT_FALSE(summary.globalOpsCommitted);
    EXPECT_TRUE(summary.radioListsCommitted);
    EXPECT_EQ(env.notifications(), 1);
    // 5000 from the first batch and 2000 from the third. The second, stations 105001 to 110000,
    // keeps order 1.
    EXPECT_EQ(env.lines("SELECT count(*) AS line FROM radio WHERE id > 100000 AND ord = 2"), Lines{"7000"});
    // The stations on both sides of the failed batch: 105000 ends the first batch, 105001 and
    // 110000 bound the second, and 110001 opens the third.
    EXPECT_EQ(
        env.lines("SELECT group_concat(ord) AS line FROM radio WHERE id IN (105000, 105001, 110000, 110001) "
                  "ORDER BY id"),
        Lines{"2,1,1,2"});
}

TEST(CatalogueDownload, GlobalOpsBatchesKeepOnlyEffectiveChanges) {
    auto stationWith = [](std::int64_t ord, bool hidden) {
        auto radio = std::make_shared<ENTRadio>();
        radio->setOrd(ord);
        radio->setHidden(hidden);
        return radio;
    };
    // The map is keyed by the station's id as text, while the operations carry it as a number.
    const std::map<std::string, std::shared_ptr<ENTRadio>> stations = {
        {"1", stationWith(1, false)}, {"2", stationWith(2, true)}, {"3", stationWith(3, false)}};
    // Operations are made through the same reader the service's answers go through, so the test
    // needs no other way to fill one.
    auto op = [](std::int64_t id, std::int64_t ord, bool hidden) {
        return DBGlobalOps::globalOpsFromUpdateService({{"id", id}, {"n_ord", ord}, {"hidden", hidden}});
    };
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<DBGlobalOps>> ops;
        std::vector<std::size_t> batches;
    };
    // The list ends with the batch still being filled, even when that is empty: no change gives
    // {0}, and exactly 5000 changes give {5000, 0}. In "order or visibility" the first operation
    // changes the order, the second the hidden flag and the third nothing, hence 2. The long lists
    // repeat a single operation, which shows that repeats for one station are not merged.
    const Case cases[] = {
        {"none", {}, {0}},
        {"unchanged", {op(1, 1, false), op(2, 2, true)}, {0}},
        {"order or visibility", {op(1, 5, false), op(2, 2, false), op(3, 3, false)}, {2}},
        {"not stored", {op(4, 1, false)}, {0}},
        {"exactly one batch", std::vector(5000, op(1, 7, false)), {5000, 0}},
        {"one more", std::vector(5001, op(1, 7, false)), {5000, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::size_t> sizes;
        for (const auto& batch : ZKXCatalogueDownload::globalOpsBatches(c.ops, stations))
            sizes.push_back(batch.size());
        EXPECT_EQ(sizes, c.batches);
    }
}

TEST(CatalogueDownload, RefusedAnswersAndFailedRequestsWriteOnlyTheirTimes) {
    struct Case {
        const char* name;
        Answer answer;
        bool received;  // "last_received" is written
    };
    // The dividing line is whether an answer could be read. A bad status, a broken transfer or
    // unreadable JSON counts as no answer. A readable one that is refused for its error_code
    // counts as received, and so does an empty body. The code must be the number 0: a missing one
    // and the text "0" are refused. The broken transfer announces 1000 bytes and sends 2.
    const Case cases[] = {
        {"status 500", Answer::json(fullAnswer().dump(), 500), false},
        {"broken transfer", Answer{.contentType = "application/json", .body = "{}", .contentLength = 1000},
         false},
        {"not JSON", Answer{.contentType = "text/html", .body = "<html>"}, false},
        {"JSON cut short", Answer::json(fullAnswer().dump().substr(0, 200)), false},
        {"JSON nested too deep",
         Answer::json(R"({"error_code": 0, "radios": )" + std::string(40, '[') + std::string(40, ']') + "}"),
         false},
        {"error_code 1", Answer::json(fullAnswerPatched({{"error_code", 1}}).dump()), true},
        {"no error_code", Answer::json(fullAnswerPatched({{"error_code", nullptr}}).dump()), true},
        {"error_code as text", Answer::json(fullAnswerPatched({{"error_code", "0"}}).dump()), true},
        {"empty answer", Answer::json(""), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateEnvironment env;
        env.server().on("GET", kRadiosPath, c.answer);
        const auto timestamp = ZKXDataProvider::currentTimestamp();
        const Lines countries = env.lines("SELECT group_concat(id) AS line FROM country");
        // Old enough not to hold the request back, and written without the six decimals an update
        // would use, so an untouched value is easy to recognise.
        env.setSetting(ZKXSettingsKeys::kLastReceived, "12.5");
        env.activate();
        EXPECT_EQ(env.server().requestsTo(kRadiosPath).size(), 1u);
        // The request time is written in all cases, whether or not an answer could be used.
        EXPECT_EQ(env.setting(ZKXSettingsKeys::kLastRequested), secondsText(env.now()));
        EXPECT_EQ(env.setting(ZKXSettingsKeys::kLastReceived),
                  c.received ? fractionText(static_cast<double>(env.now())) : "12.5");
        // The timestamp and the countries must be exactly those read before the activation, even
        // where the refused body held a complete catalogue.
        EXPECT_EQ(ZKXDataProvider::currentTimestamp(), timestamp);
        EXPECT_EQ(env.lines("SELECT group_concat(id) AS line FROM country"), countries);
        EXPECT_EQ(env.notifications(), 0);
        // The answer, written to a file as it came, is gone with the update.
        EXPECT_FALSE(std::filesystem::exists(platform::Paths::caches() / "catalogue-answer.json"));
    }
}

TEST(CatalogueDownload, TwoUpdatesNeverInterleave) {
    UpdateEnvironment env;
    // Holds the answer back until released; released at the latest before the server ends.
    struct Release {
        std::promise<void> promise;
        bool done = false;
        void operator()() {
            // A promise may be set once and throws the second time. The flag lets the test release
            // it by hand and the destructor do the same later without harm.
            if (!std::exchange(done, true)) promise.set_value();
        }
        // The object is declared after env and so is destroyed before it. If an ASSERT leaves the
        // test early, the waiting responder is freed before env waits for the update to end.
        ~Release() { (*this)(); }
    } release;
    // A shared future can be copied into the responder and waited on again, which the second
    // update at the end needs: by then it is ready and the wait returns at once.
    std::shared_future<void> released = release.promise.get_future().share();
    env.server().on("GET", kRadiosPath, [released](const zkxtest::RecordedRequest&) {
        released.wait();
        return Answer::json("{}", 500);
    });
    // Shared with the completion, which may run after a failed ASSERT has already ended this
    // function's locals.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(
        ZKXCatalogueDownload::start(ZKXCatalogueDownload::Throttle::Ignore,
                                    [ended](const ZKXCatalogueDownload::Summary&) { *ended = true; }));
    // Once the server has the request, the first update is certainly under way and stuck on its
    // answer, so the attempts below really meet a running update.
    ASSERT_TRUE(env.server().waitForRequests(1, 20s));
    // Throttle::Ignore lifts the time rules but not this one: while an update runs, start answers
    // false.
    EXPECT_FALSE(ZKXCatalogueDownload::start(ZKXCatalogueDownload::Throttle::Ignore));
    // 1000 seconds take the 120-second rule out of play, leaving the running update as the reason
    // why the activation asks nothing.
    env.clock().advance(1000s);
    ZKXDataProvider::doNWRequestIfNeeded();
    release();
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return ended->load(); }, 20s));
    EXPECT_EQ(env.server().requestsTo(kRadiosPath).size(), 1u);
    // Once it has ended, the next one may start.
    EXPECT_EQ(env.update().answered, false);
    // The responder no longer holds anything back, so this update reaches the server and ends by
    // itself, bringing the count to 2.
    EXPECT_EQ(env.server().requestsTo(kRadiosPath).size(), 2u);
}

TEST(CatalogueDownload, GeolocationAnswersAreStoredInTheUserDefaults) {
    struct Case {
        const char* name;
        Answer answer;
        std::optional<json> codes;  // what getGeolocationCodes answers afterwards
        std::optional<json> latitude;
        std::optional<json> longitude;
    };
    // A missing key and a bad value are treated differently. Without "geolocation_codes" the
    // stored codes become an empty list, while a value that is no list leaves none at all. A
    // missing latitude keeps the old 1.5, while null removes it. Values are kept in the type they
    // came in, so the longitude "-3.7" stays text. A failed request or an answer that is no map
    // leaves everything alone.
    const Case cases[] = {
        {"everything",
         Answer::json(R"({"geolocation_codes":["ES","FR"],"latitude":40.4,"longitude":"-3.7"})"),
         json{"ES", "FR"}, 40.4, "-3.7"},
        {"no codes, no position", Answer::json(R"({"error_code":3})"), json::array(), 1.5, 2.5},
        {"codes not a list", Answer::json(R"({"geolocation_codes":"ES","latitude":null})"), std::nullopt,
         std::nullopt, 2.5},
        {"failed request", Answer::json(R"({"geolocation_codes":["XX"]})", 500), json{"GB"}, 1.5, 2.5},
        {"not a map", Answer::json(R"(["XX"])"), json{"GB"}, 1.5, 2.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateEnvironment env;
        // Known values are stored beforehand, so that "kept", "replaced" and "removed" give three
        // different results.
        ZKXDataProvider::setGeolocationCodes(json{"GB"});
        ZKXDataProvider::setLatitudeFromGeolocationService(1.5);
        ZKXDataProvider::setLongitudeFromGeolocationService(2.5);
        // Takes the place of the answer that the environment registered for this path.
        env.server().on("GET", kGeolocationPath, c.answer);
        ZKXDataProvider::requestGeolocationCode();
        ASSERT_TRUE(platform::RunLoop::runUntilIdle(20s));
        EXPECT_EQ(env.server().requestsTo(kGeolocationPath).at(0).query, "app_codename=zirizorevu");
        EXPECT_EQ(ZKXDataProvider::getGeolocationCodes(), c.codes);
        EXPECT_EQ(ZKXDataProvider::getLatitudeFromGeolocationService(), c.latitude);
        EXPECT_EQ(ZKXDataProvider::getLongitudeFromGeolocationService(), c.longitude);
    }
}

TEST(CatalogueDownload, AdSettingsReachTheBlockOnlyForErrorCodeZero) {
    struct Case {
        const char* name;
        Answer answer;
        bool called;
    };
    // Just the number 0 lets the answer through. For any other code, a missing one, a failed
    // status or an empty body the block is not called at all, so a caller gets no sign of the
    // failure.
    const Case cases[] = {
        {"error_code 0", Answer::json(R"({"error_code":0,"ad":{"on":true},"banners":[]})"), true},
        {"error_code 1", Answer::json(R"({"error_code":1,"ad":{}})"), false},
        {"no error_code", Answer::json(R"({"ad":{}})"), false},
        {"error_code as text", Answer::json(R"({"error_code":"0"})"), false},
        {"status 500", Answer::json(R"({"error_code":0})", 500), false},
        {"empty", Answer::json(""), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateEnvironment env;
        env.server().on("GET", kAdSettingsPath, c.answer);
        std::optional<json> received;
        bool onMain = false;
        ZKXDataProvider::adSettingsForServerAppCodename("given name", [&](const json& answer) {
            received = answer;
            onMain = platform::Queue::main().isCurrent();
        });
        // The request has to have reached the server before the loop is drained. Otherwise the
        // loop could already be idle, and a case that expects no call would pass without testing
        // anything.
        ASSERT_TRUE(env.server().waitForRequests(1, 20s));
        ASSERT_TRUE(platform::RunLoop::runUntilIdle(20s));
        // The name passed in is sent, not the application's own code name, and its space is
        // percent-encoded.
        EXPECT_EQ(env.server().requestsTo(kAdSettingsPath).at(0).query, "app_codename=given%20name");
        EXPECT_EQ(received.has_value(), c.called);
        if (c.called) {
            EXPECT_TRUE(onMain);
            // The block receives the complete answer, error_code included, not just the "ad" part.
            EXPECT_EQ(*received, json::parse(c.answer.body));
        }
    }
}

TEST(CatalogueDownload, SettingsRowsByKey) {
    // The settings rows need no more than a home with the packaged catalogue and a database over
    // it, so the server and the clock are left out.
    zkxtest::CatalogueHome home;
    ZKXDatabaseWrapper::ScopedSharedInstanceForTesting database;
    EXPECT_EQ(ZKXDataProvider::settingWithKey(std::nullopt), std::nullopt);
    EXPECT_EQ(ZKXDataProvider::settingWithKey("never written"), std::nullopt);
    // A missing key or a missing value is refused with false. Removing a setting therefore takes a
    // DELETE, as the environment's setSetting does.
    EXPECT_FALSE(ZKXDataProvider::setSettingWithKey(std::nullopt, "v"));
    EXPECT_FALSE(ZKXDataProvider::setSettingWithKey("k", std::nullopt));
    EXPECT_TRUE(ZKXDataProvider::setSettingWithKey("k", "first"));
    // The second write replaces the first. Quotes and the SQL comment mark come back unchanged, so
    // the value must reach the database as data and not as part of the statement.
    EXPECT_TRUE(ZKXDataProvider::setSettingWithKey("k", "it's 'quoted'; --"));
    EXPECT_EQ(ZKXDataProvider::settingWithKey("k"), "it's 'quoted'; --");
    // The packaged catalogue comes with this locale and a timestamp. The request test relies on
    // both for its full=0 and its timestamp parameter.
    EXPECT_EQ(ZKXDataProvider::databaseCurrentLocale(), "en_GB");
    EXPECT_TRUE(ZKXDataProvider::currentTimestamp());
}

}  // namespace
