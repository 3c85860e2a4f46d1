// When the page hears of changes: after the main-queue work that made them, and with no timer
// running while nothing happens, so that an idle application does not wake up.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/runloop/Clock.h"
#include "platform/runloop/Queue.h"
#include "platform/runloop/RunLoop.h"
#include "platform/runloop/Scheduler.h"
#include "platform/runloop/SystemClock.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/test/Harness.h"
#include "platform/ui/views/Label.h"
#include "platform/web/Renderer.h"
#include "tests/support/Fetch.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

bool nothingScheduled() {
    return !platform::Scheduler::instance().nextDeadline();
}

// The text of the label with test id "updates.label" in a snapshot.
std::string labelText(const json& node) {
    if (node.value("n", "") == "updates.label") return node["tx"]["s"];
    for (const auto& child : node.value("c", json::array())) {
        if (auto text = labelText(child); !text.empty()) return text;
    }
    return {};
}

TEST(RendererUpdates, AChangeReachesThePageAfterTheWorkThatMadeItAndNothingTicksMeanwhile) {
    ui::test::Harness harness{ui::Device::phone(375, 667)};
    platform::ScopedClock realTime(std::make_shared<platform::SystemClock>());
    auto label = std::make_shared<ui::Label>(ui::Rect{0, 0, 100, 20});
    label->setTestId("updates.label");
    label->setText("one");
    harness.window()->addSubview(label);
    web::Renderer renderer;
    renderer.start();
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    EXPECT_TRUE(nothingScheduled()) << "a timer runs while nothing changes";

    auto first = zkxtest::fetch(renderer.url() + "snapshot", {.timeout = 10s});
    ASSERT_EQ(first.status, 200);
    const json before = json::parse(first.body);
    EXPECT_EQ(labelText(before["windows"][0]["root"]), "one");

    // The next snapshot is asked for first; the change comes from posted work, as a timer's or a
    // network answer's would.
    auto next = std::async(std::launch::async, [&] {
        return zkxtest::fetch(renderer.url() + "snapshot?after=" + std::to_string(before["seq"].get<int>()),
                              {.timeout = 10s});
    });
    platform::Queue::main().async([label] { label->setText("two"); });
    ASSERT_TRUE(
        platform::RunLoop::runUntil([&] { return next.wait_for(0s) == std::future_status::ready; }, 10s))
        << "the page heard of no change";
    const auto after = next.get();
    ASSERT_EQ(after.status, 200);
    EXPECT_EQ(labelText(json::parse(after.body)["windows"][0]["root"]), "two");

    EXPECT_TRUE(platform::RunLoop::runUntil(nothingScheduled, 2s)) << "a timer still runs after the change";
    renderer.stop();
}

TEST(RendererUpdates, TheWorkATapSetsOffReachesThePageWithoutWaitingForTheNextFrame) {
    // The virtual clock stands still: a look held back to the next frame would never come.
    struct Case {
        const char* name;
        // Whether a look after other work (a playing station's report) went just before the tap.
        bool lookJustWent;
    };
    for (const Case& c : {Case{"a frame since the last look", false}, Case{"a look just went", true}}) {
        SCOPED_TRACE(c.name);
        ui::test::Harness harness{ui::Device::phone(375, 667)};
        auto label = std::make_shared<ui::Label>(ui::Rect{0, 0, 100, 20});
        label->setTestId("updates.label");
        label->setText("one");
        auto button = std::make_shared<ui::Button>(ui::Rect{0, 100, 100, 40});
        // As a station chosen starts playing: in work of its own after the tap.
        button->addTarget(ui::TouchUpInside, [label](ui::Control&) {
            platform::Queue::main().async([label] { label->setText("two"); });
        });
        harness.window()->addSubview(label);
        harness.window()->addSubview(button);
        web::Renderer renderer;
        renderer.start();
        ASSERT_TRUE(platform::RunLoop::runUntilIdle());
        // A frame since the last look; from here on the clock stands.
        harness.clock().advance(std::chrono::milliseconds(16));
        ASSERT_TRUE(platform::RunLoop::runUntilIdle());
        if (c.lookJustWent) {
            platform::Queue::main().async([label] { label->setText("report"); });
            ASSERT_TRUE(platform::RunLoop::runUntilIdle());
        }

        const std::string origin = renderer.url().substr(0, renderer.url().find('/', 7));
        const auto post = [&](const char* phase, int batch) {
            const auto answer = zkxtest::fetch(
                renderer.url() + "input?page=ab&n=" + std::to_string(batch),
                {.method = "POST",
                 .body = std::string(R"({"k":"touch","ph":")") + phase + R"(","x":50,"y":120})",
                 .headers = {"Content-Type: application/json", "Origin: " + origin},
                 .timeout = 10s});
            ASSERT_EQ(answer.status, 204);
            ASSERT_TRUE(platform::RunLoop::runUntilIdle());
        };
        post("down", 1);
        post("up", 2);
        const auto snapshot = zkxtest::fetch(renderer.url() + "snapshot", {.timeout = 10s});
        ASSERT_EQ(snapshot.status, 200);
        EXPECT_EQ(labelText(json::parse(snapshot.body)["windows"][0]["root"]), "two");
        renderer.stop();
    }
}

}  // namespace
