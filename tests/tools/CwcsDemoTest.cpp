// cwcsdemo against a scripted loopback service: the start sequence of a first and a second run, a
// ping that outlives a process killed while sending it, and the in-app messages of an answer shown
// on its screen.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/storage/KeyedArchive.h"
#include "platform/storage/PropertyListFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PngHeader.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"
#include "tests/tools/ToolTestSupport.h"

namespace {

using nlohmann::json;
using zkxtest::Answer;
using zkxtest::TestServer;

const std::string kTool = std::string(ZKX_TOOLS_DIR) + "/cwcsdemo";

using zkxtest::ToolRun;

ToolRun cwcsdemo(const std::vector<std::string>& arguments) {
    return zkxtest::runTool("cwcsdemo", arguments);
}

// "pi 200" for each line about a ping: its kind and status.
std::vector<std::string> kinds(const ToolRun& run) {
    std::vector<std::string> kinds;
    for (const auto& line : run.lines) {
        if (line.contains("p"))
            kinds.push_back(line["p"].get<std::string>() + " " + line.value("status", json()).dump());
    }
    return kinds;
}

class CwcsDemo : public ::testing::Test {
protected:
    CwcsDemo() {
        server_.on("GET", "/API/Ping", [](const zkxtest::RecordedRequest& request) {
            return Answer::json(request.param("p") == "pi" ? R"({"success":true,"i":123,"tk":"ab12"})"
                                                           : R"({"success":true})");
        });
    }

    std::vector<std::string> arguments() const {
        return {"--base", server_.baseUrl(), "--cache", cache_.path().string(), "--app-key", "42"};
    }
    std::filesystem::path libraryFile(const char* name) const {
        return cache_ / "com.calderwood.cwcs2.v5" / name;
    }

    zkxtest::TempDir cache_;
    TestServer server_;
};

TEST_F(CwcsDemo, FirstRunRegistersAndTheSecondStartsASession) {
    ToolRun first = cwcsdemo(arguments());
    EXPECT_EQ(first.exitCode, 0);
    ASSERT_EQ(kinds(first), (std::vector<std::string>{"pi 200", "ps 200"}));
    // One line per ping, then the end, as the README says; the token the service echoes is not shown.
    ASSERT_EQ(first.lines.size(), 3u);
    EXPECT_EQ(first.lines[0]["answer"], (json{{"success", true}, {"i", 123}, {"tk", "<redacted>"}}));
    EXPECT_EQ(first.lines.back(), (json{{"event", "done"}, {"pending", 0}}));
    // DIR is the caches folder itself: the library's folder is right in it.
    EXPECT_TRUE(std::filesystem::is_directory(cache_ / "com.calderwood.cwcs2.v5"));
    EXPECT_FALSE(std::filesystem::exists(cache_ / "kestar"));
    EXPECT_EQ(platform::PropertyListFile::read(libraryFile("state.plist")).value().at("i"), 123);

    ToolRun second = cwcsdemo(arguments());
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(kinds(second), std::vector<std::string>{"ps 200"});
    EXPECT_EQ(server_.requestsTo("/API/Ping").size(), 3u);

    EXPECT_EQ(cwcsdemo({"--base", "ftp://x", "--cache", "/tmp", "--app-key", "1"}).exitCode, 2);
    EXPECT_EQ(cwcsdemo({"--base", server_.baseUrl(), "--cache", "/tmp", "--app-key", "twelve"}).exitCode, 2);
}

TEST_F(CwcsDemo, PingQueuedBeforeAKillGoesOutAfterTheNextStart) {
    server_.on("GET", "/API/Ping", Answer::stalled());
    {
        zkxtest::ChildProcess tool(
            {kTool, "--base", server_.baseUrl(), "--cache", cache_.path().string(), "--app-key", "42"},
            cache_ / "first-run.log");
        ASSERT_TRUE(server_.waitForRequests(1, std::chrono::seconds(30)));
        ::kill(tool.pid(), SIGKILL);
        tool.stop();
    }
    auto kept = platform::KeyedArchive::readArray(libraryFile("pendingPings.plist"));
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 1u);
    EXPECT_EQ(kept->at(0).values.at("identifier"), "pi");

    server_.on("GET", "/API/Ping", Answer::json(R"({"success":true,"i":123})"));
    server_.clearRequests();
    ToolRun next = cwcsdemo(arguments());
    EXPECT_EQ(kinds(next), (std::vector<std::string>{"pi 200", "pi 200", "ps 200"}));
    EXPECT_EQ(next.lines.back(), (json{{"event", "done"}, {"pending", 0}}));
}

TEST_F(CwcsDemo, TheMessagesOfAnAnswerShowOneAfterTheOtherOnItsScreen) {
    server_.on("GET", "/API/Ping", [this](const zkxtest::RecordedRequest& request) {
        if (request.param("p") != "pi") return Answer::json(R"({"success":true})");
        const json image = {{"id", 11},
                            {"type", 5},
                            {"trigger_type", 1},
                            {"portrait_url", server_.url("/jazz.png")},
                            {"dismiss_button_identifier", "no thanks"}};
        const json alert = {
            {"id", 12},
            {"type", 1},
            {"trigger_type", 1},
            {"title", "Second"},
            {"message", "Shown once the first is closed."},
            {"buttons",
             {{"a", {{"type", 1}, {"id", "open"}, {"txt", "Open"}, {"action", "https://radio.example/jazz"}}},
              {"b", {{"type", 0}, {"id", "no"}, {"txt", "No"}}}}}};
        return Answer::json(json{{"success", true}, {"i", 123}, {"iams", {image, alert}}}.dump());
    });
    server_.on("GET", "/jazz.png",
               Answer{.contentType = "image/png", .body = zkxtest::pngHeaderOf(640, 1136)});
    std::vector<std::string> ui = arguments();
    ui.insert(ui.end(), {"--headless", "--screen", "320x568", "--script",
                         "print dimshade.containerView.frame; print imageMessage.frame; "
                         "tap dimshade.closeButton; print alert.title.text; alert 1; advance 1; print log"});
    ToolRun run = cwcsdemo(ui);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The picture fitted into the screen less 20 points round and the status bar, framed 17 points
    // round in its middle;
    // then the alert, whose link button opens its address.
    const std::string shown = "6,23,309,522\n17,17,275,488\nSecond\n";
    ASSERT_TRUE(run.output.starts_with(shown)) << run.output;
    std::vector<std::string> log;
    std::istringstream entries(run.output.substr(shown.size()));
    for (std::string entry; std::getline(entries, entry, ';');) {
        if (entry.starts_with(' ')) entry.erase(0, 1);
        if (entry.ends_with('\n')) entry.pop_back();
        log.push_back(entry);
    }
    // The address opens while the tracking ping of the button that opened it is on its way: the two
    // may be logged in either order.
    const auto opened = std::find(log.begin(), log.end(), "open https://radio.example/jazz");
    ASSERT_NE(opened, log.end()) << run.output;
    log.erase(opened);
    EXPECT_EQ(log, (std::vector<std::string>{"pi 200", "ps 200", "message 11 no thanks", "pt 200",
                                             "message 12 open", "pt 200"}));
    EXPECT_EQ(zkxtest::crossSellingTrackingPings(server_),
              (std::vector<std::string>{"11 no thanks", "12 open"}));
    EXPECT_EQ(platform::KeyedArchive::readArray(libraryFile("pendingActions.plist")).value().size(), 0u);
    // The picture was kept in the folder given.
    EXPECT_FALSE(std::filesystem::is_empty(cache_ / "images"));

    // The screen's options are those of a served run or a script, one of them.
    ui = arguments();
    ui.insert(ui.end(), {"--serve", "--script", "print log"});
    EXPECT_EQ(cwcsdemo(ui).exitCode, 2);
}

}  // namespace
