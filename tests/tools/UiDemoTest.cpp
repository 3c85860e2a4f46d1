#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/RunProgram.h"

namespace {

zkxtest::ProgramRun uiDemo(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), std::string(ZKX_TOOLS_DIR) + "/ui-demo");
    return zkxtest::runProgram(arguments);
}

TEST(UiDemo, ScenesPrintWhatTheScriptAsks) {
    struct Case {
        const char* scene;
        const char* script;
        const char* out;
    };
    const Case cases[] = {
        // Pins follow the root's size: insets 5, 10, 15, 20.
        {"pins", "print pinned.frame; resize root 500x80; print pinned.frame", "10,5,345,647\n10,5,470,60\n"},
        // Final value at once; completion at 0.3 s, not before.
        {"anim", "tap fade; print box.alpha; advance 0.29; print log; advance 0.02; print log",
         "0\n\ndone finished=1\n"},
        // A second animation of alpha 0.1 s in completes the first at once, unfinished.
        {"anim", "tap fade; advance 0.1; tap show; print log; print box.alpha; advance 0.3; print log",
         "done finished=0\n1\nshown finished=1\n"},
        {"touch", "tap button; print log", "down upInside\n"},
        // Covered, disabled and invisible buttons are never hit.
        {"touch", "tap covered; tap disabled; tap invisible; print log", "\n"},
        {"touch", "pan area 100,100 100,140 100,120; print log", "began changed y=140 changed y=120 ended\n"},
        // Embed segues in declared order before viewDidLoad; a full-screen presentation hides the
        // presenter and brings it back.
        {"segues", "print trace; tap segues.open; advance 0.3; tap details.close; advance 0.3; print trace",
         "prepare:embedA prepare:embedB prepare:embedC viewDidLoad viewWillAppear viewDidAppear\n"
         "prepare:details viewWillDisappear viewDidDisappear viewWillAppear viewDidAppear\n"},
        {"app", "app background; app foreground; app terminate; print trace; print notifications",
         "willFinish didFinish didBecomeActive willResignActive didEnterBackground willEnterForeground "
         "didBecomeActive willTerminate\n"
         "UIApplicationDidFinishLaunchingNotification UIApplicationDidBecomeActiveNotification "
         "UIApplicationWillResignActiveNotification UIApplicationDidEnterBackgroundNotification "
         "UIApplicationWillEnterForegroundNotification UIApplicationDidBecomeActiveNotification "
         "UIApplicationWillTerminateNotification\n"},
        {"sheet", "tap open; print sheet.frame; tap sheet.dim; advance 0.5; print log",
         "27.5,83.5,320,500\ndidDismiss\n"},
        {"sheet", "tap open; tap sheetContent.close; tap sheetContent.close; advance 0.5; print log",
         "didDismiss\n"},
        {"alert", "tap show; alert 1; print log", "clicked 1 didDismiss 1 tag 183\n"},
        {"nav", "tap push; advance 0.35; print log; tap navigation.back; print log; advance 0.35; print log",
         "willAppear:1 didAppear:1 willDisappear:1 willAppear:2 didDisappear:1 didAppear:2\n"
         "willDisappear:2 willAppear:1\ndidDisappear:2 didAppear:1\n"},
        {"web", "tap web.link.1; print log; print web.address.text",
         "load other https://example.org/ load link https://example.org/news\nhttps://example.org/news\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + ": " + c.script);
        auto run = uiDemo({"--headless", "--scene", c.scene, "--script", c.script});
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
    }
}

TEST(UiDemo, BadUsageAndBadCommandsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> arguments;
        const char* out;
        const char* errStart;
        int status;
    };
    const Case cases[] = {
        {{"--headless", "--scene", "nosuch"},
         "",
         "ui-demo: unknown scene 'nosuch' (scenes: alert, anim, app, nav, pins, segues, sheet, touch, web)",
         2},
        {{"--scene", "pins"}, "", "ui-demo: only --headless runs", 2},
        {{"--headless", "--scene", "pins", "--screen", "0x-1"},
         "",
         "ui-demo: --screen: '-1' is not a number",
         2},
        // The commands before the bad one have run.
        {{"--headless", "--scene", "pins", "--script", "print pinned.frame; tap nosuch; print root.frame"},
         "10,5,345,647\n",
         "ui-demo: tap nosuch: no view with test id 'nosuch'",
         1},
        {{"--headless", "--scene", "anim", "--script", "advance 1e9"},
         "",
         "ui-demo: advance 1e9: '1e9' is not a number between 0 and 86400",
         1},
        {{"--headless", "--scene", "anim", "--script", "pan box 1,1"},
         "",
         "ui-demo: pan box 1,1: a pan needs",
         1},
        {{"--headless", "--scene", "anim", "--script", "print box.text"},
         "",
         "ui-demo: print box.text: the view has no property 'text'",
         1},
        {{"--headless", "--scene", "anim", "--script", "jump box"},
         "",
         "ui-demo: jump box: unknown command",
         1},
        {{"--headless", "--scene", "alert", "--script", "alert 0"},
         "",
         "ui-demo: alert 0: no alert is shown",
         1},
        {{"--headless", "--scene", "alert", "--script", "tap show; alert 3"},
         "",
         "ui-demo: alert 3: the alert has no button 3",
         1},
        {{"--headless", "--scene", "pins", "--script", "app background"},
         "",
         "ui-demo: app background: no application is running",
         1},
        {{"--headless", "--scene", "app", "--script", "app sleep"},
         "",
         "ui-demo: app sleep: 'sleep' is not background, foreground or terminate",
         1},
        {{"--headless", "--scene", "pins", "--device", "watch"},
         "",
         "ui-demo: --device: 'phone' or 'tablet'",
         2},
    };
    for (const auto& c : cases) {
        auto run = uiDemo(c.arguments);
        SCOPED_TRACE(run.err);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err.rfind(c.errStart, 0), 0u);
        EXPECT_EQ(run.status, c.status);
    }
}

}  // namespace
