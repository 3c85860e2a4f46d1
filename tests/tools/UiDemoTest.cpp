/*
 * Runs the ui-demo program as a separate process and checks its standard output, standard error
 * and exit code. Most tests are tables of command lines: a scene is named, a script of commands
 * separated by semicolons drives it, and its print commands give the text to compare. Time in a
 * scene moves by the script's advance commands, so animations are checked at chosen moments
 * without waiting. As each row starts a new process, no row sees the state another left behind.
 * The other tests cover localised texts, opening of addresses, the SDK log and the icon gallery.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/RunProgram.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace {

// Takes the list by value, so putting the program's path in front leaves the caller's table as it
// was. It returns the ProgramRun itself because these tests also check standard error.
zkxtest::ProgramRun uiDemo(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), std::string(ZKX_TOOLS_DIR) + "/ui-demo");
    return zkxtest::runProgram(arguments);
}

// Printing the log or the trace also empties it: in the nav row each print shows only what was
// added since the one before. An empty log prints as a blank line, hence the lone newlines in the
// expected texts.
TEST(UiDemo, ScenesPrintWhatTheScriptAsks) {
    // The root is 375x667 unless resized. In the pins row the width is 375-10-20=345 and the
    // height 667-5-15=647; after the resize they are 500-30=470 and 80-20=60. The sheet of 320x500
    // is centred: (375-320)/2=27.5 and (667-500)/2=83.5.
    struct Case {
        const char* scene;
        const char* script;
        const char* out;
    };
    // In table2000 the cells at offset 0 cover two screenfuls, 1294 points, so rows 0 to 29 make
    // 30. At offset 4000 they cover 3353 to 5294, rows 76 to 120, which makes 45. The first
    // visible row is 4000/44, rounded down to 90, and row 91 starts at 91*44=4004. Scrolling too
    // far stops at 2000*44-647=87353, where the first row is 1985. In the pager, offset 700 stays
    // on page 2, so the log gets no third entry.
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
        // Disabled and invisible buttons are never hit (a covered one is refused, below).
        {"touch", "tap disabled; tap invisible; print log", "\n"},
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
        // A second touch where the close button showed (the sheet slides away beneath it).
        {"sheet", "tap open; tap sheetContent.close; tapAt 187.5,541.5; advance 0.5; print log",
         "didDismiss\n"},
        {"alert", "tap show; alert 1; print log", "clicked 1 didDismiss 1 tag 183\n"},
        {"nav", "tap push; advance 0.35; print log; tap navigation.back; print log; advance 0.35; print log",
         "willAppear:1 didAppear:1 willDisappear:1 willAppear:2 didDisappear:1 didAppear:2\n"
         "willDisappear:2 willAppear:1\ndidDisappear:2 didAppear:1\n"},
        {"web", "tap web.link.1; print log; print web.address.text",
         "load other https://example.org/ load link https://example.org/news\nhttps://example.org/news\n"},
        // 44-point rows in 647 points below the status bar: only those on screen and a screenful
        // above and below are cells, wherever the table stands.
        {"table2000",
         "print table.cellCount; scroll table 0,4000; print table.cellCount; print table.firstVisibleRow; "
         "print table.row.0.91.frame; tap table.row.0.91; print log",
         "30\n45\n90\n0,4004,375,44\nselect 91\n"},
        {"table2000", "scroll table 0,99999; print table.offset; print table.firstVisibleRow",
         "0,87353\n1985\n"},
        {"mosaic", "print grid.bigItems; print grid.item.10.frame", "0,9,10\n202.5,258.75,142.5,142.5\n"},
        {"pager",
         "scroll tabPager.pages 250,0; print pager.page; tap tabPager.tab.2; print pager.page; "
         "scroll tabPager.pages 700,0; print pager.page; print log",
         "1\n2\n2\npage 1 page 2\n"},
    };
    for (const auto& c : cases) {
        // All rows fail at the same lines, so the trace names the scene and script.
        SCOPED_TRACE(std::string(c.scene) + ": " + c.script);
        auto run = uiDemo({"--headless", "--scene", c.scene, "--script", c.script});
        EXPECT_EQ(run.out, c.out);
        // A good script leaves standard error empty, so a stray warning fails the row too.
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
    }
}

// The exit code tells the two kinds of error apart: 2 for a command line that is refused before
// any scene runs, 1 for a script command that fails.
TEST(UiDemo, BadUsageAndBadCommandsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> arguments;
        const char* out;
        // Only the start of the message is fixed; what follows it may change freely. The standard
        // output is compared whole.
        const char* errStart;
        int status;
    };
    // A failing command ends the script: in the "tap nosuch" row the first print is there and the
    // last one is not. Row 80 of the table spans 3520 to 3564, above the visible part that starts
    // at 4000 but within the cells kept from 3353 on, so the refusal is about visibility and not
    // about a missing view.
    const Case cases[] = {
        {{"--headless", "--scene", "nosuch"},
         "",
         "ui-demo: unknown scene 'nosuch' (scenes: alert, anim, app, controls, drawing, gallery, mosaic, "
         "nav, "
         "pager, pins, segues, sheet, table2000, touch, web)",
         2},
        {{"--scene", "pins"}, "", "ui-demo: one of --headless and --serve", 2},
        {{"--headless", "--serve", "--scene", "pins"}, "", "ui-demo: one of --headless and --serve", 2},
        {{"--headless", "--scene", "pins", "--device", "auto"},
         "",
         "ui-demo: --device auto needs --serve",
         2},
        {{"--headless", "--scene", "pins", "--print-url"},
         "",
         "ui-demo: --print-url, --open-browser and --ui-port need --serve",
         2},
        {{"--serve", "--scene", "pins", "--ui-port", "70000"}, "", "ui-demo: --ui-port: a port number", 2},
        {{"--serve", "--scene", "pins", "--dry-run"}, "", "ui-demo: --dry-run needs --open-browser", 2},
        {{"--headless", "--scene", "pins", "--screen", "0x-1"},
         "",
         "ui-demo: --screen: '-1' is not a number",
         2},
        // The commands before the bad one have run.
        {{"--headless", "--scene", "pins", "--script", "print pinned.frame; tap nosuch; print root.frame"},
         "10,5,345,647\n",
         "ui-demo: tap nosuch: no view with test id 'nosuch'",
         1},
        // A tap on a view that does not show is refused, naming it: a row scrolled out of its table
        // (a cell still, a screenful above), a sheet's button once the sheet has slid away.
        {{"--headless", "--scene", "table2000", "--script", "scroll table 0,4000; tap table.row.0.80"},
         "",
         "ui-demo: tap table.row.0.80: the view 'table.row.0.80' lies outside the visible area of 'table'",
         1},
        {{"--headless", "--scene", "sheet", "--script",
          "tap open; tap sheetContent.close; tap sheetContent.close"},
         "",
         "ui-demo: tap sheetContent.close: the view 'sheetContent.close' lies outside the visible area",
         1},
        // And so is a view that another covers whole, naming the cover.
        {{"--headless", "--scene", "touch", "--script", "tap covered; print log"},
         "",
         "ui-demo: tap covered: the view 'covered' is covered by 'cover'\n",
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
         "ui-demo: --device: 'phone', 'tablet' or 'auto'",
         2},
    };
    for (const auto& c : cases) {
        auto run = uiDemo(c.arguments);
        // Set after the run because the trace is the message the program gave.
        SCOPED_TRACE(run.err);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err.rfind(c.errStart, 0), 0u);
        EXPECT_EQ(run.status, c.status);
    }
}

TEST(UiDemo, LocalisedTextsAreFilledByOurOwnFormatter) {
    // LC_ALL and LC_MESSAGES take precedence over LANG, so they are overridden as well; otherwise
    // the developer's own language could change the texts.
    zkxtest::ScopedEnv lang("LANG", "C"), all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr);
    struct Case {
        std::vector<std::string> arguments;
        const char* out;
    };
    // The first argument after --l10n is the key, the rest fill its placeholders. A key without an
    // entry serves as its own text, and surplus arguments such as "57" are ignored. In the last
    // row %2$@ takes the second argument, %1$d reads the 7 from "7 days" and %% gives one percent
    // sign, hence "week 7%".
    const Case cases[] = {
        {{"--l10n", "There are no %@ added to your %@", "Radios", "Favorites"},
         "There are no Radios added to your Favorites\n"},
        {{"--l10n", "Buffering", "57"}, "Buffering\n"},
        {{"--l10n", "A key no table has"}, "A key no table has\n"},
        {{"--l10n", "Favorte_menu_left"}, "Favorites\n"},
        {{"--l10n", "%2$@ %1$d%%", "7 days", "week"}, "week 7%\n"},
    };
    for (const auto& c : cases) {
        auto run = uiDemo(c.arguments);
        EXPECT_EQ(run.out, c.out) << c.arguments[1];
        EXPECT_EQ(run.status, 0);
    }
}

TEST(UiDemo, OnlyAllowedAddressesAreOpenedAndNeverThroughAShell) {
    auto refused = uiDemo({"--open-url", "javascript:alert(1)"});
    EXPECT_EQ(refused.out, "refused\n");
    EXPECT_NE(refused.err.find("ui-demo: the scheme javascript may not be opened\n"), std::string::npos)
        << refused.err;
    EXPECT_EQ(refused.status, 1);
    // A blank makes no address: that is what it says, not that https was refused.
    auto malformed = uiDemo({"--open-url", "https://example.org/x y"});
    EXPECT_EQ(malformed.out, "refused\n");
    EXPECT_NE(malformed.err.find("ui-demo: the address is malformed\n"), std::string::npos) << malformed.err;
    // Guards the distinction: a malformed address must not be reported as a refused scheme.
    EXPECT_EQ(malformed.err.find("scheme"), std::string::npos) << malformed.err;
    EXPECT_EQ(malformed.status, 1);
    // With --dry-run the command is printed as a JSON array instead of being run. The address is
    // one element of its own, so no shell splits or interprets it.
    auto dry = uiDemo({"--open-url", "https://example.org/x", "--dry-run"});
    EXPECT_EQ(dry.out, "[\"xdg-open\",\"https://example.org/x\"]\n");
    EXPECT_EQ(dry.status, 0);
}

TEST(UiDemo, TheSdkDemoWritesAPrivateLogOfJsonLines) {
    zkxtest::TempDir folder;
    const auto file = folder / "s.jsonl";
    auto run = uiDemo({"--sdk-demo", "--sdk-log", file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits; what remains must be read and write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream in(file);
    std::vector<nlohmann::json> lines;
    // parse throws on a line that is not JSON, which fails the test.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    // Must stop the test when it fails, because lines[3] is read below.
    ASSERT_GT(lines.size(), 10u);
    // Starts false, so a log without any setApnsToken call fails as well.
    bool tokenRedacted = false;
    for (const auto& line : lines) {
        EXPECT_TRUE(line.contains("sdk") && line.contains("call") && line.contains("args")) << line;
        if (line["call"] == "setApnsToken") tokenRedacted = line["args"]["token"] == "<redacted>";
    }
    EXPECT_TRUE(tokenRedacted);
    // The identifiers come from the configuration.
    EXPECT_EQ(lines[3]["args"]["tracking_id"], "UA-00000000-0");
    EXPECT_EQ(run.out.find("2a4b6c8d"), std::string::npos);
}

// A bad name is no error for the program: the icon's image prints as "none", a warning goes to
// standard error and the exit code stays 0.
TEST(UiDemo, TheGalleryShowsIconsByNameAndNothingForBadNames) {
    auto run = uiDemo({"--headless", "--scene", "gallery", "--script",
                       "print gallery.icon.0.image; print gallery.icon.4.image; print gallery.icon.6.image"});
    EXPECT_EQ(run.out, "global_player_play\nartwork_placeholder\nnone\n");
    // "nosuch" and "../x" are each named once on the console.
    EXPECT_NE(run.err.find("no image named \"nosuch\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("no image named \"../x\""), std::string::npos) << run.err;
    EXPECT_EQ(run.status, 0);
}

}  // namespace
