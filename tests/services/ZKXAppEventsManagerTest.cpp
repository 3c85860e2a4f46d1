/*
 * Tests ZKXAppEventsManager from recorded event to HTTP request, with a local HTTPS server, a
 * virtual clock and the event database. Events are written as rows, a session's begin starts the
 * timer, and a tick sends the rows it finds in one request; the answer decides whether they are
 * deleted. Tests therefore record events, begin a session, move the clock, drive the run loop and
 * then compare the server's requests with the rows left. Playing time, delegate goals and the
 * session kept in the settings store are checked along the way.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXConstraintManager.h"
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/ZKXSettingsKeys.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "platform/config/DeploymentSettings.h"
#include "platform/device/AppInfo.h"
#include "platform/runloop/Queue.h"
#include "platform/runloop/RunLoop.h"
#include "platform/runloop/ScopedClock.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/storage/SettingsStore.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUDeviceServicesManager.h"
#include "services/ZKXAppEventsManager.h"
#include "tests/support/FreePort.h"
#include "tests/support/QueryTestSupport.h"
#include "tests/support/ScopedConsoleCapture.h"
#include "tests/support/WebServiceTestSupport.h"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using platform::SettingsStore;
using zkxtest::Answer;
using zkxtest::TestServer;
using DispatchEvents = ZKXAppEventsManager::DispatchEvents;

constexpr const char* kStatisticsPath = "/api/v2/kestar/statistics";
constexpr const char* kDeviceToken = "device-token-7f3a9c";
constexpr const char* kStatisticsUserToken = "user-token-b81e22";
constexpr const char* kAccepted = R"({"objects":{"error":false}})";

// Records the goals it is told of; says whether it implements reachedGoal.
class GoalRecorder : public ZKXAppEventsDelegate {
public:
    explicit GoalRecorder(bool implements) : implements_(implements) {}
    // The manager asks this before it reports a goal: with implements_ false the recorder stays
    // empty although the limit was passed. Other selectors get false.
    bool respondsToSelector(std::string_view selector) const override {
        return implements_ && selector == kReachedGoalSelector;
    }
    void reachedGoal(const std::string& goal) override { goals.push_back(goal); }

    std::vector<std::string> goals;

private:
    bool implements_;
};

std::string dateText(platform::Clock::WallTime date) {
    return ZKXDateFormatter::sharedInstance().stringFromDate(date);
}

platform::Clock::WallTime wallNow() {
    return platform::Clock::current()->wallNow();
}

// Records a stream try whose audio began `played` ago (none: it never played).
void tryStream(std::int64_t radio, std::int64_t stream, std::optional<std::chrono::seconds> played,
               bool success = true) {
    // Keeps "never played" (no date) apart from "played for 0 s" (a date equal to now). A negative
    // `played` gives a date ahead of the clock.
    std::optional<ZKXDate> playDate;
    if (played) playDate = wallNow() - *played;
    std::optional<platform::Error> error;
    if (!success) error = platform::Error{"NSURLErrorDomain", -1001};
    // The try is dated 30 s back whatever `played` says, so a play of 45 s begins before its try;
    // expected times follow the play date.
    ZKXAppEventsManager::addAppPlaybackEventForRadioID(
        radio, wallNow() - 30s, playDate, std::nullopt, success, stream,
        "http://radio.test/" + std::to_string(stream), false, error);
}

std::size_t playRows() {
    return ZKXDataProvider::allAppPlaybackEvents().size();
}

void removeAllEvents() {
    ZKXDataProvider::removeAllAppPlaybackEvents();
    ZKXDataProvider::removeAllAppUsageEvents();
    ZKXDataProvider::removeAllAppSongEvents();
    ZKXDataProvider::removeAllAppPodcastEvents();
}

class ZKXAppEventsManagerTest : public ::testing::Test {
protected:
    // The body runs after the members are built, so manager_ exists before the tokens are stored.
    // The uploads still carry them, which means they are read after the manager's construction.
    ZKXAppEventsManagerTest() {
        SettingsStore::standard().setObject(ZKUDeviceServicesManager::kDeviceTokenKey, kDeviceToken);
        ZKUDefaults::setLoginUserToken(kStatisticsUserToken);
        server_.on("POST", kStatisticsPath, Answer::json(kAccepted));
    }
    // Runs while the server and the console capture still exist. Pending work is drained first, so
    // that lines written by a late upload are in the search for tokens too.
    ~ZKXAppEventsManagerTest() override {
        EXPECT_TRUE(platform::RunLoop::runUntilIdle(20s));
        for (const auto& line : console_.lines()) {
            for (const char* secret : {kDeviceToken, kStatisticsUserToken, zkxtest::kTestToken})
                EXPECT_EQ(line.find(secret), std::string::npos) << "a token reached the console: " << line;
        }
    }

    // Moves the clock and runs what became due, uploads included.
    void advance(std::chrono::seconds delta) {
        clock_->advance(delta);
        ASSERT_TRUE(platform::RunLoop::runUntilIdle(20s));
    }

    // Runs the main queue's work that is ready now, without waiting for other queues.
    static void runReadyMainWork() {
        bool reached = false;
        // The marker goes behind the work already queued, so once it has run, that work has run
        // too. runUntilIdle() will not do when an upload is held back, because it would wait for
        // that upload.
        platform::Queue::main().async([&] { reached = true; });
        ASSERT_TRUE(platform::RunLoop::runUntil([&] { return reached; }, 20s));
    }

    std::vector<json> uploads() const {
        std::vector<json> bodies;
        for (const auto& request : server_.requestsTo(kStatisticsPath))
            bodies.push_back(json::parse(request.body));
        return bodies;
    }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. The manager comes after the clock, the server and the service settings it uses, and
    // is let go before them.
    zkxtest::QueryHome home_;
    std::shared_ptr<platform::VirtualClock> clock_ = std::make_shared<platform::VirtualClock>();
    platform::ScopedClock useClock_{clock_};
    TestServer server_{TestServer::Scheme::Https};
    zkxtest::ScopedWebService service_{server_};
    ZKUDeviceServicesManager::ScopedSharedInstanceForTesting deviceServices_;
    zkxtest::ScopedCodeName codeName_;
    zkxtest::ScopedConsoleCapture console_;
    std::shared_ptr<ZKXAppEventsManager> manager_ = std::make_shared<ZKXAppEventsManager>();
    ZKXAppEventsManager::ScopedSharedInstanceForTesting shared_{manager_};
};

TEST_F(ZKXAppEventsManagerTest, ASessionLeftOpenIsUploadedWithAnEmptyEndDate) {
    SettingsStore::standard().setObject("kUDKeySessionIdentifier", "earlier-session");
    SettingsStore::standard().setObject("kUDKeySessionStartDate", "2019-12-31T22:00:00+0000");

    // The stored identifier and date are turned into rows at once, before the new session
    // overwrites them; nothing waits for the timer.
    manager_->registerSessionBeginWithDispatchEvents(DispatchEvents::Yes);
    auto usage = ZKXDataProvider::allAppUsageEvents();
    ASSERT_EQ(usage.size(), 2u);
    // startUp is false on the row with the start date and true on the row with the end date,
    // whatever the name suggests. A set is used because the order of the rows does not matter.
    std::set<std::pair<bool, std::string>> rows;
    for (const auto& event : usage) {
        EXPECT_EQ(event->sessionId, "earlier-session");
        rows.insert({event->startUp, event->date.value_or("?")});
    }
    EXPECT_EQ(rows,
              (std::set<std::pair<bool, std::string>>{{false, "2019-12-31T22:00:00+0000"}, {true, ""}}));
    // The new session replaces it in the store.
    ASSERT_TRUE(manager_->sessionID());
    EXPECT_NE(*manager_->sessionID(), "earlier-session");
    EXPECT_EQ(SettingsStore::standard().stringForKey("kUDKeySessionIdentifier"), manager_->sessionID());
    EXPECT_EQ(SettingsStore::standard().stringForKey("kUDKeySessionStartDate"), dateText(wallNow()));

    advance(1s);
    EXPECT_TRUE(uploads().empty());
    advance(1s);
    auto requests = server_.requestsTo(kStatisticsPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("Authorization"), std::string("Token ") + zkxtest::kTestToken);
    auto body = json::parse(requests[0].body);
    std::set<std::string> keys;
    for (const auto& [key, value] : body.items()) keys.insert(key);
    EXPECT_EQ(keys, (std::set<std::string>{"plays", "podcasts", "app_usage", "songs", "device_token",
                                           "app_codename", "user_token", "app_version"}));
    EXPECT_EQ(body["app_usage"], json::parse(R"([{"start_date":"2019-12-31T22:00:00+0000","end_date":""}])"));
    EXPECT_EQ(body["plays"], json::array());
    EXPECT_EQ(body["device_token"], kDeviceToken);
    EXPECT_EQ(body["user_token"], kStatisticsUserToken);
    EXPECT_EQ(body["app_codename"], "zirizorevu");
    EXPECT_EQ(body["app_version"], platform::AppInfo::shortVersion());
    EXPECT_TRUE(ZKXDataProvider::allAppUsageEvents().empty());
}

TEST_F(ZKXAppEventsManagerTest, SessionEndRecordsBothRowsAndForgetsTheSession) {
    // No session opened in this run: nothing is recorded and the store is left alone.
    SettingsStore::standard().setObject("kUDKeySessionIdentifier", "earlier-session");
    SettingsStore::standard().setObject("kUDKeySessionStartDate", "2019-12-31T22:00:00+0000");
    manager_->registerSessionEnd();
    EXPECT_TRUE(ZKXDataProvider::allAppUsageEvents().empty());
    EXPECT_TRUE(SettingsStore::standard().objectForKey("kUDKeySessionIdentifier"));

    manager_->registerSessionBeginWithDispatchEvents(DispatchEvents::No);
    // The begin has just turned the earlier session into two rows; they must go, or they would be
    // counted with the two expected below.
    removeAllEvents();
    const auto session = manager_->sessionID().value_or("");
    const auto start = dateText(wallNow());
    advance(90s);
    manager_->registerSessionEnd();

    auto usage = ZKXDataProvider::allAppUsageEvents();
    ASSERT_EQ(usage.size(), 2u);
    std::set<std::pair<bool, std::string>> rows;
    for (const auto& event : usage) {
        EXPECT_EQ(event->sessionId, session);
        rows.insert({event->startUp, event->date.value_or("?")});
    }
    EXPECT_EQ(rows, (std::set<std::pair<bool, std::string>>{{false, start}, {true, dateText(wallNow())}}));
    EXPECT_FALSE(SettingsStore::standard().objectForKey("kUDKeySessionIdentifier"));
    EXPECT_FALSE(SettingsStore::standard().objectForKey("kUDKeySessionStartDate"));
    EXPECT_FALSE(manager_->sessionID());
}

TEST_F(ZKXAppEventsManagerTest, OnlyAnUploadTheServiceAcceptedDeletesTheRows) {
    struct Case {
        const char* name;
        std::optional<Answer> answer;  // none: nobody listens on the statistics host
        bool deleted;
    };
    // Rows stay when `error` is true or 1, on status 500, on a body that is not JSON and when
    // nobody answers. The other answers here delete them, including an empty body, a missing or
    // odd `objects`, and `error` given as the text "true".
    const Case cases[] = {
        {"accepted", Answer::json(kAccepted), true},
        {"refused", Answer::json(R"({"objects":{"error":true}})"), false},
        {"refused with a number", Answer::json(R"({"objects":{"error":1}})"), false},
        {"no objects", Answer::json(R"({"status":"ok"})"), true},
        {"objects null", Answer::json(R"({"objects":null})"), true},
        {"objects not an object", Answer::json(R"({"objects":[{"error":true}]})"), true},
        {"error null", Answer::json(R"({"objects":{"error":null}})"), true},
        {"error a text", Answer::json(R"({"objects":{"error":"true"}})"), true},
        {"empty body", Answer::json(""), true},
        {"server error", Answer::json(R"({"objects":{"error":false}})", 500), false},
        {"not JSON", Answer::text("ok"), false},
        {"connection refused", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case starts from a store without the last session, or its begin would add usage rows
        // for it. The device token is gone with the old store and is written again.
        platform::ScopedSettingsForTesting settings;
        SettingsStore::standard().setObject(ZKUDeviceServicesManager::kDeviceTokenKey, kDeviceToken);
        removeAllEvents();
        server_.clearRequests();
        std::optional<platform::DeploymentSettings::ScopedReplacementForTesting> nobody;
        if (c.answer) {
            server_.on("POST", kStatisticsPath, *c.answer);
        } else {
            nobody.emplace(zkxtest::webServiceSettings("https://127.0.0.1:" +
                                                       std::to_string(zkxtest::freeLoopbackPort())));
        }
        // The manager must be built while `nobody` is in place: it keeps the address it found
        // then, so the replacement can be lifted straight after. That is why the case without an
        // answer expects no request at server_.
        auto manager = std::make_shared<ZKXAppEventsManager>();
        nobody.reset();
        tryStream(4, 40, 60s);

        manager->registerSessionBeginWithDispatchEvents(DispatchEvents::Yes);
        advance(ZKXAppEventsManager::kFirstDispatchDelay);
        EXPECT_EQ(server_.requestsTo(kStatisticsPath).size(), c.answer ? 1u : 0u);
        EXPECT_EQ(playRows(), c.deleted ? 0u : 1u);
    }
}

TEST_F(ZKXAppEventsManagerTest, NothingToSendSendsNothing) {
    manager_->registerSessionBeginWithDispatchEvents(DispatchEvents::Yes);
    advance(ZKXAppEventsManager::kFirstDispatchDelay);
    advance(ZKXAppEventsManager::kDefaultDispatchInterval);
    // requests() is not limited to the statistics path, so this rules out other calls to the
    // server too. The begin itself adds no rows, as no earlier session is stored.
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(ZKXAppEventsManagerTest, AFailedAndThenSuccessfulTryOfAStreamMakeOnePlay) {
    tryStream(4, 40, std::chrono::seconds(0), false);
    // The clock stands still between the tries, so both get the same end date and merge; stream 41
    // differs and stays a separate play.
    tryStream(4, 40, 45s);
    tryStream(4, 41, std::nullopt);
    manager_->registerSessionBeginWithDispatchEvents(DispatchEvents::Yes);
    advance(ZKXAppEventsManager::kFirstDispatchDelay);

    auto bodies = uploads();
    ASSERT_EQ(bodies.size(), 1u);
    const auto& plays = bodies[0]["plays"];
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0]["stream_id"], 40);
    EXPECT_EQ(plays[0]["success"], true);
    // The upload ran 2 s after the tries, so now minus 2 s is their end, and 45 s before that is
    // when the audio began.
    EXPECT_EQ(plays[0]["start_date"], dateText(wallNow() - 2s - 45s));
    EXPECT_EQ(plays[0]["end_date"], dateText(wallNow() - 2s));
    EXPECT_EQ(plays[1]["stream_id"], 41);
    EXPECT_EQ(plays[1]["start_date"], "");
    EXPECT_EQ(playRows(), 0u);
}

TEST_F(ZKXAppEventsManagerTest, ListeningGoalsAreReachedOncePerCrossing) {
    struct Case {
        const char* name;
        // Seconds of playing time, with limits at 36000 and 360000. A goal is reported when a try
        // goes from below a limit to the limit or beyond: 35990 + 10 does so, 36000 + 20 does not.
        // One try reports one goal at most: 35990 + 324100 = 360090 passes both limits, yet only
        // the ten-hour goal is expected.
        double before;
        std::optional<std::chrono::seconds> played;
        bool implements;
        std::vector<std::string> goals;
        double after;
    };
    const Case cases[] = {
        {"ten hours crossed", 35990, 20s, true, {"ZKU_SDK_GOAL_LISTENED_TO_10H"}, 36010},
        {"landing on ten hours", 35990, 10s, true, {"ZKU_SDK_GOAL_LISTENED_TO_10H"}, 36000},
        {"already at ten hours", 36000, 0s, true, {}, 36000},
        {"past ten hours", 36000, 20s, true, {}, 36020},
        {"hundred hours crossed", 359990, 20s, true, {"ZKU_SDK_GOAL_LISTENED_TO_100H"}, 360010},
        {"both crossed at once: the ten first",
         35990,
         324100s,
         true,
         {"ZKU_SDK_GOAL_LISTENED_TO_10H"},
         360090},
        {"delegate without reachedGoal", 35990, 20s, false, {}, 36010},
        {"never played", 35990, std::nullopt, true, {}, 35990},
        {"play date ahead of the clock", 35990, -20s, true, {}, 35990},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto delegate = std::make_shared<GoalRecorder>(c.implements);
        manager_->setDelegate(delegate);
        ZKUDefaults::setPlayTime(c.before);
        tryStream(4, 40, c.played);
        EXPECT_EQ(delegate->goals, c.goals);
        EXPECT_DOUBLE_EQ(ZKUDefaults::playTime(), c.after);
    }
    // Without a delegate the goal goes nowhere; the time still counts.
    manager_->setDelegate({});
    ZKUDefaults::setPlayTime(35990);
    tryStream(4, 40, 20s);
    EXPECT_DOUBLE_EQ(ZKUDefaults::playTime(), 36010);
    // Each try is stored, even the ones that never played or added no time: 9 cases and the last
    // one make 10. They share radio, stream and end date, so merging does not happen when rows are
    // written.
    EXPECT_EQ(playRows(), std::size(cases) + 1);
}

TEST_F(ZKXAppEventsManagerTest, TheUploadIntervalComesFromTheCatalogue) {
    const char* key = ZKXSettingsKeys::kDispatchEventsTimeInterval;
    struct Case {
        std::optional<std::string> stored;  // none: no row
        std::chrono::seconds interval;
    };
    // Blanks around the number are allowed, but the whole text must be a positive number; "12s",
    // "0", "-30", an empty text and a missing row all give 600 s.
    const Case cases[] = {
        {"120", 120s}, {" 45 ", 45s}, {std::nullopt, 600s}, {"ten", 600s},
        {"12s", 600s}, {"0", 600s},   {"-30", 600s},        {"", 600s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("no row"));
        if (c.stored) {
            ASSERT_TRUE(ZKXDataProvider::setSettingWithKey(key, *c.stored));
        } else {
            ASSERT_TRUE(ZKXDatabaseWrapper::sharedInstance().executeUpdate(
                "DELETE FROM settings WHERE key = ?", {std::string(key)}));
        }
        EXPECT_EQ(ZKXAppEventsManager::dispatchInterval(), c.interval);
    }

    // The timer runs at that interval, counted from the session's begin.
    for (auto [stored, interval] : {std::pair{std::optional<std::string>("120"), 120s},
                                    std::pair{std::optional<std::string>(), 600s}}) {
        SCOPED_TRACE(interval.count());
        if (stored) {
            ASSERT_TRUE(ZKXDataProvider::setSettingWithKey(key, *stored));
        } else {
            ASSERT_TRUE(ZKXDatabaseWrapper::sharedInstance().executeUpdate(
                "DELETE FROM settings WHERE key = ?", {std::string(key)}));
        }
        // A store of its own, so that the last round's session is not left over.
        platform::ScopedSettingsForTesting settings;
        SettingsStore::standard().setObject(ZKUDeviceServicesManager::kDeviceTokenKey, kDeviceToken);
        server_.clearRequests();
        auto manager = std::make_shared<ZKXAppEventsManager>();
        manager->registerSessionBeginWithDispatchEvents(DispatchEvents::Yes);
        advance(ZKXAppEventsManager::kFirstDispatchDelay);
        // Recorded only after the first upload time has passed with nothing to send, so the try
        // has to wait for the regular tick.
        tryStream(4, 40, 10s);
        // With 120 s this moves 117 s, to 119 s after the begin; the next second brings the tick.
        // An interval counted from the first upload would end at 122 s and fail the check.
        advance(interval - ZKXAppEventsManager::kFirstDispatchDelay - 1s);
        EXPECT_TRUE(server_.requests().empty());
        advance(1s);
        EXPECT_EQ(server_.requestsTo(kStatisticsPath).size(), 1u);
        tryStream(4, 40, 10s);
        advance(interval);
        EXPECT_EQ(server_.requestsTo(kStatisticsPath).size(), 2u);
        EXPECT_EQ(playRows(), 0u);
    }
}

TEST_F(ZKXAppEventsManagerTest, RowsWrittenDuringAnUploadStayForTheNext) {
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    server_.on("POST", kStatisticsPath, [released](const zkxtest::RecordedRequest&) {
        // The first upload waits for the test; the later ones answer at once.
        released.wait_for(platform::RunLoop::scaledTimeout(20s));
        return Answer::json(kAccepted);
    });
    struct Release {
        std::shared_ptr<std::promise<void>> promise;
        // Frees the handler when an ASSERT leaves the test early, before the fixture's destructor
        // drains the run loop. After a normal run the promise is already set and set_value()
        // throws; an exception leaving a destructor would end the process, so it is caught here.
        ~Release() {
            try {
                promise->set_value();
            } catch (const std::future_error&) {
            }
        }
    } releaseAtEnd{release};
    // The first upload is still on its way at the next tick, 598 s later: only a request deadline
    // longer than that lets it be.
    auto settings = zkxtest::webServiceSettings(server_.baseUrl());
    settings["web_service"]["request_timeout_seconds"] = 3600;
    platform::DeploymentSettings::ScopedReplacementForTesting deployment(settings);
    // Built again because the manager of the fixture was made under the old settings, without the
    // longer deadline.
    manager_ = std::make_shared<ZKXAppEventsManager>();

    tryStream(1, 10, 30s);
    manager_->registerSessionBeginWithDispatchEvents(DispatchEvents::Yes);
    // The clock is moved directly: advance() would wait for an upload that cannot finish until the
    // promise is set.
    clock_->advance(ZKXAppEventsManager::kFirstDispatchDelay);
    runReadyMainWork();
    ASSERT_TRUE(server_.waitForRequests(1, 20s));

    // While the first upload waits: a new try, and a timer tick that must send nothing.
    tryStream(2, 20, 30s);
    // 598 s on top of the first 2 s reach the regular tick at 600 s, with the first upload still
    // unanswered.
    clock_->advance(ZKXAppEventsManager::kDefaultDispatchInterval - ZKXAppEventsManager::kFirstDispatchDelay);
    runReadyMainWork();
    release->set_value();
    ASSERT_TRUE(platform::RunLoop::runUntilIdle(20s));

    auto bodies = uploads();
    // One body means that the tick during the upload was passed over, not queued up to run after
    // the answer.
    ASSERT_EQ(bodies.size(), 1u);
    ASSERT_EQ(bodies[0]["plays"].size(), 1u);
    EXPECT_EQ(bodies[0]["plays"][0]["radio_id"], 1);
    // The accepted answer deletes the rows the upload carried, not all those stored by then: radio
    // 2 was written before the answer came and is still there.
    auto left = ZKXDataProvider::allAppPlaybackEvents();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->radio, 2);

    // The next tick sends it.
    advance(ZKXAppEventsManager::kDefaultDispatchInterval);
    bodies = uploads();
    ASSERT_EQ(bodies.size(), 2u);
    ASSERT_EQ(bodies[1]["plays"].size(), 1u);
    EXPECT_EQ(bodies[1]["plays"][0]["radio_id"], 2);
    EXPECT_EQ(playRows(), 0u);
}

TEST_F(ZKXAppEventsManagerTest, WithDispatchingOffEveryEventIsDeletedUnsent) {
    tryStream(4, 40, 60s);
    auto song = std::make_shared<ENTAppSongEvent>();
    song->radio = 4;
    song->song = 77;
    song->startDate = wallNow() - 200s;
    song->endDate = wallNow();
    ZKXDataProvider::addAppSongEventWithAppSongEvent(song);
    auto podcast = std::make_shared<ENTAppPodcastEvent>();
    podcast->podcastId = 9;
    podcast->startDate = wallNow() - 100s;
    podcast->timePlayed = 100;
    ZKXDataProvider::addAppPodcastEventWithAppSongEvent(podcast);
    ZKXDataProvider::addAppEventsWithSessionId("old", "2019-12-31T22:00:00+0000", "2019-12-31T23:00:00+0000");

    manager_->registerSessionBeginWithDispatchEvents(DispatchEvents::No);
    EXPECT_FALSE(manager_->shouldDispatchEvents());
    // The rows are gone by the time the first upload would be due, including those stored before
    // this session began.
    advance(ZKXAppEventsManager::kFirstDispatchDelay);
    EXPECT_EQ(playRows(), 0u);
    EXPECT_TRUE(ZKXDataProvider::allAppSongEvents().empty());
    EXPECT_TRUE(ZKXDataProvider::allAppPodcastEvents().empty());
    EXPECT_TRUE(ZKXDataProvider::allAppUsageEvents().empty());
    EXPECT_TRUE(server_.requests().empty());
}

}  // namespace
