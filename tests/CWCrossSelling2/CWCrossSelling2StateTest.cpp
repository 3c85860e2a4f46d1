/*
 * Checks the state object that keeps the server's id, the notification token, the cookies, the
 * reached goals and the matrix flag in one property-list file. The tests feed a
 * CWCrossSelling2State and look at both its answers and the stored file. Where persistence
 * matters, a second instance over the same path plays the relaunched application, so a value seen
 * there must have gone through the file. The fixture supplies a home directory of the test's own
 * and a virtual clock, which lets token ages be compared exactly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "CWCrossSelling2/CWCrossSelling2AttributesMatrixImp.h"
#include "CWCrossSelling2/CWCrossSelling2State.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/PropertyListFile.h"
#include "tests/CWCrossSelling2/CrossSellingTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RunProgram.h"

namespace {

using namespace std::chrono_literals;
using Action = CWCrossSelling2State::ServerResponseAction;
using nlohmann::json;

class CWCrossSelling2StateTest : public cwcstest::CrossSellingTest {
protected:
    static std::filesystem::path statePath() { return CWCrossSelling2State::statePath(); }
    // When read gives no value the result is JSON null, and at() on null throws, so a test that
    // expects a key fails instead of comparing with nothing.
    static json storedState() { return platform::PropertyListFile::read(statePath()).value_or(json()); }
    double now() const { return clock_->wallSecondsSince1970(); }
};

// Cleaning strips the angle brackets and the space, and the cleaned text is what gets stored and
// compared. A token is due for storing when it differs from the stored one or when the stored one
// is more than a day old.
TEST_F(CWCrossSelling2StateTest, TokenIsCleanedAndStoredAgainOnlyAfterADay) {
    const std::string deviceToken = "<ab12 cd34>";
    CWCrossSelling2State state;
    ASSERT_TRUE(state.shouldReplaceTokenWith(deviceToken));
    state.registerNotificationToken(deviceToken);
    // The virtual clock has not moved since the registration, so the stored creation time can be
    // compared for exact equality.
    const double firstTime = now();
    EXPECT_EQ(state.token(), "ab12cd34");
    EXPECT_EQ(storedState().at("tk"), "ab12cd34");
    EXPECT_EQ(storedState().at("cwcs2_token_creation_time"), firstTime);

    // At 23 hours the same token is turned down in its raw and its cleaned form, while one that
    // differs in the last digit is accepted whatever the age. The new instance has not been told
    // to load, so the question itself has to bring in the file.
    clock_->advance(23h);
    CWCrossSelling2State relaunched;
    EXPECT_FALSE(relaunched.shouldReplaceTokenWith(deviceToken));
    EXPECT_FALSE(relaunched.shouldReplaceTokenWith("ab12cd34"));
    EXPECT_TRUE(relaunched.shouldReplaceTokenWith("<ab12 cd35>"));

    // 23 h + 2 h makes 25 h since the first registration. Storing the same text again renews its
    // creation time to firstTime + 90000 seconds, which starts the next day of waiting.
    clock_->advance(2h);
    ASSERT_TRUE(relaunched.shouldReplaceTokenWith(deviceToken));
    relaunched.registerNotificationToken(deviceToken);
    EXPECT_EQ(storedState().at("tk"), "ab12cd34");
    EXPECT_EQ(storedState().at("cwcs2_token_creation_time"), firstTime + 25 * 3600);
}

// Every case is checked twice, on the instance that received the answer and on a fresh one that
// loads the file, so an id or cookie held only in memory would fail the second half.
TEST_F(CWCrossSelling2StateTest, ServerAnswersSetIdTokenAndCookies) {
    struct Case {
        const char* name;
        json stored;  // state file before, null for none
        json answer;
        Action action;
        json id;
        json cookies;
    };
    // A state with an id and a token already stored. An answer that leaves out "i" must keep 123,
    // which is why the token and cookie cases expect that id.
    const json registered = {{"i", 123}, {"tk", "ab12"}, {"cwcs2_matrix_updated", false}};
    // A token that disagrees with the stored one outranks a new id: with "ab12" stored, id 123 and
    // a null token give TokenPing, yet with no token stored the same kind of answer gives
    // SessionPing. A null id changes nothing. Cookies holding a line end are dropped whole, not
    // cut at the break.
    const Case cases[] = {
        {"first id", nullptr, {{"success", true}, {"i", 123}}, Action::SessionPing, 123, nullptr},
        {"id and the same token",
         {{"tk", "ab12"}},
         {{"i", 123}, {"tk", "ab12"}},
         Action::SessionPing,
         123,
         nullptr},
        {"id and a null token",
         {{"tk", "ab12"}},
         {{"i", 123}, {"tk", nullptr}},
         Action::TokenPing,
         123,
         nullptr},
        {"null token, none stored", nullptr, {{"tk", nullptr}}, Action::None, nullptr, nullptr},
        {"null token and id, none stored",
         nullptr,
         {{"i", 9}, {"tk", nullptr}},
         Action::SessionPing,
         9,
         nullptr},
        {"another token", registered, {{"tk", "ffff"}}, Action::TokenPing, 123, nullptr},
        {"the stored id again", registered, {{"success", true}, {"i", 123}}, Action::None, 123, nullptr},
        {"a new id", registered, {{"i", 124}}, Action::SessionPing, 124, nullptr},
        {"a null id", nullptr, {{"i", nullptr}}, Action::None, nullptr, nullptr},
        {"cookies", registered, {{"cookies", ";c=1"}}, Action::None, 123, ";c=1"},
        {"cookies with a line end", registered, {{"cookies", ";c=1\r\nX: y"}}, Action::None, 123, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the fixture's home, so without this a case with nothing stored would
        // start from the state the previous case wrote.
        std::filesystem::remove(statePath());
        if (!c.stored.is_null()) {
            // The result of write is false on success, hence ASSERT_FALSE.
            ASSERT_FALSE(platform::PropertyListFile::write(statePath(), c.stored));
        }

        CWCrossSelling2State state;
        EXPECT_EQ(state.receivedServerResponse(c.answer), c.action);
        EXPECT_EQ(state.IDID(), c.id);
        // The optional cookies are turned into JSON so that "no cookies" compares equal to the
        // null in the table.
        EXPECT_EQ(state.cookies() ? json(*state.cookies()) : json(), c.cookies);

        CWCrossSelling2State relaunched;
        // The reads below are the first calls on this instance, so the file is loaded explicitly
        // before them.
        relaunched.loadIfNeeded();
        EXPECT_EQ(relaunched.IDID(), c.id);
        EXPECT_EQ(relaunched.cookies() ? json(*relaunched.cookies()) : json(), c.cookies);
    }
}

TEST_F(CWCrossSelling2StateTest, CorruptOrTruncatedFileReadsAsEmptyAndIsRewritten) {
    CWCrossSelling2State original;
    original.receivedServerResponse({{"i", 123}});
    original.markGoalAsReached("7");
    const auto whole = platform::AtomicFile::read(statePath());
    ASSERT_TRUE(whole);

    // Half of a real state file, plain text and an empty file: three ways in which the bytes fail
    // to be a whole property list.
    const std::string damaged[] = {whole->substr(0, whole->size() / 2), "not a property list", ""};
    for (const auto& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        ASSERT_FALSE(platform::AtomicFile::write(statePath(), bytes));
        CWCrossSelling2State state;
        // The goal and the id are gone together: a damaged file counts as no state at all, not as
        // a partly readable one. The SessionPing below could not show this alone, since a new id
        // over a stored one gives the same action.
        EXPECT_FALSE(state.areServerProvidedAttributesDefined());
        EXPECT_FALSE(state.wasGoalAlreadyReached("7"));
        EXPECT_EQ(state.receivedServerResponse({{"i", 456}}), Action::SessionPing);
        EXPECT_EQ(storedState().at("i"), 456);
    }
}

TEST_F(CWCrossSelling2StateTest, GoalsAndTheMatrixFlagAreKept) {
    CWCrossSelling2State state;
    EXPECT_FALSE(state.wasGoalAlreadyReached("7"));
    state.markGoalAsReached("7");
    state.markGoalAsReached("-2");
    EXPECT_TRUE(state.wasGoalAlreadyReached("7"));

    // Goals are stored as a map from the goal's text to true, negative numbers included. The
    // matrix flag is then raised by editing the file, so that the next instance finds it set at
    // load.
    json stored = storedState();
    EXPECT_EQ(stored.at("cwcs2_reached_goals"), (json{{"7", true}, {"-2", true}}));
    stored["cwcs2_matrix_updated"] = true;
    ASSERT_FALSE(platform::PropertyListFile::write(statePath(), stored));

    CWCrossSelling2State relaunched;
    relaunched.setAttributesMatrix(std::make_shared<CWCrossSelling2AttributesMatrixImp>());
    EXPECT_TRUE(relaunched.wasGoalAlreadyReached("-2"));
    const json attributes = relaunched.attributesFromUserSettings({{"l", "en"}});
    // The id and the token are present as null even when unset, and the caller's own "l" is passed
    // through. The matrix value "mx" is there because the stored flag was true.
    EXPECT_EQ(attributes, (json{{"l", "en"}, {"i", nullptr}, {"tk", nullptr}, {"mx", 5}}));
    // Handing out the matrix value clears the flag in the file too, so the second call below has
    // no "mx", and neither would a relaunch.
    EXPECT_EQ(storedState().at("cwcs2_matrix_updated"), false);
    EXPECT_FALSE(relaunched.attributesFromUserSettings(json::object()).contains("mx"));
}

TEST_F(CWCrossSelling2StateTest, StateFileIsAPrivatePropertyListOtherToolsRead) {
    CWCrossSelling2State state;
    state.receivedServerResponse({{"i", 123}, {"cookies", ";c=1"}});
    state.registerNotificationToken("<ab12 cd34>");
    state.markGoalAsReached("7");

    struct stat file {};
    ASSERT_EQ(::stat(statePath().c_str(), &file), 0);
    // The mask keeps the permission bits and drops the file-type bits of st_mode. Owner-only
    // access is required of the file (0600) and of its folder (0700).
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(statePath().parent_path().c_str(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0700u);

    // The skip comes after the permission checks, so those still count on a machine without the
    // tool.
    if (!zkxtest::ChildProcess::findProgram("plistutil")) GTEST_SKIP() << "plistutil is not installed";
    const auto xml = home_ / "state.xml";
    ASSERT_EQ(zkxtest::runProgram({"plistutil", "-i", statePath().string(), "-o", xml.string()}).status, 0);
    std::ifstream in(xml);
    std::stringstream text;
    text << in.rdbuf();
    // Fragments are searched for instead of a whole document, which leaves key order and layout
    // free while still fixing the types: the id as an integer, the flags as booleans.
    for (const char* expected :
         {"<key>i</key>", "<integer>123</integer>", "<key>tk</key>", "<string>ab12cd34</string>",
          "<key>cwcs2_token_creation_time</key>", "<key>cwcs2_matrix_updated</key>", "<false/>",
          "<key>cwcs2_reached_goals</key>", "<key>7</key>", "<true/>", "<key>cookies</key>",
          "<string>;c=1</string>"}) {
        EXPECT_NE(text.str().find(expected), std::string::npos) << expected << "\n" << text.str();
    }
}

}  // namespace
