// adsim: the ad-services manager on a virtual clock against an answer file, one event a line: the
// fetches at the start and past eight hours, what the answer stores, the actions that reach the
// interstitial wrapper, a refused answer, the rules kept across a relaunch, and wrong usage.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/tools/ToolTestSupport.h"

namespace {

using nlohmann::json;

class AdsimTool : public ::testing::Test {
protected:
    AdsimTool() {
        std::ofstream(answer_) << R"({"error_code":0,
            "ad":{"popup_menu_radios":true,"popup_menu_globe":true,"show_interstitial_every":5},
            "banners":[{"id":1,"image_url":"https://images.invalid/1.png","link":"https://store.invalid/1"}],
            "ad_network_priorities":{"banners":["amazon"]}})";
    }

    zkxtest::ToolRun adsim(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--root", (root_ / "settings").string()});
        return zkxtest::runTool("adsim", arguments);
    }

    // "sdk.call" of each event of one of `sdks`.
    static std::vector<std::string> events(const zkxtest::ToolRun& run,
                                           const std::vector<std::string>& sdks) {
        std::vector<std::string> names;
        for (const auto& line : run.lines) {
            const auto sdk = line.value("sdk", "");
            if (std::find(sdks.begin(), sdks.end(), sdk) != sdks.end())
                names.push_back(sdk + "." + line.value("call", ""));
        }
        return names;
    }

    zkxtest::TempDir root_;
    std::string answer_ = (root_ / "answer.json").string();
};

TEST_F(AdsimTool, FetchesAtTheStartAndJustPastEightHoursAndPrintsWhatTheAnswerStores) {
    const auto run = adsim({answer_, "advance:28799", "show:0", "show:4", "show:6", "advance:1"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(run.lines.size(),
              static_cast<std::size_t>(std::count(run.output.begin(), run.output.end(), '\n')))
        << "one JSON event a line:\n"
        << run.output;

    // One fetch at the start, the next when the timer is due; at virtual times 0 and 28800.
    std::vector<double> fetches;
    for (const auto& line : run.lines) {
        if (line["call"] == "makeAdSettingRequest") fetches.push_back(line["t"]);
    }
    EXPECT_EQ(fetches, (std::vector<double>{0, 28800}));

    json stored = json::object();
    for (const auto& line : run.lines) {
        if (line["sdk"] == "store") stored[line["args"]["name"].get<std::string>()] = line["args"]["value"];
    }
    EXPECT_EQ(
        stored["k_ad_services_ad_rules"],
        (json{{"popup_menu_radios", true}, {"popup_menu_globe", true}, {"show_interstitial_every", 5}}));
    EXPECT_EQ(stored["k_ad_banner_priority"], json::array({"amazon"}));
    EXPECT_EQ(stored["k_ad_services_house_ads_banners"].size(), 1u);
    EXPECT_EQ(stored["k_last_adsetting_request_timestamp"], 1577836800.0 + 28800);

    // Radios menu on, globe on (which holds kind 4 back), zapping by default.
    EXPECT_EQ(events(run, {"step", "interstitialWrapper"}),
              (std::vector<std::string>{"interstitialWrapper.init", "interstitialWrapper.start",
                                        "step.advance", "step.show", "interstitialWrapper.show", "step.show",
                                        "step.show", "interstitialWrapper.show", "step.advance",
                                        "interstitialWrapper.setDeltaZapping"}));
    // Keys are never printed whole.
    EXPECT_EQ(run.output.find("00000000000000000000000000000000"), std::string::npos);
    EXPECT_EQ(run.lines.at(0)["call"], "initializeInMobi");
    EXPECT_EQ(run.lines.at(0)["args"]["account_id"], "<redacted>");
}

TEST_F(AdsimTool, ARefusedAnswerStoresNothingAndTheStoredRulesOutliveARelaunch) {
    ASSERT_EQ(adsim({answer_, "show:0"}).exitCode, 0);

    // The next run starts at the same virtual time: the stored answer is fresh and nothing is
    // asked. Eight hours on, the service fails: nothing new is stored, so the relaunch asks again,
    // and the last rules still apply.
    const auto run = adsim({"--status", "503", answer_, "advance:28800", "relaunch", "show:0"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(events(run, {"host", "store"}),
              (std::vector<std::string>{"store.set", "store.set", "store.set", "store.set", "store.set",
                                        "host.makeAdSettingRequest", "host.answerRefused",
                                        "host.makeAdSettingRequest", "host.answerRefused"}))
        << "the store lines are what the earlier run left, and the timer interval the interstitials "
           "store at their start\n"
        << run.output;
    const auto& last = run.lines.back();
    EXPECT_EQ(last["sdk"], "interstitialWrapper");
    EXPECT_EQ(last["call"], "show") << "the stored radios-menu rule";
}

TEST_F(AdsimTool, WrongUsageExitsWithTwo) {
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {}, {answer_, "jump:5"}, {answer_, "advance:-5"}, {"--status", "x", answer_}}) {
        EXPECT_EQ(zkxtest::runTool("adsim", arguments).exitCode, 2);
    }
}

}  // namespace
