// zkx update against the loopback test server: the request it sends, what it prints, what it
// writes, and how it fails.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"
#include "tests/tools/ToolTestSupport.h"

namespace {

using nlohmann::json;
using zkxtest::Answer;
using zkxtest::runZkx;
using zkxtest::TestServer;
using zkxtest::ToolRun;

// Three answers are put on the same address in turn, and the steps share one home and one server,
// so their order matters: the database check has to see what the first answer wrote, and the count
// of requests runs on from one update to the next.
TEST(UpdateCommand, RunsOneUpdateAndPrintsWhatChanged) {
    zkxtest::TempDir home;
    zkxtest::ScopedEnv envHome("ZKX_HOME", home.path().c_str());
    zkxtest::ScopedEnv envLocale("LC_ALL", "en_GB.UTF-8");
    TestServer server;
    // Iceland is the one country without an "enabled" field, and the summary below expects it as a
    // deletion: countries inserted 1 (id 31) and deleted 1 (id 10).
    const json answer = {
        {"error_code", 0},
        {"timestamp", "9200"},
        {"countries",
         {{{"id", 31},
           {"name", "Portugal"},
           {"country_code", "pt"},
           {"show_in_list", true},
           {"enabled", true}},
          {{"id", 10}, {"name", "Iceland"}, {"country_code", "is"}, {"show_in_list", true}}}},
        {"radios",
         {{{"id", 901},
           {"name", "Rádio Lisboa"},
           {"country_id", 31},
           {"n_ord", 3},
           {"image_url", "i"},
           {"geolocation_codes", ""},
           {"enabled", true}}}},
        {"global_ops", {{{"id", 2}, {"n_ord", 40}}, {{"id", 3}, {"n_ord", 9}}}},
        {"radio_app_list", {{{"id", 7}, {"name", "Lusophone"}, {"rank", 1}}}}};
    server.on("GET", "/api/v2/kestar/radios", Answer::json(answer.dump()));

    ToolRun run = runZkx({"update", "--host", server.baseUrl()});
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 2u);
    // LC_ALL is "en_GB.UTF-8", but the locale printed here, and the one sent in the request, comes
    // without the encoding.
    EXPECT_EQ(run.lines[0], (json{{"event", "update_request"}, {"full", false}, {"locale", "en_GB"}}));
    EXPECT_EQ(
        run.lines[1],
        (json{
            {"event", "update_answer"},
            {"is_full", false},
            {"timestamp", "9200"},
            {"countries", {{"inserted", 1}, {"deleted", 1}}},
            {"states", {{"inserted", 0}, {"deleted", 0}}},
            {"cities", {{"inserted", 0}, {"deleted", 0}}},
            {"genres", {{"inserted", 0}, {"deleted", 0}}},
            {"radios", {{"inserted", 1}, {"deleted", 0}}},
            {"global_ops_batches", {1}},
            {"radio_lists", 1},
            {"radio_list_members", 0},
            {"committed",
             {{"reference_data", true}, {"stations", true}, {"global_ops", true}, {"radio_lists", true}}}}));
    const auto requests = server.requestsTo("/api/v2/kestar/radios");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].param("app_codename"), "zirizorevu");
    EXPECT_EQ(requests[0].param("locale"), "en_GB");

    // group_concat gives one row whether or not an id matches, so the row's text decides: "31"
    // means that Portugal was written and that Iceland is not in the table.
    ToolRun written =
        runZkx({"db", "sql", "SELECT group_concat(id) AS ids FROM country WHERE id IN (10, 31)"});
    ASSERT_EQ(written.lines.size(), 1u);
    EXPECT_EQ(written.lines[0]["ids"], "31");

    // Without the throttles a second run asks again at once.
    server.on("GET", "/api/v2/kestar/radios", Answer::json("{}", 500));
    ToolRun failed = runZkx({"update", "--host", server.baseUrl()});
    EXPECT_NE(failed.exitCode, 0);
    ASSERT_EQ(failed.lines.size(), 2u);
    EXPECT_EQ(failed.lines[1]["error"], "the request failed");
    // The server still remembers the first run's request, so a total of 2 means that the failed
    // run asked once and did not retry.
    EXPECT_EQ(server.requestsTo("/api/v2/kestar/radios").size(), 2u);

    // Here the refusal is in the body, and it gives another message than the status 500 above.
    // at(1) throws if there is no second line, which fails the test instead of reading past the
    // end.
    server.on("GET", "/api/v2/kestar/radios", Answer::json(R"({"error_code":2})"));
    EXPECT_EQ(runZkx({"update", "--host", server.baseUrl()}).lines.at(1)["error"],
              "the service refused the request (error_code is not 0)");
    // A missing --host exits with 2, apart from the 1 that the tests below expect of a rolled back
    // change or a refused address.
    EXPECT_EQ(runZkx({"update"}).exitCode, 2);
}

// The trigger is stored in the database under the shared ZKX_HOME, so it is still in force when
// the later update run writes there.
TEST(UpdateCommand, ARolledBackTransactionSaysWhy) {
    zkxtest::TempDir home;
    zkxtest::ScopedEnv envHome("ZKX_HOME", home.path().c_str());
    // The working database refuses new radio lists.
    ASSERT_EQ(runZkx({"db", "sql",
                      "CREATE TRIGGER frozen BEFORE INSERT ON radio_list "
                      "BEGIN SELECT RAISE(ABORT, 'the lists are frozen'); END"})
                  .exitCode,
              0);
    TestServer server;
    // The answer brings a single radio list and no other rows, so the insert of list 7 is what
    // meets the trigger.
    server.on(
        "GET", "/api/v2/kestar/radios",
        Answer::json(R"({"error_code":0,"timestamp":"1","radio_app_list":[{"id":7,"name":"L","rank":1}]})"));
    ToolRun run = runZkx({"update", "--host", server.baseUrl()});
    EXPECT_EQ(run.exitCode, 1);
    // One line more than a successful run prints: the error comes last, made of the part that
    // failed and the trigger's own text.
    ASSERT_EQ(run.lines.size(), 3u);
    EXPECT_EQ(run.lines[2]["error"], "some changes were rolled back: radio lists: the lists are frozen");
}

TEST(UpdateCommand, TheTokenGoesToAServiceAddressOverHttpsOnly) {
    zkxtest::TempDir home;
    zkxtest::ScopedEnv envHome("ZKX_HOME", home.path().c_str());
    TestServer server;
    // With this answer an update could go through, so a refusal below cannot stem from what the
    // server says.
    server.on("GET", "/api/v2/kestar/radios", Answer::json(R"({"error_code":0})"));
    // The first address is plain http to a host that is not loopback. The others begin with the
    // address the tests above use with success, so there it is the added path, query or fragment
    // that is refused.
    for (const std::string& host : {std::string("http://radio.example.org"), server.baseUrl() + "/api",
                                    server.baseUrl() + "/?token=1", server.baseUrl() + "/#x"}) {
        SCOPED_TRACE(host);
        ToolRun run = runZkx({"update", "--host", host});
        EXPECT_EQ(run.exitCode, 1);
        // A single line means that the address is refused before the update_request event, which
        // the first test expects at the head of a run.
        ASSERT_EQ(run.lines.size(), 1u);
        EXPECT_NE(run.lines[0].value("error", "").find("The base address"), std::string::npos)
            << run.lines[0];
    }
    // The last three addresses lead to this server, so a request sent for one of them would show
    // up here.
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
