/*
 * Checks the search as the user types: the half-second wait after the last key, the request to the
 * service, the dropping of outdated answers, and the fallback to the local catalogue when the
 * service fails or is too slow. Tests type text, move the loopback service's clock by hand, and
 * compare the list of events written by a recording delegate. Stations in an answer are matched
 * against the catalogue by id, while podcasts are built from the answer itself. The fixture's gate
 * holds back an answer so that a newer search can overtake it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "platform/runloop/RunLoop.h"
#include "services/ZKUSearchManager.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/Gate.h"
#include "tests/support/QueryTestSupport.h"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using zkxtest::Answer;
using zkxtest::TestServer;
using Results = std::vector<std::shared_ptr<ENTStreamableObject>>;

constexpr const char* kSearchPath = "/api/v2/search";

// Writes down what the search tells it: "start", "empty", "finish <terms>: r<id> p<id> ...", "error <code>".
class SearchRecorder : public ZKXSearchDelegate {
public:
    explicit SearchRecorder(bool hearsErrors = true) : hearsErrors_(hearsErrors) {}
    // Claims to implement every selector except the error callback when hearsErrors_ is false.
    // This imitates a delegate that leaves out that optional method.
    bool respondsToSelector(std::string_view selector) const override {
        return hearsErrors_ || selector != "requestDidFinishWithError:";
    }
    void searchStrIsEmpty() override { events.push_back("empty"); }
    void requestDidStart() override { events.push_back("start"); }
    void requestDidFinish(const Results& results, const std::string& terms) override {
        std::string event = "finish " + terms + ":";
        for (const auto& item : results) {
            // Whatever is not a station is written as "p", and an item without an id as -1, so a
            // wrong kind or a lost id changes the event's text.
            event += dynamic_cast<const ENTRadio*>(item.get()) ? " r" : " p";
            event += std::to_string(item->objectID().value_or(-1));
        }
        events.push_back(event);
        // Keeps the objects too, for tests that look at fields the event text does not show.
        last = results;
    }
    void requestDidFinishWithError(const platform::Error& error) override {
        events.push_back("error " + std::to_string(error.code));
    }

    std::vector<std::string> events;
    Results last;

private:
    bool hearsErrors_;
};

class ZKUSearchManagerTest : public ::testing::Test {
protected:
    ~ZKUSearchManagerTest() override {
        // The gate opens first: if a test stops early, the server's handler may still be waiting
        // on it, and the drain below could not finish.
        gate_->open();
        manager_.reset();
        EXPECT_TRUE(platform::RunLoop::runUntilIdle(20s));
    }

    void type(const std::string& text) { manager_->requestSearchWithStr(text); }

    std::vector<std::string> sentTerms() const {
        std::vector<std::string> terms;
        for (const auto& request : server_.requestsTo(kSearchPath))
            terms.push_back(json::parse(request.body).value("search_terms", "?"));
        return terms;
    }

    // Adds a visible station to the catalogue, using the id as its order too. The values are bound
    // to placeholders, so a name with quotes or SQL in it is stored exactly as written.
    void addStation(std::int64_t id, const std::string& name, std::int64_t country = 2) {
        ASSERT_TRUE(ZKXDatabaseWrapper::sharedInstance().executeUpdate(
            "INSERT INTO radio(id, ord, country, name, hidden) VALUES (?, ?, ?, ?, 0)",
            {id, id, country, name}));
    }

    // Members are built from top to bottom: the catalogue's home and the loopback service are in
    // place before the manager, which also needs recorder_ to exist already.
    zkxtest::QueryHome home_;
    servicestest::LoopbackService loopback_;
    TestServer& server_ = loopback_.server;
    std::shared_ptr<zkxtest::Gate> gate_ = std::make_shared<zkxtest::Gate>();
    std::shared_ptr<SearchRecorder> recorder_ = std::make_shared<SearchRecorder>();
    std::shared_ptr<ZKUSearchManager> manager_ = std::make_shared<ZKUSearchManager>(recorder_);
};

TEST_F(ZKUSearchManagerTest, TypingSendsOneRequestHalfASecondAfterTheLastKey) {
    // Covers each kind of item: stations 14 and "32" are found, the latter by an id given as a
    // string. Stations 9999 and 31 drop out, as do the album and the item without a type.
    server_.on("POST", kSearchPath, Answer::json(R"({"search_results":[
        {"type":"radio","id":14}, {"type":"radio","id":9999}, {"type":"radio","id":31},
        {"type":"podcast","id":501,"name":"Jazz Talk","artwork_url":"https://img.test/100x100/p100x100.jpg",
         "artist_name":"Host"},
        {"type":"album","id":3}, {"id":4}, {"type":"radio","id":"32"}]})"));

    // One character reports the start and sends nothing.
    type("j");
    // A full second is twice the typing delay, so a request merely postponed would have been sent
    // by now.
    loopback_.advance(1s);
    EXPECT_TRUE(server_.requests().empty());

    type("j");
    loopback_.advance(100ms);
    type("ja");
    loopback_.advance(100ms);
    type("jaz");
    // "jaz" is now 400 ms old, so nothing may be sent yet. "ja" was typed 500 ms ago and would be
    // due at this moment, so an empty record also proves that each key cancels the wait before it.
    loopback_.advance(400ms);
    EXPECT_TRUE(server_.requests().empty());
    loopback_.advance(100ms);
    EXPECT_EQ(sentTerms(), std::vector<std::string>{"jaz"});
    // Comparing the whole body also fails on any extra field.
    EXPECT_EQ(json::parse(server_.requestsTo(kSearchPath)[0].body), (json{{"app_codename", "zirizorevu"},
                                                                          {"search_terms", "jaz"},
                                                                          {"country_code", "us"},
                                                                          {"locale", "en_US"}}));
    EXPECT_EQ(server_.requestsTo(kSearchPath)[0].header("Authorization"),
              std::string("Token ") + zkxtest::kTestToken);

    // Unknown, hidden and untyped items drop out; podcasts are made from the answer.
    EXPECT_EQ(recorder_->events,
              (std::vector<std::string>{"start", "start", "start", "start", "finish jaz: r14 p501 r32"}));
    // Index 1 is the podcast, because the results keep the answer's order after the unusable items
    // are removed.
    auto podcast = std::dynamic_pointer_cast<ENTPodcast>(recorder_->last.at(1));
    ASSERT_TRUE(podcast);
    EXPECT_EQ(podcast->title(), "Jazz Talk");
    EXPECT_EQ(podcast->subTitle(), "Host");
    EXPECT_EQ(podcast->imageURL(), "https://img.test/600x600/p600x600.jpg");
    EXPECT_EQ(podcast->country_code(), std::nullopt);

    // An answer whose stations the catalogue all lacks is an empty result, not a failure.
    server_.on("POST", kSearchPath, Answer::json(R"({"search_results":[{"type":"radio","id":9999}]})"));
    type("jazz");
    loopback_.advance(500ms);
    EXPECT_EQ(recorder_->events.back(), "finish jazz:");
}

TEST_F(ZKUSearchManagerTest, ALateAnswerOfAnEarlierSearchIsDropped) {
    struct Case {
        const char* next;  // what the user types while the answer to "jazz" is on its way
        std::vector<std::string> events;
    };
    // Clearing the text reports "empty" with no new start. In both cases "finish jazz" must be
    // absent, although its answer does arrive in the end.
    const Case cases[] = {
        {"", {"start", "empty"}},
        {"blues", {"start", "start", "finish blues: r49"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        // The answer to "jazz" leaves the server only once the gate opens.
        gate_ = std::make_shared<zkxtest::Gate>();
        // The handler holds its own reference to this round's gate, so it does not depend on gate_
        // being replaced in the next round. Just the answer to "jazz" waits; the one to "blues"
        // leaves at once.
        server_.on("POST", kSearchPath, [gate = gate_](const zkxtest::RecordedRequest& request) {
            const std::string terms = json::parse(request.body).value("search_terms", "");
            if (terms == "jazz") gate->wait();
            return Answer::json(terms == "jazz" ? R"({"search_results":[{"type":"radio","id":14}]})"
                                                : R"({"search_results":[{"type":"radio","id":49}]})");
        });
        server_.clearRequests();
        recorder_->events.clear();
        type("jazz");
        loopback_.clock->advance(500ms);
        // The text may change only after "jazz" has reached the server. Typed any earlier, it
        // would merely cancel the wait, and no late answer would exist.
        ASSERT_TRUE(platform::RunLoop::runUntil([&] { return !server_.requests().empty(); }, 20s));
        type(c.next);
        loopback_.advance(500ms);
        // Opened after the newer text has had its half second, so the answer to "jazz" comes back
        // when its search is already outdated.
        gate_->open();
        ASSERT_TRUE(platform::RunLoop::runUntilIdle(20s));
        EXPECT_EQ(recorder_->events, c.events);
    }
}

TEST_F(ZKUSearchManagerTest, AServiceFailureSearchesTheCatalogueByName) {
    // The names test the name search's handling of special characters. A quote followed by "OR
    // 1=1" must stay plain text, and the "%" in "50%" must match literally: as a wildcard it would
    // also find "500 Hits".
    addStation(900, "Club a\" OR 1=1 -- Radio");
    addStation(901, "50% Hits");
    addStation(902, "500 Hits");
    addStation(903, "Five O Clock Jazz");
    server_.on("POST", kSearchPath, Answer::json(R"({"error":"down"})", 500));
    struct Case {
        const char* text;
        const char* event;
    };
    const Case cases[] = {
        {"a\" OR 1=1 --", "finish a\" OR 1=1 --: r900"},
        {"50%", "finish 50%: r901"},
        // The catalogue's search looks for an apostrophe as a blank.
        {"o'clock", "finish o'clock: r903"},
        // Found without their accents too: "Café del Mar Ibiza" and "Le Café Crème".
        {"Cafe", "finish Cafe: r26 r27 r28 r29 r30"},
        {"nothing like this", "error -1011"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        recorder_->events.clear();
        type(c.text);
        loopback_.advance(500ms);
        // The exact list shows that a fallback result comes without an error event beside it.
        EXPECT_EQ(recorder_->events, (std::vector<std::string>{"start", c.event}));
    }

    // A delegate that does not hear errors is not told of one.
    auto deaf = std::make_shared<SearchRecorder>(false);
    // Passing a delegate with the text replaces the current one, so this search reports to deaf
    // and not to recorder_.
    manager_->requestSearchWithStr("nothing like this", deaf);
    loopback_.advance(500ms);
    EXPECT_EQ(deaf->events, std::vector<std::string>{"start"});
    EXPECT_EQ(manager_->delegate(), deaf);
    // No text changes nothing, not even the delegate.
    manager_->requestSearchWithStr(std::nullopt, recorder_);
    EXPECT_EQ(manager_->delegate(), deaf);
}

TEST_F(ZKUSearchManagerTest, AServiceThatAnswersTooSlowlyGivesWayToTheCatalogueInTime) {
    addStation(903, "Five O Clock Jazz");
    // Two bytes every 200 ms: never silent long enough for the silence limit.
    server_.on("POST", kSearchPath,
               Answer{.contentType = "application/json",
                      .body = std::string(100000, ' '),
                      .trickleBytes = 2,
                      .trickleInterval = 200ms});
    type("o'clock");
    loopback_.clock->advance(500ms);
    // The request has to be under way before the clock jumps, so that the jump counts against the
    // request and not against the typing delay.
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return !server_.requests().empty(); }, 20s));
    // The search's whole request may take 10 s.
    loopback_.clock->advance(10s + 1s);
    // Two events are the start and the outcome; the list below then shows that the outcome came
    // from the catalogue.
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return recorder_->events.size() == 2; }, 20s))
        << "the slow answer was still awaited";
    EXPECT_EQ(recorder_->events, (std::vector<std::string>{"start", "finish o'clock: r903"}));
}

TEST_F(ZKUSearchManagerTest, AChinaDeviceSeesOnlyChinaStations) {
    zkxtest::ScopedEnv locale("LC_ALL", "zh_CN.UTF-8");
    // Mixes stations 54 and 55, which a China device may see, with a station and a podcast that it
    // may not; the latter two must vanish from the results.
    server_.on("POST", kSearchPath, Answer::json(R"({"search_results":[
        {"type":"radio","id":1}, {"type":"radio","id":54}, {"type":"podcast","id":501,"name":"P"},
        {"type":"radio","id":55}]})"));
    type("radio");
    loopback_.advance(500ms);
    EXPECT_EQ(json::parse(server_.requestsTo(kSearchPath).at(0).body)["country_code"], "cn");

    // The second search fails at the service, so the same restriction is checked on the
    // catalogue's search by name, which must give the same two stations.
    server_.on("POST", kSearchPath, Answer::json("{}", 503));
    type("Radio");
    loopback_.advance(500ms);
    EXPECT_EQ(recorder_->events,
              (std::vector<std::string>{"start", "finish radio: r54 r55", "start", "finish Radio: r54 r55"}));
}

}  // namespace
