// orbelin ui on a busy machine: no step of a run waits on the wall clock, so served starts and
// scripts in fresh homes succeed however slowly the machine goes. While the test runs, one thread
// per processor spins; 16 scripts start at once, then 20 served starts and 20 scripts run four at a
// time, each in a home of its own.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/DatabaseTestSupport.h"
#include "tests/support/OfflineNetwork.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ToolTestSupport.h"

namespace {

// Keeps every processor busy until it goes.
class BusyMachine {
public:
    BusyMachine() {
        for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i) {
            spinners_.emplace_back([this] {
                volatile unsigned long spins = 0;
                while (!stop_.load(std::memory_order_relaxed)) spins = spins + 1;
            });
        }
    }
    ~BusyMachine() {
        stop_ = true;
        for (auto& spinner : spinners_) spinner.join();
    }
    BusyMachine(const BusyMachine&) = delete;
    BusyMachine& operator=(const BusyMachine&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> spinners_;
};

// What each script prints: the home screen's tabs and the root menu's rows, which come from the
// catalogue that a fresh home copies first. Its tap is on the first start's onboarding, which covers
// the home.
constexpr const char* kBusyScript =
    "print home.tabBar.titles; call menu.children; tap onboarding.nextButton; exit";

class OrbelinUiUnderLoad : public ::testing::Test {
protected:
    OrbelinUiUnderLoad() {
        // The services at a loopback port nothing listens on.
        const auto file = home_.root() / "resources" / "deployment.json";
        auto settings = nlohmann::json::parse(zkxtest::readFile(file));
        for (const char* host : {"api_host", "search_host", "stats_host"})
            settings["web_service"][host] = "http://127.0.0.1:9";
        settings["cross_selling"]["base_address"] = "http://127.0.0.1:9";
        std::ofstream(file) << settings.dump();
        std::filesystem::copy_file(zkxtest::sourceFile("data/resources/config.json"),
                                   home_.root() / "resources" / "config.json");
    }

    // orbelin with `arguments` in a new home of its own below the test's folder.
    std::vector<std::string> inFreshHome(const std::vector<std::string>& arguments) {
        const auto home = home_.root() / ("home-" + std::to_string(++homes_));
        std::vector<std::string> command = {"env", "ZKX_HOME=" + home.string(), zkxtest::kOrbelin};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return command;
    }

    zkxtest::ProgramRun script() {
        return zkxtest::runProgram(
            inFreshHome({"ui", "--headless", "--sink", "null", "--script", kBusyScript}));
    }

    // A served start: its address printed, then SIGTERM; answers the exit status and whether the
    // address came.
    std::pair<int, bool> servedStart() {
        bool printed = false;
        const int status = zkxtest::runProgramByLine(
            inFreshHome({"ui", "--serve", "--device", "phone", "--print-url", "--sink", "null"}),
            home_.root(), [&](const std::string& line, pid_t program) {
                if (printed || line.rfind("http://127.0.0.1:", 0) != 0) return;
                printed = true;
                kill(program, SIGTERM);
            });
        return {status, printed};
    }

    zkxtest::CatalogueHome home_;
    zkxtest::OfflineNetwork offline_;
    std::atomic<int> homes_{0};
};

TEST_F(OrbelinUiUnderLoad, ServedStartsAndScriptsInFreshHomesAllSucceedOnABusyMachine) {
    const auto expected = script();
    ASSERT_EQ(expected.status, 0) << expected.err;
    ASSERT_EQ(expected.out.rfind("Recents, Favorites, Top, Near me\n", 0), 0u) << expected.out;

    BusyMachine busy;
    std::mutex mutex;
    std::vector<std::string> failures;
    auto fail = [&](const std::string& what) {
        std::lock_guard lock(mutex);
        failures.push_back(what);
    };
    auto checkScript = [&](const std::string& name) {
        const auto run = script();
        if (run.status != 0 || run.out != expected.out)
            fail(name + ": status " + std::to_string(run.status) + ", printed '" + run.out + "', " + run.err);
    };

    std::vector<std::thread> atOnce;
    for (int i = 0; i < 16; ++i)
        atOnce.emplace_back(checkScript, "script " + std::to_string(i) + " of 16 at once");
    for (auto& run : atOnce) run.join();

    std::vector<std::thread> lanes;
    for (int lane = 0; lane < 4; ++lane) {
        lanes.emplace_back([&, lane] {
            for (int i = 0; i < 5; ++i) {
                const auto name = std::to_string(lane * 5 + i);
                const auto [status, printed] = servedStart();
                if (status != 0 || !printed)
                    fail("served start " + name + ": status " + std::to_string(status) +
                         (printed ? "" : ", no address"));
                checkScript("script " + name);
            }
        });
    }
    for (auto& lane : lanes) lane.join();
    for (const auto& failure : failures) ADD_FAILURE() << failure;
}

}  // namespace
